// The navigator; see navegador.h.
#include "telas/quadro/navegador.h"

#include <stdexcept>

#include "plataforma/kit/tema.h"
#include "plataforma/tk/timers.h"
#include "telas/participante/tela_splash.h"
#include "telas/quadro/dialogo_fechar.h"
#include "telas/quadro/tabela_telas.h"

namespace vorelian::telas {
namespace {

constexpr int ATRASO_RECUPERAR_FOCO_MS = 80;

}  // namespace

Navegador::Navegador(kit::Janela& raiz, Contexto& contexto) : raiz_(raiz), contexto_(contexto) {}

Tela* Navegador::frame_atual() const {
  return vida_frame_.viva() ? frame_atual_ : nullptr;
}

void Navegador::navegar(std::string_view nome_tela, const ArgumentosTela& argumentos) {
  if (Tela* antiga = frame_atual()) antiga->destroy();
  frame_atual_ = nullptr;
  encerravel_ = nullptr;
  vida_frame_ = {};
  if (!tela_existe(nome_tela)) {
    throw std::out_of_range("no screen named \"" + std::string(nome_tela) + "\"");
  }
  tela_atual_ = nome_tela;
  const TelaConstruida nova = construir_tela(nome_tela, contexto_, argumentos);
  frame_atual_ = &nova.tela;
  encerravel_ = nova.encerravel;
  vida_frame_ = nova.tela.vida();
  nova.tela.pack({.preencher = "both", .expandir = true});
}

kit::JanelaDialogo* Navegador::splash_top() const {
  return vida_splash_.viva() ? splash_top_ : nullptr;
}

TelaSplash* Navegador::splash() const {
  return vida_splash_.viva() ? splash_ : nullptr;
}

// The splash above the still transparent root window, which holds the
// finished first screen; the root window becomes opaque once it is covered.
void Navegador::mostrar_splash(bool mostrar_erro) {
  const GeometriaJanela g = geometria_splash(contexto_.sw(), contexto_.sh());
  auto& top =
      kit::criar<kit::JanelaDialogo>(raiz_, kit::OpcoesDialogo{.fundo = kit::CORES.marca_creme});
  top.transitoria_de(raiz_);
  top.titulo("");
  top.redimensionavel(false, false);
  top.geometria(g.largura, g.altura, g.x, g.y);
  top.sempre_no_topo(true);
  Contexto* contexto = &contexto_;
  top.protocolo("WM_DELETE_WINDOW", [contexto] { contexto->destroy(); });
  splash_ = &kit::criar<TelaSplash>(top, contexto_, mostrar_erro, g.largura);
  splash_->pack({.preencher = "both", .expandir = true});
  splash_top_ = &top;
  vida_splash_ = top.vida();
  raiz_.alfa(1.0);
}

void Navegador::fechar_splash() {
  if (kit::JanelaDialogo* top = splash_top()) top->destroy();
  splash_top_ = nullptr;
  splash_ = nullptr;
  vida_splash_ = {};
  tk::after(sentinela_, ATRASO_RECUPERAR_FOCO_MS, [this] { recuperar_foco(); });
}

void Navegador::recuperar_foco() {
  try {
    raiz_.levantar();
    // A window opened since the splash closed (a dialog, the manual) keeps
    // the focus it took.
    if (tk::chamar("focus").texto().empty()) raiz_.forcar_foco();
    if (raiz_.sem_moldura()) raiz_.sempre_no_topo(true);
  } catch (const std::exception&) {
  }
}

void Navegador::ao_fechar() {
  if (frame_atual() != nullptr && encerravel_ != nullptr) {
    encerravel_->solicitar_encerramento(true);
    return;
  }
  if (tela_atual_ == "splash") {
    contexto_.destroy();
    return;
  }
  abrir_dialogo_fechar(contexto_);
}

}  // namespace vorelian::telas
