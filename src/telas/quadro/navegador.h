// The navigator: which screen the root window shows, the splash above it at
// start, and where the window's close request goes. The root window owns one
// and forwards its navigation, splash and close calls to it.
//
// Screens are tree-owned kit frames (kit::criar), so a screen may call
// navegar() from its own button handler: the old screen's windows go at once
// and its C++ object is freed after that handler has returned. The navigator
// keeps only liveness-checked links to the screen and the splash.
#pragma once

#include <string>
#include <string_view>

#include "plataforma/kit/janela.h"
#include "plataforma/tk/vida.h"
#include "telas/quadro/contexto.h"
#include "telas/quadro/tela.h"

namespace vorelian::telas {

class TelaSplash;

class Navegador {
 public:
  // `raiz` is the root window that holds the screens; `contexto` is what they
  // are built with. Both must outlive the navigator.
  Navegador(kit::Janela& raiz, Contexto& contexto);
  Navegador(const Navegador&) = delete;
  Navegador& operator=(const Navegador&) = delete;

  // See Contexto::navegar. tela_atual() holds the new name while the new
  // screen is being built.
  void navegar(std::string_view nome_tela, const ArgumentosTela& argumentos = {});
  const std::string& tela_atual() const { return tela_atual_; }
  // The current screen, or nullptr (none built yet, or the last navigation
  // failed after the old screen was destroyed).
  Tela* frame_atual() const;

  // Opens the splash above the root window and makes the root window opaque.
  void mostrar_splash(bool mostrar_erro = false);
  // The splash window and the splash in it while it is open, else nullptr.
  kit::JanelaDialogo* splash_top() const;
  TelaSplash* splash() const;
  // Closes the splash if it is open; in every case gives the focus back to
  // the root window 80 ms later. A second call is harmless.
  void fechar_splash();

  // The window's close request: a screen with a close handler of its own
  // gets it; on the splash the program ends at once; otherwise the user is
  // asked.
  void ao_fechar();

 private:
  void recuperar_foco();

  kit::Janela& raiz_;
  Contexto& contexto_;
  std::string tela_atual_ = "splash";
  Tela* frame_atual_ = nullptr;          // valid while vida_frame_ lives
  TelaEncerravel* encerravel_ = nullptr;  // the current screen's close handler, or nullptr
  tk::Vida vida_frame_;
  kit::JanelaDialogo* splash_top_ = nullptr;  // both valid while vida_splash_ lives
  TelaSplash* splash_ = nullptr;
  tk::Vida vida_splash_;
  tk::Sentinela sentinela_;  // owns the focus timer
};

}  // namespace vorelian::telas
