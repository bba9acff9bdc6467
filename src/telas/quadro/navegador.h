// The navigator: which screen the root window shows, and where the window's
// close request goes. The root window owns one and forwards its navigation
// and close calls to it.
//
// Screens are tree-owned kit frames (kit::criar), so a screen may call
// navegar() from its own button handler: the old screen's windows go at once
// and its C++ object is freed after that handler has returned. The navigator
// keeps only a liveness-checked link to the screen.
#pragma once

#include <string>
#include <string_view>

#include "plataforma/tk/vida.h"
#include "telas/quadro/contexto.h"
#include "telas/quadro/tela.h"

namespace vorelian::telas {

class Navegador {
 public:
  // `contexto` is what the screens are built with, in its root window; it
  // must outlive the navigator.
  explicit Navegador(Contexto& contexto);
  Navegador(const Navegador&) = delete;
  Navegador& operator=(const Navegador&) = delete;

  // See Contexto::navegar. tela_atual() holds the new name while the new
  // screen is being built.
  void navegar(std::string_view nome_tela, const ArgumentosTela& argumentos = {});
  const std::string& tela_atual() const { return tela_atual_; }
  // The current screen, or nullptr (none built yet, or the last navigation
  // failed after the old screen was destroyed).
  Tela* frame_atual() const;

  // The window's close request: a screen with a close handler of its own
  // gets it; before the first screen (under the splash) the program ends at
  // once; otherwise the user is asked.
  void ao_fechar();

 private:
  Contexto& contexto_;
  std::string tela_atual_ = "splash";
  Tela* frame_atual_ = nullptr;          // valid while vida_frame_ lives
  TelaEncerravel* encerravel_ = nullptr;  // the current screen's close handler, or nullptr
  tk::Vida vida_frame_;
};

}  // namespace vorelian::telas
