// The settings cards' shared widgets and the update check's round trip.
#include "telas/configuracoes/widgets_configuracao.h"

#include <thread>
#include <utility>

#include "analytics/coletor.h"
#include "fundacao/instalacao.h"
#include "fundacao/versao.h"
#include "plataforma/kit/tema.h"
#include "plataforma/tk/dialogos.h"
#include "plataforma/tk/post.h"
#include "sessao/resultados.h"
#include "telas/quadro/gravar_config.h"
#include "telas/quadro/i18n.h"

namespace vorelian::telas {

using kit::Peso;

// The title is packed first, so what callers add later lands below it. There is no space above the
// card: the gap between stacked cards comes only from `abaixo` of the card before.
kit::Quadro& criar_cartao(kit::Widget& pai, const std::string& titulo, const EstiloCartoes& e) {
  auto& quadro =
      kit::criar<kit::Quadro>(pai, kit::OpcoesQuadro{.cor = kit::CORES.cartao, .raio = e.raio});
  quadro.pack({.preencher = "x", .padx = e.margem_externa, .pady = {0, e.abaixo}});
  kit::criar<kit::Rotulo>(quadro, kit::OpcoesRotulo{.texto = titulo,
                                                    .fonte = kit::fonte(e.font_label, Peso::negrito),
                                                    .cor_texto = kit::CORES.texto})
      .pack({.padx = e.margem, .pady = {e.topo_titulo, 4}, .ancora = "w"});
  return quadro;
}

// Not given a wrap width, unlike the value and the warning, so line breaks must come with the
// text.
kit::Rotulo& criar_descricao(kit::Quadro& cartao, const std::string& texto, const EstiloCartoes& e,
                             int abaixo) {
  auto& r =
      kit::criar<kit::Rotulo>(cartao, kit::OpcoesRotulo{.texto = texto,
                                                        .fonte = kit::fonte(e.font_small),
                                                        .justificar = "left",
                                                        .cor_texto = kit::CORES.texto_secundario});
  r.pack({.padx = e.margem, .pady = {0, abaixo}, .ancora = "w"});
  return r;
}

kit::Rotulo* criar_aviso_instituicao(kit::Quadro& cartao, int quebra, const EstiloCartoes& e) {
  // The path doubles as the condition: without one there is nothing to report and no widget is
  // made, so callers must expect nullptr.
  const std::optional<std::filesystem::path> copia = instalacao_danificada();
  if (!copia) return nullptr;
  auto& r = kit::criar<kit::Rotulo>(
      cartao, kit::OpcoesRotulo{.texto = t("configuracoes.inst_arquivo_danificado",
                                           {{"arquivo", copia->string()}}),
                                .fonte = kit::fonte(e.font_small),
                                .justificar = "left",
                                .quebra = quebra,
                                .cor_texto = kit::CORES.texto_erro});
  r.pack({.padx = e.margem, .pady = {0, 6}, .ancora = "w"});
  return &r;
}

kit::Rotulo& criar_valor(kit::Quadro& cartao, const std::string& valor, int fonte, int quebra,
                         const EstiloCartoes& e, int abaixo) {
  // The dash keeps the row visible when there is no value.
  auto& r = kit::criar<kit::Rotulo>(cartao, kit::OpcoesRotulo{.texto = valor.empty() ? "—" : valor,
                                                              .fonte = kit::fonte(fonte, Peso::negrito),
                                                              .justificar = "left",
                                                              .quebra = quebra,
                                                              .cor_texto = kit::CORES.destaque});
  r.pack({.padx = e.margem, .pady = {0, abaixo}, .ancora = "w"});
  return r;
}

// Left unpacked so that the caller chooses the place: alone in a card through empacotar_no_cartao,
// or side by side in a row as in the update card. The corner radius follows the height, so a
// button 40 pixels high gets a radius of 10.
kit::Botao& criar_botao_neutro(kit::Widget& pai, const std::string& texto, const EstiloCartoes& e,
                               std::function<void()> comando) {
  return kit::criar<kit::Botao>(pai, kit::OpcoesBotao{.texto = texto,
                                                      .fonte = kit::fonte(e.font_botao),
                                                      .cor = kit::CORES.neutro,
                                                      .cor_hover = kit::CORES.neutro_hover,
                                                      .raio = e.btn_h / 4,
                                                      .largura = e.btn_w,
                                                      .altura = e.btn_h,
                                                      .comando = std::move(comando)});
}

// The side margin is the one used by the title and the description, which keeps the card's content
// on one left edge.
void empacotar_no_cartao(kit::Widget& w, const EstiloCartoes& e, kit::Margem pady) {
  w.pack({.padx = e.margem, .pady = pady, .ancora = "w"});
}

// Builds the status box and the row of buttons, and returns the pointers that verificar_update
// needs to drive them. The widgets belong to the card, so the struct may be copied freely but must
// not be used once the card is gone.
CartaoUpdate criar_cartao_update(kit::Quadro& cartao, const EstiloCartoes& e,
                                 std::function<void()> verificar, std::function<void()> baixar) {
  CartaoUpdate c;
  kit::criar<kit::Rotulo>(cartao, kit::OpcoesRotulo{.texto = t("configuracoes.update_versao_atual",
                                                               {{"versao", VERSION}}),
                                                    .fonte = kit::fonte(e.font_small),
                                                    .cor_texto = kit::CORES.texto_apagado})
      .pack({.padx = e.margem, .pady = {0, 6}, .ancora = "w"});
  // The frame is kept besides its label because each check recolours it with the background that
  // goes with the outcome.
  c.frame_status_upd = &kit::criar<kit::Quadro>(cartao, kit::OpcoesQuadro{.cor = "gray20", .raio = 6});
  c.frame_status_upd->pack({.preencher = "x", .padx = e.margem, .pady = {0, 8}});
  c.lbl_status_upd = &kit::criar<kit::Rotulo>(
      *c.frame_status_upd, kit::OpcoesRotulo{.texto = t("configuracoes.update_aguardando"),
                                             .fonte = kit::fonte(e.font_small),
                                             .justificar = "left",
                                             .cor_texto = kit::CORES.texto_apagado});
  c.lbl_status_upd->pack({.padx = 12, .pady = 8, .ancora = "w"});
  // Both buttons live in this row, so the download button can appear beside the check button
  // without moving the rest of the card.
  auto& linha = kit::criar<kit::Quadro>(cartao, kit::OpcoesQuadro{.cor = kit::TRANSPARENTE});
  empacotar_no_cartao(linha, e);
  c.btn_verificar_upd =
      &criar_botao_neutro(linha, t("atualizacao.verificar_agora"), e, std::move(verificar));
  c.btn_verificar_upd->pack({.lado = "left", .padx = {0, 8}});
  // Created but not packed, which is what hides it; verificar_update packs it when there is an
  // offer. It is 40 pixels wider than the check button: 200 against 160.
  c.btn_baixar_upd = &kit::criar<kit::Botao>(
      linha, kit::OpcoesBotao{.texto = t("atualizacao.baixar_instalar"),
                              .fonte = kit::fonte(e.font_botao, Peso::negrito),
                              .cor = kit::CORES.sucesso,
                              .cor_hover = kit::CORES.sucesso_hover,
                              .raio = e.btn_h / 4,
                              .largura = e.btn_w + 40,
                              .altura = e.btn_h,
                              .comando = std::move(baixar)});
  return c;
}

// Works in three steps: the widgets are put in their waiting state here, the query runs on a
// worker, and `mostrar` is posted back to show the result.
void verificar_update(const CartaoUpdate& c, const kit::Widget& cartao,
                      std::function<void(const StatusUpdate& status)> oferta_nova) {
  // Disabled before the worker starts, so a second press cannot run another check alongside;
  // `mostrar` enables it again with the result.
  c.btn_verificar_upd->configurar({.estado = kit::Estado::desabilitado});
  // An offer left from an earlier check is withdrawn while the new answer is awaited.
  c.btn_baixar_upd->pack_forget();
  c.frame_status_upd->configurar({.cor = "gray20"});
  c.lbl_status_upd->configurar({.texto = t("configuracoes.update_verificando"), .cor_texto = kit::CORES.texto_suave});
  // Every widget of `c` lives as long as `cartao`; the post is dropped after.
  auto mostrar = [c, oferta_nova = std::move(oferta_nova)](const ResultadoUpdate& resultado) {
    c.btn_verificar_upd->configurar({.estado = kit::Estado::normal});
    const StatusUpdate s = status_update(resultado, std::string(VERSION));
    // The offer is handed over before the download button is packed, so its receiver already holds
    // it when the button can first be pressed. An empty function is allowed and skipped.
    if (s.mais_nova && oferta_nova) oferta_nova(s);
    c.frame_status_upd->configurar({.cor = s.fundo});
    c.lbl_status_upd->configurar({.texto = s.texto, .cor_texto = s.cor_texto});
    // Placed right after the check button in the row, with the same left packing.
    if (s.mais_nova) c.btn_baixar_upd->pack({.lado = "left", .depois = c.btn_verificar_upd});
  };
  // The card's life is taken by the capture, before the thread starts. `mutable` lets the closure
  // give `mostrar` away; without it the captured function would be const and the move would turn
  // into a copy.
  std::thread([dono = cartao.vida(), mostrar = std::move(mostrar)]() mutable {
    // This call waits for the answer, which is why it is made on the worker and not in the
    // button's handler.
    ResultadoUpdate resultado = consultar_update();
    tk::post(dono, [mostrar = std::move(mostrar), resultado = std::move(resultado)] {
      mostrar(resultado);
    });
  }).detach();
}

std::string alterar_pasta_csv(const tk::Vida& dono, const std::function<void(bool)>& topo_abaixo) {
  const std::string lida = ler_pasta_csv();
  // The default folder serves only as the chooser's starting point; it is not stored unless the
  // user picks it.
  const std::string inicial = lida.empty() ? sessao::pasta_padrao_resultados().string() : lida;
  topo_abaixo(false);
  const std::string pasta = tk::dialogos().escolher_pasta(
      {.titulo = t("configuracoes.pasta_csv_titulo"), .pasta_inicial = inicial, .pai = {}});
  // Comes before every return below, so no early exit leaves the window beneath without its
  // topmost flag. As `dono` is tested only afterwards, the callback must cope with a screen that
  // has already gone.
  topo_abaixo(true);
  // An empty path is a cancelled chooser. The life is tested after the chooser because the screen
  // can close while it is open.
  if (pasta.empty() || !dono.viva()) return "";
  // Probed before the store, so a folder that cannot be written to does not replace the one in the
  // settings.
  if (!sessao::pasta_gravavel(pasta)) {
    tk::dialogos().mensagem({.titulo = "Vorelian",
                             .mensagem = "Não é possível salvar arquivos nesta pasta:\n" + pasta +
                                         "\n\nEscolha outra pasta.",
                             .icone = tk::Icone::erro,
                             .botoes = tk::Botoes::ok,
                             .pai = {}});
    return "";
  }
  // A failed store gives the same "" as a cancel; the user has already been told by then.
  if (!gravar_config_ou_avisar([&pasta] { salvar_pasta_csv(pasta); })) return "";
  return pasta;
}

namespace {

// Text, colours and command are set together from one state, so what the button says and what it
// does cannot drift apart.
void mostrar_estado(kit::Rotulo& lbl, kit::Botao& btn, const EstadoCartao& e,
                    std::function<void()> comando) {
  lbl.configurar({.texto = e.texto, .cor_texto = e.cor_texto});
  btn.configurar({.texto = e.texto_botao,
                  .cor = e.cor_botao,
                  .cor_hover = e.cor_hover,
                  .comando = std::move(comando)});
}

}  // namespace

// The commands live on `btn`, in the same card as `lbl`: both outlive them.
void atualizar_cartao_modo(Contexto& app, kit::Rotulo& lbl, kit::Botao& btn) {
  const nlohmann::ordered_json modo = ler_modo();
  // Anything but "tela_cheia" counts as maximized, so for any other stored value the button offers
  // full screen.
  const bool cheia = modo == "tela_cheia";
  // `cheia` is copied when the card is drawn: a press acts on the mode the button was showing.
  // With "maximizado" stored it is false, and the press stores "tela_cheia". `app` is held by
  // address and must outlive the button.
  mostrar_estado(lbl, btn, estado_modo(modo), [raiz = &app, l = &lbl, b = &btn, cheia] {
    // A failing store ends the switch: the window keeps its mode.
    if (!gravar_config_ou_avisar([cheia] { salvar_modo(cheia ? "maximizado" : "tela_cheia"); }))
      return;
    // The window switches only once the new mode is stored, so screen and settings agree at the
    // next start.
    if (cheia) {
      raiz->ativar_modo_maximizado();
    } else {
      raiz->ativar_modo_fullscreen();
    }
    // Reads the stored mode again and gives the button the command for the way back.
    atualizar_cartao_modo(*raiz, *l, *b);
  });
}

void atualizar_cartao_dados_uso(kit::Rotulo& lbl, kit::Botao& btn) {
  const bool ativo = analytics::coletor::analytics_ativo();
  // As in the mode card, the choice is copied when drawn: a press stores the negation of what was
  // shown, then the card is redrawn from the value read back.
  mostrar_estado(lbl, btn, estado_dados_uso(ativo), [l = &lbl, b = &btn, ativo] {
    analytics::coletor::definir_ativo(!ativo);
    atualizar_cartao_dados_uso(*l, *b);
  });
}

}  // namespace vorelian::telas
