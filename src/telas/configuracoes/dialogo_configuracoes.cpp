// The settings dialog's window, sizes and cards; the cards' actions are the
// ones the technician screen runs too (widgets_configuracao.h).
#include "telas/configuracoes/dialogo_configuracoes.h"

#include <algorithm>
#include <utility>

#include "fundacao/instalacao.h"
#include "plataforma/kit/tema.h"
#include "telas/configuracoes/dialogo_instituicao.h"
#include "telas/quadro/dialogo_modal.h"
#include "telas/quadro/i18n.h"

namespace vorelian::telas {

// Each size is a share of the screen in whole numbers, with a floor for small screens. At 1920 x
// 1080 the label font is 1080 / 60 = 18, the dialog is 640 x 810, and the button width of 135 is
// raised to 140. At a height of 600 the dialog's 450 is raised to 520.
MedidasConfiguracoes medidas_configuracoes(int sw, int sh) {
  return {.font_label = std::max(14, sh / 60),
          .font_botao = std::max(13, sh / 65),
          .font_small = std::max(12, sh / 68),
          .btn_h = std::max(40, sh / 24),
          .btn_w = std::max(140, sh / 8),
          .dlg_w = std::max(480, sw / 3),
          .dlg_h = std::max(520, (sh * 3) / 4),
          .acima_titulo = std::max(16, sh / 45),
          .abaixo_titulo = std::max(10, sh / 70),
          .abaixo_cartao = std::max(12, sh / 70),
          .abaixo_ok = std::max(16, sh / 50)};
}

DialogoConfiguracoes abrir_dialogo_configuracoes(Contexto& app, int sh, const tk::Vida& tela,
                                                 OfertaUpdate& oferta,
                                                 std::function<void()> confirmar_update) {
  // The width comes from the program's context while the height comes from the caller; both also
  // go on to the institution dialog.
  const int sw = app.sw();
  const MedidasConfiguracoes m = medidas_configuracoes(sw, sh);
  const EstiloCartoes e{.font_label = m.font_label,
                        .font_botao = m.font_botao,
                        .font_small = m.font_small,
                        .btn_h = m.btn_h,
                        .btn_w = m.btn_w,
                        .raio = 8,
                        .margem_externa = 30,
                        .margem = 16,
                        .topo_titulo = 12,
                        .abaixo = m.abaixo_cartao};
  const DialogoModal modal =
      criar_dialogo_modal(app, t("analytics.titulo_config"), m.dlg_w, m.dlg_h, sw, sh);
  kit::JanelaDialogo& top = modal.janela;
  // A copy of the closing action, so that the button callbacks can keep it after this function has
  // returned and `modal` is gone.
  const std::function<void()> fechar = modal.fechar;

  kit::criar<kit::Rotulo>(top, kit::OpcoesRotulo{.texto = t("analytics.titulo_config"),
                                                 .fonte = kit::fonte(m.font_label + 2, kit::Peso::negrito),
                                                 .cor_texto = kit::CORES.texto})
      .pack({.pady = {m.acima_titulo, m.abaixo_titulo}});
  auto& scroll = kit::criar<kit::QuadroRolavel>(top, kit::OpcoesQuadroRolavel{.cor = kit::TRANSPARENTE});
  scroll.pack({.preencher = "both", .expandir = true});
  // The cards are built inside the scrolling frame's interior, not in `scroll` itself, which is
  // what makes them move with the scroll bar.
  kit::Quadro& corpo = scroll.interior();

  // Program update. The offer goes to the screen, and only while it lives.
  kit::Quadro& frame_update = criar_cartao(corpo, t("configuracoes.update_titulo"), e);
  criar_descricao(frame_update, t("configuracoes.update_descricao"), e, 4);
  // The check button's action needs the card's widgets, which exist only once criar_cartao_update
  // has returned. The shared holder is therefore made empty, captured by the action and filled by
  // the assignment; the action reads it at the press, when it is complete.
  auto upd = std::make_shared<CartaoUpdate>();
  *upd = criar_cartao_update(
      frame_update, e,
      [upd, frame = &frame_update, tela, alvo = &oferta] {
        verificar_update(*upd, *frame, [tela, alvo](const StatusUpdate& s) {
          // The answer can arrive after the screen has ended, and `alvo` points into that screen,
          // so nothing may be written through it before this test.
          if (!tela.viva()) return;
          alvo->url_download = s.url;
          alvo->versao_update = s.versao;
        });
      },
      [fechar, tela, confirmar_update = std::move(confirmar_update)] {
        // The dialog goes first, because it is topmost and holds the input grab, which the
        // confirmation needs for itself. An empty confirmar_update is skipped, since calling an
        // empty std::function throws.
        fechar();
        if (tela.viva() && confirmar_update) confirmar_update();
      });

  // Results folder: the dialog is the window beneath the chooser.
  kit::Quadro& frame_csv = criar_cartao(corpo, t("configuracoes.pasta_csv_titulo"), e);
  criar_descricao(frame_csv, t("configuracoes.pasta_csv_descricao"), e, 6);
  kit::Rotulo& lbl_csv = criar_valor(frame_csv, ler_pasta_csv(), m.font_small, m.dlg_w - 80, e, 8);
  // The callbacks run long after this function has returned, so they capture the widgets'
  // addresses by value; a reference capture of a local pointer would dangle.
  kit::JanelaDialogo* janela = &top;
  kit::Botao& btn_csv = criar_botao_neutro(
      frame_csv, t("configuracoes.pasta_csv_alterar"), e, [janela, lbl = &lbl_csv] {
        const tk::Vida viva = janela->vida();
        const std::string pasta = alterar_pasta_csv(viva, [janela, viva](bool ligado) {
          // The chooser's callback can come when the dialog has already been closed, so the window
          // is touched only while its Vida says it exists. On `true` it is made topmost again,
          // raised and given the focus.
          if (!viva.viva()) return;
          janela->sempre_no_topo(ligado);
          if (ligado) {
            janela->levantar();
            janela->forcar_foco();
          }
        });
        // An empty result means there is no new folder to show, and the label keeps the old one.
        if (!pasta.empty()) lbl->configurar({.texto = pasta});
      });
  empacotar_no_cartao(btn_csv, e);

  // Institution: the name is read again at each press.
  kit::Quadro& frame_inst = criar_cartao(corpo, t("configuracoes.inst_titulo"), e);
  criar_descricao(frame_inst, t("configuracoes.inst_descricao"), e, 4);
  kit::Rotulo& lbl_inst_nome =
      criar_valor(frame_inst, instituicao_em_vigor(), m.font_label, 0, e, 6);
  // The notice is a quarter of the screen wide but at least 300: 480 on a 1920 screen, 300 on one
  // of 1000. The pointer goes to the rename dialog, which accepts nullptr and takes the notice
  // away after a successful rename.
  kit::Rotulo* aviso_inst = criar_aviso_instituicao(frame_inst, std::max(300, app.sw() / 4), e);
  kit::Botao& btn_inst = criar_botao_neutro(
      frame_inst, t("configuracoes.inst_alterar"), e,
      [raiz = &app, lbl = &lbl_inst_nome, sw, sh, aviso_inst] {
        abrir_dialogo_instituicao(*raiz, instituicao_em_vigor(), lbl, sw, sh, aviso_inst);
      });
  empacotar_no_cartao(btn_inst, e);

  // Window mode: the dialog stays open while the root window changes.
  kit::Quadro& frame_modo = criar_cartao(corpo, t("configuracoes.modo_janela_titulo"), e);
  criar_descricao(frame_modo, t("configuracoes.modo_janela_descricao"), e, 8);
  auto& lbl_modo_atual = kit::criar<kit::Rotulo>(
      frame_modo, kit::OpcoesRotulo{.texto = "", .fonte = kit::fonte(m.font_label, kit::Peso::negrito)});
  empacotar_no_cartao(lbl_modo_atual, e, {0, 8});
  auto& btn_modo = kit::criar<kit::Botao>(frame_modo, kit::OpcoesBotao{.texto = "",
                                                                      .fonte = kit::fonte(m.font_botao),
                                                                      .largura = m.btn_w + 60,
                                                                      .altura = m.btn_h});
  empacotar_no_cartao(btn_modo, e);
  // The label and the button were built with empty texts, so this call must come after both exist
  // and before the dialog is shown to the user; it puts the stored mode into them.
  atualizar_cartao_modo(app, lbl_modo_atual, btn_modo);

  // Usage data.
  kit::Quadro& frame_sec = criar_cartao(corpo, t("analytics.secao_dados"), e);
  criar_descricao(frame_sec, t("analytics.descricao"), e, 8);
  auto& lbl_status = kit::criar<kit::Rotulo>(
      frame_sec, kit::OpcoesRotulo{.texto = "", .fonte = kit::fonte(m.font_label, kit::Peso::negrito)});
  empacotar_no_cartao(lbl_status, e);
  auto& btn_toggle = kit::criar<kit::Botao>(frame_sec, kit::OpcoesBotao{.texto = "",
                                                                       .fonte = kit::fonte(m.font_botao),
                                                                       .largura = m.btn_w,
                                                                       .altura = m.btn_h});
  empacotar_no_cartao(btn_toggle, e);
  // As with the window mode, the two widgets start blank and get their first state here.
  atualizar_cartao_dados_uso(lbl_status, btn_toggle);

  // Packed below the body but ahead of it, so it stays in view however the
  // body scrolls.
  auto& ok = kit::criar<kit::Botao>(top, kit::OpcoesBotao{.texto = t("comum.ok"),
                                                          .fonte = kit::fonte(m.font_botao, kit::Peso::negrito),
                                                          .cor = kit::CORES.primario,
                                                          .cor_hover = kit::CORES.primario_hover,
                                                          .raio = m.btn_h / 4,
                                                          .largura = m.btn_w,
                                                          .altura = m.btn_h,
                                                          .comando = fechar});
  // The packer shares out space in packing order and the body expands, so a button placed after it
  // would be the first to lose its room in a low window.
  ok.pack({.lado = "bottom", .pady = {0, m.abaixo_ok}, .antes = &scroll});
  // The same button serves as default and as cancel: the cards have already stored their changes,
  // so there is nothing to confirm or undo.
  top.botao_padrao(ok);
  top.botao_cancelar(ok);
  // The close box takes the same path as OK, so the root window gets its topmost flag back either
  // way.
  top.protocolo("WM_DELETE_WINDOW", fechar);
  // Apart from the update card, which is copied out of its holder, these are references to the
  // dialog's widgets and must not be used once it has closed.
  return {top,     scroll,    frame_update,   *upd,     lbl_csv,    btn_csv,   lbl_inst_nome,
          btn_inst, lbl_modo_atual, btn_modo, lbl_status, btn_toggle, ok};
}

}  // namespace vorelian::telas
