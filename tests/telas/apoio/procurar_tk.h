// Finding Tk windows that a test did not build itself (a dialog's entry or
// text box, the buttons of a dialog) by their Tk class, the texts they draw
// and the ones left off the screen.
#pragma once

#include <string>
#include <vector>

#include "plataforma/kit/quadro.h"
#include "plataforma/tk/interpretador.h"
#include "plataforma/tk/janela.h"

namespace vorelian::teste {

// The toplevel titled `titulo` that is on screen, or "".
inline std::string janela_titulada(const std::string& titulo) {
  for (const tk::Obj& filho : tk::chamar("winfo", "children", ".").itens()) {
    const std::string p = filho.texto();
    if (tk::chamar("winfo", "class", p).texto() == "Toplevel" &&
        tk::chamar("wm", "title", p).texto() == titulo && tk::winfo_viewable(tk::Widget(p)))
      return p;
  }
  return "";
}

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

// Every text the canvases below `caminho` draw, in drawing order.
inline std::vector<std::string> textos_desenhados(const std::string& caminho) {
  std::vector<std::string> telas_desenho, textos;
  canvases(caminho, telas_desenho);
  for (const std::string& c : telas_desenho)
    for (const tk::Obj& item : tk::chamar(c, "find", "all").itens())
      if (tk::chamar(c, "type", item).texto() == "text")
        textos.push_back(tk::chamar(c, "itemcget", item, "-text").texto());
  return textos;
}

// `w` and every window under it that Tk left smaller than it asked for or
// placed beyond the `sw` x `sh` screen, each with its geometry.
inline void fora_da_tela(const std::string& w, int sw, int sh, std::vector<std::string>& fora) {
  const auto inteiro = [&](const char* o) { return tk::chamar("winfo", o, w).inteiro(); };
  const int64_t x = inteiro("rootx"), y = inteiro("rooty"), l = inteiro("width"),
                a = inteiro("height");
  if (x < 0 || y < 0 || x + l > sw || y + a > sh || l < inteiro("reqwidth") ||
      a < inteiro("reqheight"))
    fora.push_back(w + " " + std::to_string(l) + "x" + std::to_string(a) + "+" + std::to_string(x) +
                   "+" + std::to_string(y));
  for (const tk::Obj& filho : tk::chamar("winfo", "children", w).itens())
    fora_da_tela(filho.texto(), sw, sh, fora);
}

}  // namespace vorelian::teste
