// The content packages on the experiments screen (see pacotes_experimentos.h).
#include "telas/experimentos/pacotes_experimentos.h"

#include <algorithm>

#include "comum/python.h"
#include "plataforma/kit/quadro.h"
#include "plataforma/kit/tema.h"
#include "plataforma/tk/post.h"
#include "telas/experimentos/tela_experimentos.h"
#include "telas/quadro/dialogo_modal.h"
#include "telas/quadro/i18n.h"
#include "telas/quadro/utils.h"

namespace vorelian::telas {

using Json = nlohmann::ordered_json;
using atualizacao::pacotes::Pacote;

namespace {

// A catalogue check delivers packages to the screen's thread, where they become the offer behind a
// banner; the dialog draws one card per offered package, and a card's button starts an
// installation that posts progress and its outcome back. Liveness tokens decide what a late answer
// may touch: the screen's token guards this object, the status label's token guards one card. The
// offer shrinks with each success, while the card list keeps its size until a dialog is next
// opened, so the indices held by the buttons stay valid. The set of running installations outlasts
// the dialog.
constexpr int FECHAR_APOS_ULTIMO_MS = 1500;

// A missing or null field gives an empty string, which callers can test as "nothing to show".
// Strings are returned directly; other JSON values go through py_str, so a field that is not text
// doesn't make get<std::string>() throw.
std::string texto_de(const Json& pacote, const char* campo) {
  const auto it = pacote.find(campo);
  if (it == pacote.end() || it->is_null()) return "";
  return it->is_string() ? it->get<std::string>() : comum::py_str(*it);
}

}  // namespace

// A missing or null type counts as "misto". A type outside the three known ones is shown under its
// own name in the neutral information colour, so a new catalogue type still gets a tag.
EtiquetaTipo etiqueta_tipo(const Json& pacote) {
  const auto it = pacote.find("tipo");
  const std::string tipo = it == pacote.end() || it->is_null() ? "misto" : texto_de(pacote, "tipo");
  if (tipo == "figuras") return {kit::CORES.aviso, t("pacotes.tipo_figuras")};
  if (tipo == "experimentos") return {"#42A5F5", t("pacotes.tipo_experimentos")};
  if (tipo == "misto") return {kit::CORES.feito, t("pacotes.tipo_misto")};
  return {kit::CORES.texto_info, tipo};
}

// fechar_dialogo_ is empty until a dialog has been opened, and calling an empty std::function
// throws, so the token is asked first.
PacotesExperimentos::~PacotesExperimentos() {
  if (vida_dialogo_.viva()) fechar_dialogo_();
}

void PacotesExperimentos::verificar() {
  // The token is taken here, before the check starts, and travels by value; `this` is touched only
  // inside the posted step, which the screen's token guards.
  atualizacao::pacotes::verificar_async([vida = tela_.vida(), this](const std::vector<Pacote>& pacotes) {
    if (pacotes.empty()) return;
    tk::post(vida, [this, pacotes] { mostrar_banner(pacotes); });
  });
}

// Replaces the whole offer instead of adding to it. A dialog already open keeps the cards it was
// built with.
void PacotesExperimentos::mostrar_banner(std::vector<Pacote> pacotes) {
  if (pacotes.empty()) return;
  disponiveis_ = std::move(pacotes);
  const std::size_t n = disponiveis_.size();
  // The count is read from the member because the parameter has been moved from. The plural suffix
  // is empty for 1 package and "s" from 2 on.
  tela_.exibir_banner_pacotes(
      t("pacotes.disponiveis", {{"n", static_cast<int>(n)}, {"s", n > 1 ? "s" : ""}}));
}

kit::JanelaDialogo* PacotesExperimentos::dialogo() const {
  return vida_dialogo_.viva() ? dialogo_ : nullptr;
}

void PacotesExperimentos::abrir_dialog() {
  // At most one dialog is open at a time: dialogo_ and cartoes_ can describe only one.
  if (disponiveis_.empty() || dialogo() != nullptr) return;
  const int sw = tela_.app.sw(), sh = tela_.app.sh();
  // The height leaves 120 units of the screen free: with sh = 700 it is 580, and from sh = 720
  // upwards it stays at 600.
  const int largura = 560, altura = std::min(600, sh - 120);
  DialogoModal modal = criar_dialogo_modal(tela_.app, t("pacotes.titulo_dialog"), largura, altura, sw, sh);
  kit::JanelaDialogo& d = modal.janela;
  // The window's own close control takes the same closing step as the button below and the
  // destructor.
  d.protocolo("WM_DELETE_WINDOW", modal.fechar);
  dialogo_ = &d;
  // Pointer, token and closing step are replaced together, as the pointer may be used only while
  // this token is alive.
  vida_dialogo_ = d.vida();
  fechar_dialogo_ = modal.fechar;

  kit::criar<kit::Rotulo>(d, kit::OpcoesRotulo{.texto = t("pacotes.titulo_dialog"),
                                               .fonte = kit::fonte(15, kit::Peso::negrito),
                                               .cor_texto = kit::CORES.texto})
      .pack({.padx = 24, .pady = {20, 4}, .ancora = "w"});
  kit::criar<kit::Rotulo>(d, kit::OpcoesRotulo{.texto = t("pacotes.subtitulo_dialog"),
                                               .fonte = kit::fonte(12),
                                               .cor_texto = kit::CORES.texto_secundario})
      .pack({.padx = 24, .pady = {0, 12}, .ancora = "w"});
  // The close button is packed before the list so that a long list never
  // pushes it out of the dialog.
  auto& fechar = kit::criar<kit::Botao>(d, kit::OpcoesBotao{.texto = t("comum.fechar"),
                                             .cor = kit::CORES.neutro,
                                             .cor_hover = kit::CORES.neutro_hover,
                                             .raio = 8,
                                             .largura = 100,
                                             .altura = 34,
                                             .comando = modal.fechar});
  fechar.pack({.lado = "bottom", .pady = {4, 16}});
  d.botao_padrao(fechar);
  d.botao_cancelar(fechar);
  auto& area = kit::criar<ScrollRapido>(d, kit::OpcoesQuadroRolavel{.cor = "transparent"});
  area.pack({.preencher = "both", .expandir = true, .padx = 16, .pady = {0, 8}});
  // Cards of an earlier dialog point to widgets that went with it. Emptying the list also restarts
  // the indices at 0 for the new cards.
  cartoes_.clear();
  for (const Pacote& pacote : disponiveis_) criar_cartao(area, pacote);
}

void PacotesExperimentos::criar_cartao(kit::Widget& area, const Pacote& pacote) {
  Cartao c{.pacote = pacote};
  auto& quadro =
      kit::criar<kit::Quadro>(area, kit::OpcoesQuadro{.cor = kit::CORES.caixa, .raio = 8});
  quadro.pack({.preencher = "x", .padx = 4, .pady = {0, 10}});
  auto& topo = kit::criar<kit::Quadro>(quadro, kit::OpcoesQuadro{.cor = "transparent"});
  topo.pack({.preencher = "x", .padx = 14, .pady = {12, 4}});
  c.nome = &kit::criar<kit::Rotulo>(topo, kit::OpcoesRotulo{.texto = texto_de(pacote, "nome"),
                                                            .fonte = kit::fonte(13, kit::Peso::negrito),
                                                            .cor_texto = kit::CORES.texto_forte});
  c.nome->pack({.lado = "left"});
  const EtiquetaTipo etiqueta = etiqueta_tipo(pacote);
  c.etiqueta = &kit::criar<kit::Rotulo>(topo, kit::OpcoesRotulo{.texto = " [" + etiqueta.texto + "]",
                                                                .fonte = kit::fonte(11),
                                                                .cor_texto = etiqueta.cor});
  c.etiqueta->pack({.lado = "left", .padx = {4, 0}});
  c.versao =
      &kit::criar<kit::Rotulo>(topo, kit::OpcoesRotulo{.texto = "v" + texto_de(pacote, "versao"),
                                                       .fonte = kit::fonte(11),
                                                       .cor_texto = kit::CORES.texto_apagado});
  c.versao->pack({.lado = "right"});
  if (const std::string descricao = texto_de(pacote, "descricao"); !descricao.empty()) {
    c.descricao =
        &kit::criar<kit::Rotulo>(quadro, kit::OpcoesRotulo{.texto = descricao,
                                                           .fonte = kit::fonte(12),
                                                           .justificar = "left",
                                                           .quebra = 480,
                                                           .cor_texto = kit::CORES.texto_suave});
    c.descricao->pack({.padx = 14, .pady = {0, 8}, .ancora = "w"});
  }
  // The position this card will take when it is appended at the end. The button keeps the index
  // and not an address, because the vector may move its elements as it grows; nothing may be
  // appended between here and that push_back.
  const std::size_t indice = cartoes_.size();
  c.instalar = &kit::criar<kit::Botao>(
      quadro, kit::OpcoesBotao{.texto = t("pacotes.instalar"),
                               .cor = kit::CORES.pacotes,
                               .cor_hover = kit::CORES.pacotes_hover,
                               .cor_texto = kit::CORES.texto_info,
                               .raio = 7,
                               .largura = 100,
                               .altura = 30,
                               .comando = [this, indice] { instalar(indice); }});
  c.instalar->pack({.padx = 14, .pady = {0, 12}, .ancora = "e"});
  // The dialog may have been closed and opened again during an installation; the new card then
  // starts with its button disabled.
  if (instalando_.contains(pacote.value("id", Json()).dump()))
    c.instalar->configurar({.estado = kit::Estado::desabilitado});
  c.status = &kit::criar<kit::Rotulo>(
      quadro,
      kit::OpcoesRotulo{.texto = "", .fonte = kit::fonte(11), .cor_texto = kit::CORES.texto_info});
  cartoes_.push_back(std::move(c));
}

void PacotesExperimentos::instalar(std::size_t indice) {
  // A copy, because the callbacks below outlive this call and opening another dialog clears
  // cartoes_.
  const Cartao c = cartoes_.at(indice);
  // One installation of a package at a time, also from a dialog opened again
  // meanwhile.
  const std::string chave = c.pacote.value("id", Json()).dump();
  // insert reports false when the id is already in the set, so a second request ends here before
  // it changes the card.
  if (!instalando_.insert(chave).second) return;
  c.status->pack({.padx = 14, .pady = {0, 4}, .ancora = "w"});
  c.status->configurar({.texto = t("pacotes.baixando"), .cor_texto = kit::CORES.texto_info});
  c.instalar->configurar({.estado = kit::Estado::desabilitado});
  const tk::Vida vida = c.status->vida();
  atualizacao::pacotes::instalar(
      c.pacote, tela_.ambiente(),
      [vida, status = c.status](const std::string& texto) {
        // Progress matters only to this label, so its token is enough: once the dialog is gone the
        // text is dropped.
        tk::post(vida, [status, texto] { status->configurar({.texto = texto}); });
      },
      [vida, vida_tela = tela_.vida(), this, c, chave](bool sucesso, const std::string& mensagem) {
        // The result is posted to the screen and not to the card, so the id is released and the
        // offer updated even when the dialog was closed meanwhile.
        tk::post(vida_tela, [this, vida, c, chave, sucesso, mensagem] {
          instalando_.erase(chave);
          // The label's token is asked now, at delivery. The pointer passed is to the lambda's own
          // copy of the card, valid for the duration of the call.
          concluido(vida.viva() ? &c : nullptr, c.pacote, sucesso, mensagem);
        });
      });
}

void PacotesExperimentos::concluido(const Cartao* c, const Json& pacote, bool sucesso,
                                    const std::string& mensagem) {
  if (c) {
    c->status->configurar(
        {.texto = mensagem, .cor_texto = sucesso ? kit::CORES.feito : kit::CORES.texto_erro});
    // After a failure the package stays on offer and its button works again; after a success it
    // stays disabled.
    if (!sucesso) c->instalar->configurar({.estado = kit::Estado::normal});
  }
  if (!sucesso) return;
  const Json id = pacote.value("id", Json());
  // Matched by id, since positions in the offer shift with every removal and no longer equal card
  // indices.
  std::erase_if(disponiveis_, [&](const Pacote& p) { return p.value("id", Json()) == id; });
  if (disponiveis_.empty()) {
    // The delay leaves the last card's result readable for 1.5 s. The user may close the dialog in
    // that time, hence the token check when the timer fires.
    tela_.after(FECHAR_APOS_ULTIMO_MS, [this] {
      tela_.banner_pacotes().pack_forget();
      if (vida_dialogo_.viva()) fechar_dialogo_();
    });
  }
  // Runs after every success, not just the last one, so the list is rebuilt while other packages
  // are still on offer.
  tela_.renderizar_lista();
}

}  // namespace vorelian::telas
