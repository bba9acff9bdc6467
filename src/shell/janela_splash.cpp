// The splash window: its placement above the root window, and the focus
// handed back to the root window once it closes.
#include "shell/janela_splash.h"

#include <exception>
#include <utility>

#include "plataforma/kit/tema.h"
#include "plataforma/tk/interpretador.h"
#include "plataforma/tk/timers.h"
#include "telas/participante/tela_splash.h"

namespace vorelian {
namespace {

constexpr int ATRASO_RECUPERAR_FOCO_MS = 80;

}  // namespace

JanelaSplash::JanelaSplash(telas::Contexto& contexto) : contexto_(contexto) {}

kit::JanelaDialogo* JanelaSplash::top() const {
  return vida_.viva() ? top_ : nullptr;
}

telas::TelaSplash* JanelaSplash::splash() const {
  return vida_.viva() ? splash_ : nullptr;
}

// The splash above the still transparent root window, which holds the
// finished first screen; the root window becomes opaque once it is covered.
void JanelaSplash::mostrar(bool mostrar_erro) {
  kit::Janela& raiz = contexto_.janela();
  fechada_ = false;
  const telas::GeometriaJanela g = telas::geometria_splash(contexto_.sw(), contexto_.sh());
  auto& top = kit::criar<kit::JanelaDialogo>(raiz, kit::OpcoesDialogo{.fundo = kit::CORES.marca_creme});
  top.transitoria_de(raiz);
  top.titulo("");
  top.redimensionavel(false, false);
  top.geometria(g.largura, g.altura, g.x, g.y);
  top.sempre_no_topo(true);
  telas::Contexto* contexto = &contexto_;
  top.protocolo("WM_DELETE_WINDOW", [contexto] { contexto->destroy(); });
  splash_ = &kit::criar<telas::TelaSplash>(top, contexto_, mostrar_erro, g.largura);
  splash_->pack({.preencher = "both", .expandir = true});
  top_ = &top;
  vida_ = top.vida();
  raiz.alfa(1.0);
}

void JanelaSplash::fechar() {
  if (kit::JanelaDialogo* aberta = top()) aberta->destroy();
  top_ = nullptr;
  splash_ = nullptr;
  vida_ = {};
  tk::after(sentinela_, ATRASO_RECUPERAR_FOCO_MS, [this] { recuperar_foco(); });
}

void JanelaSplash::recuperar_foco() {
  try {
    kit::Janela& raiz = contexto_.janela();
    raiz.levantar();
    // A window opened since the splash closed (a dialog, the manual) keeps
    // the focus it took.
    if (tk::chamar("focus").texto().empty()) raiz.forcar_foco();
    if (raiz.sem_moldura()) raiz.sempre_no_topo(true);
  } catch (const std::exception&) {
  }
  fechada_ = true;
  for (auto& depois : std::exchange(depois_, {})) depois();
}

void JanelaSplash::quando_fechada(std::function<void()> depois) {
  if (fechada_)
    depois();
  else
    depois_.push_back(std::move(depois));
}

}  // namespace vorelian
