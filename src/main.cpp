// Entry point: opens the dark root window and runs the toolkit's event loop.
#include <cstdio>
#include <cstdlib>

#include "plataforma/tk/interpretador.h"
#include "plataforma/tk/janela.h"
#include "plataforma/tk/widget.h"

int main() {
  namespace tk = vorelian::tk;
  if (std::getenv("DISPLAY") == nullptr) {
    std::fputs("Vorelian needs a graphical display (DISPLAY is not set).\n", stderr);
    return 1;
  }
  try {
    tk::Interpretador interpretador;
    tk::wm_title(tk::raiz(), "Vorelian");
    tk::wm_geometry(tk::raiz(), "1280x720");
    tk::raiz()("configure", "-background", "gray10");
    interpretador.executar();
  } catch (const tk::ErroTcl& e) {
    std::fprintf(stderr, "Vorelian could not start the toolkit: %s\n", e.what());
    return 1;
  }
  return 0;
}
