// A handle to a Tk widget: its path name plus the calls made on it.
//
// The handle does not own the widget; Tk does. `exists()` says whether the
// widget is still there, and `vida()` gives the liveness token that timers,
// callbacks and posted closures are owned by.
#pragma once

#include <string>
#include <string_view>

#include "plataforma/tk/interpretador.h"
#include "plataforma/tk/vida.h"

namespace vorelian::tk {

class Widget {
 public:
  Widget() = default;  // refers to nothing
  explicit Widget(std::string caminho) : caminho_(std::move(caminho)) {}

  const std::string& caminho() const { return caminho_; }
  bool vazio() const { return caminho_.empty(); }
  bool exists() const;
  // Token of the widget; never alive when the widget does not exist.
  Vida vida() const;
  operator Vida() const { return vida(); }
  operator Obj() const { return Obj(caminho_); }

  // Calls the widget's own command: w("configure", "-text", texto).
  template <class... A>
  Obj operator()(const A&... argumentos) const {
    return chamar(caminho_, argumentos...);
  }
  Obj cget(std::string_view opcao) const { return chamar(caminho_, "cget", opcao); }
  // Destroys the widget and its children; nothing when it is already gone.
  void destroy() const;

  friend bool operator==(const Widget&, const Widget&) = default;

 private:
  std::string caminho_;  // "." for the root window; empty for none
};

// The root window ".".
Widget raiz();

// A path for a new child of `pai` that no widget uses.
std::string caminho_novo(const Widget& pai);

// Creates a widget of class command `tipo` ("frame", "canvas", "toplevel"...)
// under `pai` with the given option pairs. Throws ErroTcl on a bad option.
template <class... A>
Widget criar(std::string_view tipo, const Widget& pai, const A&... opcoes) {
  std::string caminho = caminho_novo(pai);
  chamar(tipo, caminho, opcoes...);
  return Widget(std::move(caminho));
}

}  // namespace vorelian::tk
