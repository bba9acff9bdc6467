// Widget handles; see widget.h.
#include "plataforma/tk/widget.h"

#include "plataforma/tk/nucleo.h"

namespace vorelian::tk {

bool Widget::exists() const {
  if (caminho_.empty()) return false;
  Nucleo& n = nucleo_exigido();
  Tk_Window principal = Tk_MainWindow(n.interp);
  bool existe =
      principal != nullptr && Tk_NameToWindow(n.interp, caminho_.c_str(), principal) != nullptr;
  Tcl_ResetResult(n.interp);
  return existe;
}

Vida Widget::vida() const {
  if (caminho_.empty()) return {};
  return Vida(estado_do_widget(caminho_));
}

void Widget::destroy() const {
  if (exists()) chamar("destroy", caminho_);
}

Widget raiz() {
  return Widget(".");
}

std::string caminho_novo(const Widget& pai) {
  Nucleo& n = nucleo_exigido();
  std::string base = pai.caminho() == "." ? std::string() : pai.caminho();
  // Ids are never reused, so a path is fresh unless made elsewhere by hand.
  std::string caminho;
  do {
    caminho = base + ".w" + std::to_string(n.proximo_id++);
  } while (Widget(caminho).exists());
  return caminho;
}

}  // namespace vorelian::tk
