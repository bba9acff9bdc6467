/*
 * Builds the technician's settings as cards in two scrolling columns and carries out the changes
 * made on them. The constructor creates every card, and the criar_ methods keep pointers to the
 * widgets that later calls update. The mode and usage cards refresh from the stored state after
 * each change, which also gives their button its next action. The update check leaves the
 * interface thread for its query and comes back through a posted call, so widgets are touched on
 * the interface thread alone.
 */
#include "telas/tela_tecnico.h"

#include <algorithm>
#include <stdexcept>
#include <thread>

#include "analytics/coletor.h"
#include "plataforma/tk/dialogos.h"
#include "plataforma/tk/post.h"
#include "sessao/resultados.h"
#include "telas/dialogo_instituicao.h"
#include "telas/dialogo_senha.h"
#include "telas/i18n.h"
#include "telas/utils.h"
#include "versao.h"

namespace vorelian::telas {
namespace {

using Json = nlohmann::ordered_json;
using kit::Peso;

// The profiles of the password buttons, in their order; only the
// technician's own asks for the current password.
struct BotaoPerfil {
  const char* perfil;
  const char* rotulo;  // translation key
};
// btn_senhas_ uses the same indexes, so the order and the length of the two must match.
constexpr BotaoPerfil PERFIS[] = {{"tecnico", "perfil.tecnico"},
                                  {"professor", "perfil.professor"},
                                  {"pesquisador", "perfil.pesquisador"}};

// Gives "" when the installation data is not an object, has no such key or holds something other
// than a string. The object test comes first because value() throws on any other JSON type.
std::string instituicao_da_sessao(const EstadoSessao& sessao) {
  const Json& instalacao = sessao.instalacao;
  const Json valor =
      instalacao.is_object() ? instalacao.value("instituicao", Json("")) : Json("");
  return valor.is_string() ? valor.get<std::string>() : "";
}

// Keeps a label from looking blank when there is no value. It is meant for display only: the code
// that needs the real value reads it again without the dash.
std::string ou_traco(const std::string& texto) {
  return texto.empty() ? "—" : texto;
}

}  // namespace

// Each measure is a fraction of the screen height with a minimum. A height of 1440 gives fonts of
// 34, 24, 22 and 21 and buttons of 205 by 60. The minimums end at different heights: the title
// starts to grow above 756, the button width only above 1260.
MedidasTecnico medidas_tecnico(int sh) {
  return {.font_titulo = std::max(18, sh / 42),
          .font_label = std::max(14, sh / 60),
          .font_botao = std::max(13, sh / 65),
          .font_small = std::max(12, sh / 68),
          .btn_h = std::max(40, sh / 24),
          .btn_w = std::max(180, sh / 7)};
}

// m_ is computed from sh_, so sh_ must stay declared before it in the class. The body needs these
// sizes ready, as every card reads them.
TelaTecnico::TelaTecnico(Contexto& app)
    : Tela(app), sh_(app.sh()), sw_(app.sw()), m_(medidas_tecnico(sh_)) {
  criar_titulo_marca(*this, std::max(26, sh_ / 22), kit::Margem{sh_ / 40, 0});
  kit::criar<kit::Rotulo>(*this, kit::OpcoesRotulo{.texto = t("perfil.tecnico"),
                                                   .fonte = kit::fonte(m_.font_titulo, Peso::negrito),
                                                   .cor_texto = "#546E7A"})
      .pack({.pady = {std::max(4, sh_ / 120), std::max(8, sh_ / 80)}});

  // On a screen 1366 wide the margin is 34 and the inner padding `vao` below is 8, which leaves 16
  // between the columns.
  const int margem = std::max(20, sw_ / 40);
  auto& scroll = kit::criar<kit::QuadroRolavel>(*this, kit::OpcoesQuadroRolavel{.cor = kit::TRANSPARENTE});
  scroll.pack({.preencher = "both", .expandir = true, .padx = margem, .pady = {0, 8}});
  const int vao = std::max(6, sw_ / 160);
  // The columns go into the scrolling frame's interior, not the frame itself, so that their
  // content moves with the scroll bar.
  auto& col_left = kit::criar<kit::Quadro>(scroll.interior(), kit::OpcoesQuadro{.cor = kit::TRANSPARENTE});
  col_left.pack({.lado = "left", .preencher = "both", .expandir = true, .padx = {0, vao}});
  auto& col_right = kit::criar<kit::Quadro>(scroll.interior(), kit::OpcoesQuadro{.cor = kit::TRANSPARENTE});
  col_right.pack({.lado = "left", .preencher = "both", .expandir = true, .padx = {vao, 0}});

  // card() packs each card as it is made, so the order of these calls is the order from top to
  // bottom. Left and right calls can be interleaved because each column stacks only its own cards.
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
  // A height of 1440 gives a button 60 high with a radius of 15 and a width of 180.
  const int altura_voltar = std::max(40, sh_ / 24);
  // The command holds the app's address instead of `this`, so leaving the screen does not require
  // reading one of its members.
  Contexto* raiz = &app;
  btn_voltar_ = &kit::criar<kit::Botao>(
      rodape, kit::OpcoesBotao{.texto = t("comum.voltar"),
                               .fonte = kit::fonte(std::max(14, sh_ / 55), Peso::negrito),
                               .cor = "gray25",
                               .cor_hover = "#37474F",
                               .raio = altura_voltar / 4,
                               .largura = std::max(140, sh_ / 8),
                               .altura = altura_voltar,
                               .comando = [raiz] { raiz->navegar("perfil"); }});
  btn_voltar_->pack({.lado = "left"});
}

// Returns a frame that is already packed and titled; callers pack their own widgets into it, below
// the title. The card fills the column's width, and the gap beneath it grows with the screen: 13
// at a height of 1080, never less than 10.
kit::Quadro& TelaTecnico::card(kit::Widget& coluna, const std::string& titulo) {
  auto& quadro = kit::criar<kit::Quadro>(coluna, kit::OpcoesQuadro{.cor = "gray16", .raio = 10});
  quadro.pack({.preencher = "x", .pady = {0, std::max(10, sh_ / 80)}});
  kit::criar<kit::Rotulo>(quadro, kit::OpcoesRotulo{.texto = titulo,
                                                    .fonte = kit::fonte(m_.font_label, Peso::negrito),
                                                    .cor_texto = "gray85"})
      .pack({.padx = 14, .pady = {10, 4}, .ancora = "w"});
  return quadro;
}

namespace {

// Only the font size and vertical padding vary between cards. The side padding of 14 equals the
// one in card(), which lines the text up with the title.
kit::Rotulo& descricao(kit::Widget& pai, const std::string& texto, int fonte, kit::Margem pady) {
  auto& r = kit::criar<kit::Rotulo>(pai, kit::OpcoesRotulo{.texto = texto,
                                                           .fonte = kit::fonte(fonte),
                                                           .justificar = "left",
                                                           .cor_texto = "gray55"});
  r.pack({.padx = 14, .pady = pady, .ancora = "w"});
  return r;
}

}  // namespace

// Creates the four widgets that the update check changes later, so it must run before
// verificar_update. Until the first check the status box shows the waiting text.
void TelaTecnico::criar_update(kit::Widget& coluna) {
  kit::Quadro& frame = card(coluna, t("configuracoes.update_titulo"));
  kit::criar<kit::Rotulo>(frame, kit::OpcoesRotulo{.texto = t("configuracoes.update_versao_atual",
                                                             {{"versao", VERSION}}),
                                                   .fonte = kit::fonte(m_.font_small),
                                                   .cor_texto = "gray50"})
      .pack({.padx = 14, .pady = {0, 6}, .ancora = "w"});
  frame_status_upd_ = &kit::criar<kit::Quadro>(frame, kit::OpcoesQuadro{.cor = "gray20", .raio = 6});
  frame_status_upd_->pack({.preencher = "x", .padx = 14, .pady = {0, 8}});
  lbl_status_upd_ = &kit::criar<kit::Rotulo>(
      *frame_status_upd_, kit::OpcoesRotulo{.texto = t("configuracoes.update_aguardando"),
                                            .fonte = kit::fonte(m_.font_small),
                                            .justificar = "left",
                                            .cor_texto = "gray50"});
  lbl_status_upd_->pack({.padx = 12, .pady = 8, .ancora = "w"});
  // The two buttons share this row so that they can stand side by side, while everything else in
  // the card is stacked.
  auto& linha = kit::criar<kit::Quadro>(frame, kit::OpcoesQuadro{.cor = kit::TRANSPARENTE});
  linha.pack({.padx = 14, .pady = {0, 12}, .ancora = "w"});
  btn_verificar_upd_ = &kit::criar<kit::Botao>(
      linha, kit::OpcoesBotao{.texto = t("atualizacao.verificar_agora"),
                              .fonte = kit::fonte(m_.font_botao),
                              .cor = "gray30",
                              .cor_hover = "gray20",
                              .raio = m_.btn_h / 4,
                              .largura = m_.btn_w,
                              .altura = m_.btn_h,
                              .comando = [this] { verificar_update(); }});
  btn_verificar_upd_->pack({.lado = "left", .padx = {0, 8}});
  // Shown only while a newer version is offered.
  btn_baixar_upd_ = &kit::criar<kit::Botao>(
      linha, kit::OpcoesBotao{.texto = t("atualizacao.baixar_instalar"),
                              .fonte = kit::fonte(m_.font_botao, Peso::negrito),
                              .cor = "#2E7D32",
                              .cor_hover = "#1B5E20",
                              .raio = m_.btn_h / 4,
                              .largura = m_.btn_w + 40,
                              .altura = m_.btn_h});
}

// Stores each button under its profile's index in PERFIS, the pairing that btn_senha searches by.
void TelaTecnico::criar_senhas(kit::Widget& coluna) {
  kit::Quadro& frame = card(coluna, t("experimentos.alterar_senha"));
  descricao(frame, t("senha.escolher_perfil"), m_.font_small, {0, 8});
  // The bound has to follow PERFIS and btn_senhas_ if a profile is added or removed.
  for (int i = 0; i < 3; ++i) {
    // Each command captures its own copy, so the buttons do not all end up with the last profile.
    const std::string perfil = PERFIS[i].perfil;
    btn_senhas_[i] = &kit::criar<kit::Botao>(
        frame, kit::OpcoesBotao{.texto = t(PERFIS[i].rotulo),
                                .fonte = kit::fonte(m_.font_botao),
                                .cor = "#37474F",
                                .cor_hover = "#263238",
                                .raio = m_.btn_h / 4,
                                .largura = m_.btn_w + 20,
                                .altura = m_.btn_h,
                                .comando = [this, perfil] { alterar_senha(perfil); }});
    btn_senhas_[i]->pack({.padx = 14, .pady = {0, 6}, .ancora = "w"});
  }
  // Adds 4 to the 6 below the last button, which closes the card with a space of 10.
  kit::criar<kit::Quadro>(frame, kit::OpcoesQuadro{.cor = kit::TRANSPARENTE, .altura = 4}).pack();
}

// Shows the stored folder, or a dash when none is set. Long paths wrap at a quarter of the screen
// width, 341 on a screen 1366 wide, but never below 200.
void TelaTecnico::criar_pasta_csv(kit::Widget& coluna) {
  kit::Quadro& frame = card(coluna, t("configuracoes.pasta_csv_titulo"));
  descricao(frame, t("configuracoes.pasta_csv_descricao"), m_.font_small, {0, 6});
  lbl_csv_ = &kit::criar<kit::Rotulo>(frame, kit::OpcoesRotulo{.texto = ou_traco(ler_pasta_csv()),
                                                               .fonte = kit::fonte(m_.font_small,
                                                                                   Peso::negrito),
                                                               .justificar = "left",
                                                               .quebra = std::max(200, sw_ / 4),
                                                               .cor_texto = "#5b9cf6"});
  lbl_csv_->pack({.padx = 14, .pady = {0, 8}, .ancora = "w"});
  btn_csv_ = &kit::criar<kit::Botao>(frame, kit::OpcoesBotao{.texto = t("configuracoes.pasta_csv_alterar"),
                                                             .fonte = kit::fonte(m_.font_botao),
                                                             .cor = "gray30",
                                                             .cor_hover = "gray20",
                                                             .raio = m_.btn_h / 4,
                                                             .largura = m_.btn_w,
                                                             .altura = m_.btn_h,
                                                             .comando = [this] { alterar_pasta_csv(); }});
  btn_csv_->pack({.padx = 14, .pady = {0, 12}, .ancora = "w"});
}

// Leaves the label and the button blank at first; their texts, colours and command all depend on
// the stored mode.
void TelaTecnico::criar_modo(kit::Widget& coluna) {
  kit::Quadro& frame = card(coluna, t("configuracoes.modo_janela_titulo"));
  descricao(frame, t("configuracoes.modo_janela_descricao"), m_.font_small, {0, 8});
  lbl_modo_atual_ = &kit::criar<kit::Rotulo>(
      frame, kit::OpcoesRotulo{.texto = "", .fonte = kit::fonte(m_.font_small, Peso::negrito)});
  lbl_modo_atual_->pack({.padx = 14, .pady = {0, 8}, .ancora = "w"});
  btn_modo_ = &kit::criar<kit::Botao>(frame, kit::OpcoesBotao{.texto = "",
                                                              .fonte = kit::fonte(m_.font_botao),
                                                              .largura = m_.btn_w + 60,
                                                              .altura = m_.btn_h});
  btn_modo_->pack({.padx = 14, .pady = {0, 12}, .ancora = "w"});
  // Has to follow the creation of both widgets, since it configures them through their pointers.
  atualizar_modo_ui();
}

// Takes the name from the session's installation data, not from the settings that the folder and
// mode cards read.
void TelaTecnico::criar_instituicao(kit::Widget& coluna) {
  const std::string inst_atual = instituicao_da_sessao(app.sessao());
  kit::Quadro& frame = card(coluna, t("configuracoes.inst_titulo"));
  descricao(frame, t("configuracoes.inst_descricao"), m_.font_small, {0, 4});
  lbl_inst_nome_ = &kit::criar<kit::Rotulo>(frame, kit::OpcoesRotulo{.texto = ou_traco(inst_atual),
                                                                     .fonte = kit::fonte(m_.font_label,
                                                                                         Peso::negrito),
                                                                     .cor_texto = "#5b9cf6"});
  lbl_inst_nome_->pack({.padx = 14, .pady = {0, 6}, .ancora = "w"});
  btn_inst_ = &kit::criar<kit::Botao>(frame, kit::OpcoesBotao{.texto = t("configuracoes.inst_alterar"),
                                                              .fonte = kit::fonte(m_.font_botao),
                                                              .cor = "gray30",
                                                              .cor_hover = "gray20",
                                                              .raio = m_.btn_h / 4,
                                                              .largura = m_.btn_w,
                                                              .altura = m_.btn_h,
                                                              .comando = [this] { alterar_instituicao(); }});
  btn_inst_->pack({.padx = 14, .pady = {0, 12}, .ancora = "w"});
}

// Follows the same pattern as criar_modo, with the state coming from the usage data collector.
void TelaTecnico::criar_dados_uso(kit::Widget& coluna) {
  kit::Quadro& frame = card(coluna, t("analytics.secao_dados"));
  descricao(frame, t("analytics.descricao"), m_.font_small, {0, 8});
  lbl_status_an_ = &kit::criar<kit::Rotulo>(
      frame, kit::OpcoesRotulo{.texto = "", .fonte = kit::fonte(m_.font_small, Peso::negrito)});
  lbl_status_an_->pack({.padx = 14, .pady = {0, 8}, .ancora = "w"});
  btn_toggle_ = &kit::criar<kit::Botao>(frame, kit::OpcoesBotao{.texto = "",
                                                                .fonte = kit::fonte(m_.font_botao),
                                                                .largura = m_.btn_w,
                                                                .altura = m_.btn_h});
  btn_toggle_->pack({.padx = 14, .pady = {0, 12}, .ancora = "w"});
  atualizar_ui_an();
}

// Looks the button up by profile key and throws for any key outside PERFIS, so a caller never
// receives a null button.
kit::Botao& TelaTecnico::btn_senha(const std::string& perfil) {
  for (int i = 0; i < 3; ++i) {
    if (perfil == PERFIS[i].perfil) return *btn_senhas_[i];
  }
  throw std::out_of_range("no password button for \"" + perfil + "\"");
}

// Reads the stored mode back, so the card shows what was really stored.
void TelaTecnico::atualizar_modo_ui() {
  // Read once and used for both the texts and the target below, so the label and the button's
  // action cannot disagree.
  const Json modo = ler_modo();
  const EstadoCartao e = estado_modo(modo);
  lbl_modo_atual_->configurar({.texto = e.texto, .cor_texto = e.cor_texto});
  // Matches estado_modo, which shows every other value as maximised: with "maximizado" or an
  // unknown value stored, the button leads to "tela_cheia".
  const std::string destino = modo == "tela_cheia" ? "maximizado" : "tela_cheia";
  // Replaces the previous command as well as the look, which is how a single button switches back
  // and forth. The target is captured by value because the local variable ends with this call.
  btn_modo_->configurar({.texto = e.texto_botao,
                         .cor = e.cor_botao,
                         .cor_hover = e.cor_hover,
                         .comando = [this, destino] { mudar_modo(destino); }});
}

// A failing store ends the switch: the window keeps its mode.
void TelaTecnico::mudar_modo(const std::string& modo) {
  // Stored before the window changes; an exception here skips the rest, so the card too stays as
  // it was.
  salvar_modo(modo);
  // Only "maximizado" selects the maximised window; any other text leads to full screen.
  if (modo == "maximizado") {
    app.ativar_modo_maximizado();
  } else {
    app.ativar_modo_fullscreen();
  }
  // Must stay last. When the button started the switch, `modo` refers to the string inside the
  // button's command, and this call replaces that command, so `modo` must not be read afterwards.
  atualizar_modo_ui();
}

// Asks the collector for the state and rebuilds the label, the button and its command from that
// one answer.
void TelaTecnico::atualizar_ui_an() {
  const bool ativo = analytics::coletor::analytics_ativo();
  const EstadoCartao e = estado_dados_uso(ativo);
  lbl_status_an_->configurar({.texto = e.texto, .cor_texto = e.cor_texto});
  btn_toggle_->configurar({.texto = e.texto_botao,
                           .cor = e.cor_botao,
                           .cor_hover = e.cor_hover,
                           .comando = [this, ativo] {
                             // `ativo` is the state shown when the command was made, so a press
                             // asks for the opposite of what the user saw. The refresh after it
                             // reads the state again and installs a command with the new value.
                             analytics::coletor::definir_ativo(!ativo);
                             atualizar_ui_an();
                           }});
}

// Runs in a fixed order: choose, check, store, show. Leaving at any step before the store keeps
// both the setting and the label unchanged.
void TelaTecnico::alterar_pasta_csv() {
  const std::string lida = ler_pasta_csv();
  // The dialog opens in the stored folder, or in the default results folder when nothing is
  // stored.
  const std::string inicial = lida.empty() ? sessao::pasta_padrao_resultados().string() : lida;
  // Taken before the dialog opens, because the screen can disappear while it is open and `viva` is
  // a local that can still be asked afterwards.
  const tk::Vida viva = vida();
  // A window kept on top could cover the folder dialog, so this is lifted while the dialog is
  // open.
  app.sempre_no_topo(false);
  const std::string pasta = tk::dialogos().escolher_pasta(
      {.titulo = t("configuracoes.pasta_csv_titulo"), .pasta_inicial = inicial, .pai = {}});
  // Restored before the result is looked at, so a cancelled choice gets the topmost window back
  // too.
  app.sempre_no_topo(true);
  // An empty path means that nothing was chosen. The second test keeps the code below from using
  // the label of a screen that is gone.
  if (pasta.empty() || !viva.viva()) return;
  // Tested before storing, so a folder that cannot take the results never becomes the setting; the
  // user gets a message and must press the button again for another choice.
  if (!sessao::pasta_gravavel(pasta)) {
    tk::dialogos().mensagem({.titulo = "Vorelian",
                             .mensagem = "Não é possível salvar arquivos nesta pasta:\n" + pasta +
                                         "\n\nEscolha outra pasta.",
                             .icone = tk::Icone::erro,
                             .botoes = tk::Botoes::ok,
                             .pai = {}});
    return;
  }
  // The label changes only after the store has returned; if it throws, the old path stays on
  // display.
  salvar_pasta_csv(pasta);
  lbl_csv_->configurar({.texto = pasta});
}

void TelaTecnico::alterar_senha(const std::string& perfil) {
  // The third argument is true only for the technician's own password, and the dialog gets the
  // screen size as well.
  abrir_dialogo_senha(app, perfil, perfil == "tecnico", sw_, sh_);
}

// The name is read at the press: a rename made since the screen was built counts.
void TelaTecnico::alterar_instituicao() {
  // Passes the name itself, which is "" when there is none, rather than the dash that the label
  // shows in that case.
  abrir_dialogo_instituicao(app, instituicao_da_sessao(app.sessao()), lbl_inst_nome_, sw_, sh_);
}

// Prepares the card before the worker starts: the check button is disabled so that a second check
// cannot be started from it, and the download button is hidden so that an earlier offer is not on
// display during the new check.
void TelaTecnico::verificar_update() {
  btn_verificar_upd_->configurar({.estado = kit::Estado::desabilitado});
  btn_baixar_upd_->pack_forget();
  frame_status_upd_->configurar({.cor = "gray20"});
  lbl_status_upd_->configurar({.texto = t("configuracoes.update_verificando"), .cor_texto = "gray60"});
  // Obtained here, on the interface thread, and then copied into the worker, which has no other
  // way to tell whether the screen still exists.
  const tk::Vida viva = vida();
  // The query may block, so it runs apart from the interface. The thread is detached, so nothing
  // waits for it and it can outlast the screen; for that reason it only carries `this` along and
  // uses no member itself. consultar_update turns exceptions into a result, which matters because
  // one that escaped would end the program.
  std::thread([viva, this] {
    ResultadoUpdate resultado = consultar_update();
    // Hands the result back to the interface thread, where the widgets may be changed. The result
    // is moved into the call, as the worker's local variable ends with the thread.
    tk::post(viva, [this, resultado = std::move(resultado)] { atualizar_status_upd(resultado); });
  }).detach();
}

void TelaTecnico::atualizar_status_upd(const ResultadoUpdate& resultado) {
  // The result can arrive late, so the status frame is checked before any widget is changed.
  if (!frame_status_upd_->existe()) return;
  // Done for every outcome, a failed query included, so the user can always try again.
  btn_verificar_upd_->configurar({.estado = kit::Estado::normal});
  const StatusUpdate s = status_update(resultado, std::string(VERSION));
  // An error or an up-to-date answer leaves the address and version of an earlier offer in place.
  // The download button stays hidden then, since verificar_update took it off the row.
  if (s.mais_nova) {
    url_download_ = s.url;
    versao_update_ = s.versao;
  }
  frame_status_upd_->configurar({.cor = s.fundo});
  lbl_status_upd_->configurar({.texto = s.texto, .cor_texto = s.cor_texto});
  // Puts the button back to the right of the check button, and only for a newer version; a later
  // check removes it again before asking.
  if (s.mais_nova) btn_baixar_upd_->pack({.lado = "left", .depois = btn_verificar_upd_});
}

}  // namespace vorelian::telas
