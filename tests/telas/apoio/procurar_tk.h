// Finding Tk windows that a test did not build itself (a dialog's entry or
// text box) by their Tk class.
#pragma once

#include <string>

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

}  // namespace vorelian::teste
