// Finding Tk windows that a test did not build itself (a dialog's entry or
// text box, the buttons of a dialog) by their Tk class.
#pragma once

#include <string>
#include <vector>

#include "plataforma/kit/quadro.h"
#include "plataforma/tk/interpretador.h"

namespace vorelian::teste {

// The first window of Tk class `classe` below `caminho`, depth first; "" when none.
inline std::string achar_classe(const std::string& caminho, const std::string& classe) {
  for (const tk::Obj& filho : tk::chamar("winfo", "children", caminho).itens()) {
    const std::string p = filho.texto();
    if (tk::chamar("winfo", "class", p).texto() == classe) return p;
    if (std::string achado = achar_classe(p, classe); !achado.empty()) return achado;
  }
  return "";
}

// The canvases below `caminho`, depth first: every drawn kit widget draws on
// one, so they come in the order the dialog's widgets were made. The corners
// of rounded frames are left out.
inline void canvases(const std::string& caminho, std::vector<std::string>& achados) {
  for (const tk::Obj& filho : tk::chamar("winfo", "children", caminho).itens()) {
    const std::string p = filho.texto();
    const bool canto = p.substr(p.rfind('.') + 1).starts_with(kit::PREFIXO_CANTO);
    if (!canto && tk::chamar("winfo", "class", p).texto() == "Canvas") achados.push_back(p);
    canvases(p, achados);
  }
}

}  // namespace vorelian::teste
