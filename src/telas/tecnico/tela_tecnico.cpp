// The technician screen and its settings cards; see tela_tecnico.h.
#include "telas/tecnico/tela_tecnico.h"

#include <algorithm>
#include <stdexcept>

#include "fundacao/instalacao.h"
#include "plataforma/kit/tema.h"
#include "telas/configuracoes/dialogo_instituicao.h"
#include "telas/configuracoes/dialogo_senha.h"
#include "telas/quadro/i18n.h"
#include "telas/quadro/utils.h"

namespace vorelian::telas {
namespace {

using kit::Peso;

// The profiles of the password buttons, in their order; only the
// technician's own asks for the current password.
struct BotaoPerfil {
  const char* perfil;
  const char* rotulo;  // translation key
};
// The position in this array is also the index into btn_senhas_, so both must keep the same order
// and length.
constexpr BotaoPerfil PERFIS[] = {{"tecnico", "perfil.tecnico"},
                                  {"professor", "perfil.professor"},
                                  {"pesquisador", "perfil.pesquisador"}};

}  // namespace

// Scales fonts and buttons with the screen height by integer division, with a floor for small
// screens. A height of 1080 gives fonts of 25, 18, 16 and 15 and a button height of 45, while the
// button width of 154 is raised to 180. At 720 every measure falls back to its minimum.
MedidasTecnico medidas_tecnico(int sh) {
  return {.font_titulo = std::max(18, sh / 42),
          .font_label = std::max(14, sh / 60),
          .font_botao = std::max(13, sh / 65),
          .font_small = std::max(12, sh / 68),
          .btn_h = std::max(40, sh / 24),
          .btn_w = std::max(180, sh / 7)};
}

// The initialisers depend on the order in which the class declares its members: m_ reads sh_, and
// estilo_ reads both. The controller gets a function that looks up the download button when
// called, not the button itself, because upd_ is still unfilled at this point and gets its widgets
// only when the body runs criar_update.
TelaTecnico::TelaTecnico(Contexto& app)
    : Tela(app),
      sh_(app.sh()),
      sw_(app.sw()),
      m_(medidas_tecnico(sh_)),
      estilo_{.font_label = m_.font_label,
              .font_botao = m_.font_botao,
              .font_small = m_.font_small,
              .btn_h = m_.btn_h,
              .btn_w = m_.btn_w,
              .raio = 10,
              .margem_externa = 0,
              .margem = 14,
              .topo_titulo = 10,
              .abaixo = std::max(10, sh_ / 80)},
      controle_(*this, atualizacao::TelaOferta::tecnico,
                {.botao = [this] { return upd_.btn_baixar_upd; },
                 .travar = {},
                 .restaurar =
                     [](kit::Botao& b) {
                       b.configurar({.texto = t("atualizacao.baixar_instalar"),
                                     .estado = kit::Estado::normal});
                     },
                 .texto_pronto = "atualizacao.pronto"}) {
  criar_titulo_marca(*this, std::max(26, sh_ / 22), kit::Margem{sh_ / 40, 0});
  kit::criar<kit::Rotulo>(*this, kit::OpcoesRotulo{.texto = t("perfil.tecnico"),
                                                   .fonte = kit::fonte(m_.font_titulo, Peso::negrito),
                                                   .cor_texto = kit::CORES.tecnico})
      .pack({.pady = {std::max(4, sh_ / 120), std::max(8, sh_ / 80)}});

  // A screen 1920 wide gives side margins of 48; from 800 down the margin stays at 20.
  const int margem = std::max(20, sw_ / 40);
  auto& scroll = kit::criar<kit::QuadroRolavel>(*this, kit::OpcoesQuadroRolavel{.cor = kit::TRANSPARENTE});
  scroll.pack({.preencher = "both", .expandir = true, .padx = margem, .pady = {0, 8}});
  // Half of the space between the columns, since each column adds it on its inner side. At a width
  // of 1920 it is 12, so the columns stand 24 apart.
  const int vao = std::max(6, sw_ / 160);
  auto& col_left = kit::criar<kit::Quadro>(scroll.interior(), kit::OpcoesQuadro{.cor = kit::TRANSPARENTE});
  col_left.pack({.lado = "left", .preencher = "both", .expandir = true, .padx = {0, vao}});
  auto& col_right = kit::criar<kit::Quadro>(scroll.interior(), kit::OpcoesQuadro{.cor = kit::TRANSPARENTE});
  col_right.pack({.lado = "left", .preencher = "both", .expandir = true, .padx = {vao, 0}});

  // Must come before anything that reads upd_: the accessors, verificar_update and the
  // controller's button lookup all need the widgets made here.
  criar_update(col_left);
  criar_senhas(col_left);
  criar_pasta_csv(col_right);
  criar_modo(col_right);
  criar_instituicao(col_left);
  criar_dados_uso(col_right);

  // Packed below the body but ahead of it, so a tall body never hides it.
  auto& rodape = kit::criar<kit::Quadro>(*this, kit::OpcoesQuadro{.cor = kit::TRANSPARENTE});
  rodape.pack({.lado = "bottom",
               .preencher = "x",
               .padx = margem,
               .pady = std::max(8, sh_ / 80),
               .antes = &scroll});
  // At a screen height of 1080 this is 45, and the corner radius, a quarter of it, becomes 11.
  const int altura_voltar = std::max(40, sh_ / 24);
  // The command copies this pointer instead of capturing `this`, so it needs nothing from the
  // screen while navegar runs.
  Contexto* raiz = &app;
  btn_voltar_ = &kit::criar<kit::Botao>(
      rodape, kit::OpcoesBotao{.texto = t("comum.voltar"),
                               .fonte = kit::fonte(std::max(14, sh_ / 55), Peso::negrito),
                               .cor = kit::CORES.sair,
                               .cor_hover = kit::CORES.tecnico_hover,
                               .raio = altura_voltar / 4,
                               .largura = std::max(140, sh_ / 8),
                               .altura = altura_voltar,
                               .comando = [raiz] { raiz->navegar("perfil"); }});
  btn_voltar_->pack({.lado = "left"});
}

void TelaTecnico::criar_update(kit::Widget& coluna) {
  kit::Quadro& frame = criar_cartao(coluna, t("configuracoes.update_titulo"), estilo_);
  // The card's widgets come back together in upd_. The two callbacks capture `this` and lead to
  // the member functions, so a press follows the same path as a direct call.
  upd_ = criar_cartao_update(
      frame, estilo_, [this] { verificar_update(); }, [this] { confirmar_update(); });
}

// Creates the buttons in PERFIS order and keeps each at the same index, which is what btn_senha
// relies on to find them.
void TelaTecnico::criar_senhas(kit::Widget& coluna) {
  kit::Quadro& frame = criar_cartao(coluna, t("experimentos.alterar_senha"), estilo_);
  criar_descricao(frame, t("senha.escolher_perfil"), estilo_, 8);
  // This count is tied to the length of PERFIS and of btn_senhas_; a new profile needs all three
  // changed, and the loop in btn_senha too.
  for (int i = 0; i < 3; ++i) {
    // Copied into a string that each command then captures by value, so every button keeps its own
    // profile after the loop moves on.
    const std::string perfil = PERFIS[i].perfil;
    btn_senhas_[i] = &kit::criar<kit::Botao>(
        frame, kit::OpcoesBotao{.texto = t(PERFIS[i].rotulo),
                                .fonte = kit::fonte(m_.font_botao),
                                .cor = kit::CORES.equipe,
                                .cor_hover = kit::CORES.equipe_hover,
                                .raio = m_.btn_h / 4,
                                .largura = m_.btn_w + 20,
                                .altura = m_.btn_h,
                                .comando = [this, perfil] { alterar_senha(perfil); }});
    empacotar_no_cartao(*btn_senhas_[i], estilo_, {0, 6});
  }
  kit::criar<kit::Quadro>(frame, kit::OpcoesQuadro{.cor = kit::TRANSPARENTE, .altura = 4}).pack();
}

void TelaTecnico::criar_pasta_csv(kit::Widget& coluna) {
  kit::Quadro& frame = criar_cartao(coluna, t("configuracoes.pasta_csv_titulo"), estilo_);
  criar_descricao(frame, t("configuracoes.pasta_csv_descricao"), estilo_, 6);
  // The label is kept because alterar_pasta_csv rewrites it after a change. Its width limit is a
  // quarter of the screen but at least 200, so 480 on a screen 1920 wide.
  lbl_csv_ = &criar_valor(frame, ler_pasta_csv(), m_.font_small, std::max(200, sw_ / 4), estilo_, 8);
  btn_csv_ = &criar_botao_neutro(frame, t("configuracoes.pasta_csv_alterar"), estilo_,
                                 [this] { alterar_pasta_csv(); });
  empacotar_no_cartao(*btn_csv_, estilo_);
}

// The label and the button start without text, colours or command, since these depend on the
// stored mode.
void TelaTecnico::criar_modo(kit::Widget& coluna) {
  kit::Quadro& frame = criar_cartao(coluna, t("configuracoes.modo_janela_titulo"), estilo_);
  criar_descricao(frame, t("configuracoes.modo_janela_descricao"), estilo_, 8);
  lbl_modo_atual_ = &kit::criar<kit::Rotulo>(
      frame, kit::OpcoesRotulo{.texto = "", .fonte = kit::fonte(m_.font_small, Peso::negrito)});
  empacotar_no_cartao(*lbl_modo_atual_, estilo_, {0, 8});
  btn_modo_ = &kit::criar<kit::Botao>(frame, kit::OpcoesBotao{.texto = "",
                                                              .fonte = kit::fonte(m_.font_botao),
                                                              .largura = m_.btn_w + 60,
                                                              .altura = m_.btn_h});
  empacotar_no_cartao(*btn_modo_, estilo_);
  // Comes last because both pointers are dereferenced here; it completes the two widgets left
  // blank above.
  atualizar_cartao_modo(app, *lbl_modo_atual_, *btn_modo_);
}

void TelaTecnico::criar_instituicao(kit::Widget& coluna) {
  kit::Quadro& frame = criar_cartao(coluna, t("configuracoes.inst_titulo"), estilo_);
  criar_descricao(frame, t("configuracoes.inst_descricao"), estilo_, 4);
  lbl_inst_nome_ =
      &criar_valor(frame, instituicao_em_vigor(), m_.font_label, 0, estilo_, 6);
  // Can be null when there is nothing to warn about, so it is kept and passed on as a pointer and
  // must be tested before use.
  lbl_inst_aviso_ = criar_aviso_instituicao(frame, sw_ / 4, estilo_);
  btn_inst_ = &criar_botao_neutro(frame, t("configuracoes.inst_alterar"), estilo_,
                                  [this] { alterar_instituicao(); });
  empacotar_no_cartao(*btn_inst_, estilo_);
}

// Works like criar_modo: blank widgets first, then one refresh that fills them from the current
// state, so the texts for on and off are not repeated here.
void TelaTecnico::criar_dados_uso(kit::Widget& coluna) {
  kit::Quadro& frame = criar_cartao(coluna, t("analytics.secao_dados"), estilo_);
  criar_descricao(frame, t("analytics.descricao"), estilo_, 8);
  lbl_status_an_ = &kit::criar<kit::Rotulo>(
      frame, kit::OpcoesRotulo{.texto = "", .fonte = kit::fonte(m_.font_small, Peso::negrito)});
  empacotar_no_cartao(*lbl_status_an_, estilo_, {0, 8});
  btn_toggle_ = &kit::criar<kit::Botao>(frame, kit::OpcoesBotao{.texto = "",
                                                                .fonte = kit::fonte(m_.font_botao),
                                                                .largura = m_.btn_w,
                                                                .altura = m_.btn_h});
  empacotar_no_cartao(*btn_toggle_, estilo_);
  atualizar_cartao_dados_uso(*lbl_status_an_, *btn_toggle_);
}

// Finds the button by the profile's key, not its translated label, so the result does not depend
// on the language. The constructor has filled every slot by the time this can be called from
// outside.
kit::Botao& TelaTecnico::btn_senha(const std::string& perfil) {
  for (int i = 0; i < 3; ++i) {
    if (perfil == PERFIS[i].perfil) return *btn_senhas_[i];
  }
  throw std::out_of_range("no password button for \"" + perfil + "\"");
}

void TelaTecnico::alterar_pasta_csv() {
  const std::string pasta =
      telas::alterar_pasta_csv(vida(), [raiz = &app](bool ligado) { raiz->sempre_no_topo(ligado); });
  // An empty result means no new folder to show, so the label keeps its text.
  if (!pasta.empty()) lbl_csv_->configurar({.texto = pasta});
}

// The comparison yields true for "tecnico" alone; "professor" and "pesquisador" pass false and
// skip the question for the current password.
void TelaTecnico::alterar_senha(const std::string& perfil) {
  abrir_dialogo_senha(app, perfil, perfil == "tecnico", sw_, sh_);
}

// The name is read at the press: a rename made since the screen was built counts.
DialogoInstituicao TelaTecnico::alterar_instituicao() {
  // Both label pointers go to the dialog along with the name; the notice may be null, the name
  // label is not.
  return abrir_dialogo_instituicao(app, instituicao_em_vigor(), lbl_inst_nome_, sw_, sh_,
                                   lbl_inst_aviso_);
}

void TelaTecnico::verificar_update() {
  // The free function runs the check on the widgets in upd_, and the callback stores the address
  // and version in oferta_. That is the link to the download: confirmar_update and
  // iniciar_download take no arguments and use whatever offer was stored last.
  telas::verificar_update(upd_, *upd_.frame_status_upd, [this](const StatusUpdate& s) {
    oferta_ = {.url_download = s.url, .versao_update = s.versao};
  });
}

void TelaTecnico::confirmar_update() {
  // Before a check has found a newer version, the offer passed here holds two empty strings.
  controle_.confirmar(oferta_);
}

void TelaTecnico::iniciar_download() {
  // Goes straight to the download with the stored offer, without the question that
  // confirmar_update puts first.
  controle_.iniciar(oferta_);
}

}  // namespace vorelian::telas
