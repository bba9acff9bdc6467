// Shared by the benchmarks that time drawing: the moment everything queued
// so far is on the screen.
#pragma once

#include <X11/Xlib.h>
#include <tk.h>

#include <chrono>

#include "plataforma/tk/interpretador.h"

namespace vorelian::bench {

// Runs Tk until it has no event or idle handler left (redraws queued by idle
// handlers included), then waits for the X server to take every request.
inline void ate_desenhar() {
  while (tk::processar_um_evento(std::chrono::milliseconds(0))) {
  }
  XSync(Tk_Display(Tk_MainWindow(tk::interp_da_interface())), False);
}

}  // namespace vorelian::bench
