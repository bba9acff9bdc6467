// C++ functions that Tcl calls: commands (for -command options and the like)
// and event bindings.
//
// Each command belongs to an owner and is removed after the owner dies. An
// exception thrown by a callback stops at the boundary, is written to standard
// error, and the loop goes on.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "plataforma/tk/obj.h"
#include "plataforma/tk/vida.h"
#include "plataforma/tk/widget.h"

namespace vorelian::tk {

// Runs `fn` inside a callback that must go on after it: an exception stops
// here and is reported like one escaping a callback. Returns whether `fn`
// finished without one. `onde` names `fn` in the report.
bool executar_relatando(const std::function<void()>& fn, std::string_view onde);

// Makes a Tcl command that runs `fn` and returns its name, to be passed as a
// -command option. Empty text (a command that does nothing) when `dono` is
// not alive.
Obj comando(const Vida& dono, std::function<void()> fn);
// The same for callers that pass arguments and read a result (validation,
// scrolling): `fn` gets the arguments after the command name.
Obj comando_args(const Vida& dono, std::function<Obj(const std::vector<Obj>&)> fn);

// What an event binding receives. Fields that do not apply to the event are 0
// or empty.
struct Evento {
  std::string widget;           // path of the window the event happened in
  int x = 0, y = 0;             // pointer position in that window
  int x_raiz = 0, y_raiz = 0;   // pointer position on the screen
  int delta = 0;                // wheel
  int botao = 0;                // mouse button number
  std::string tecla;            // keysym ("Escape", "a")
  std::string caractere;        // the character typed, UTF-8
  int largura = 0, altura = 0;  // <Configure>
  int estado = 0;               // modifier state
};

// A binding callback either lets the event go on to the next bindings or
// stops it ("break").
enum class Fluxo { seguir, interromper };

enum class ModoLigacao { acrescentar, substituir };  // Tk's "+" or a plain bind

// Binds `sequencia` ("<Button-1>") on `alvo` (a window path, a class or a
// tag) to `fn`, owned by `dono`. Returns the binding's id for unbind. With
// acrescentar the earlier bindings of the sequence stay. When `dono` dies the
// binding is removed from `alvo` (if it was on a window of another owner).
std::string bind_fluxo(const Widget& alvo, std::string_view sequencia,
                       std::function<Fluxo(const Evento&)> fn, const Vida& dono,
                       ModoLigacao modo = ModoLigacao::acrescentar);

// Same, for callbacks returning void (the event goes on) or Fluxo.
template <class F>
std::string bind(const Widget& alvo, std::string_view sequencia, F fn, const Vida& dono,
                 ModoLigacao modo = ModoLigacao::acrescentar) {
  if constexpr (std::is_void_v<std::invoke_result_t<F&, const Evento&>>) {
    return bind_fluxo(
        alvo, sequencia,
        [fn = std::move(fn)](const Evento& e) mutable {
          fn(e);
          return Fluxo::seguir;
        },
        dono, modo);
  } else {
    return bind_fluxo(alvo, sequencia, std::move(fn), dono, modo);
  }
}
// Owned by the window bound.
template <class F>
std::string bind(const Widget& alvo, std::string_view sequencia, F fn,
                 ModoLigacao modo = ModoLigacao::acrescentar) {
  return tk::bind(alvo, sequencia, std::move(fn), alvo.vida(), modo);
}

// Removes exactly the binding `id` from `alvo`'s `sequencia`, leaving the
// others. Harmless when it is already gone.
void unbind(const Widget& alvo, std::string_view sequencia, const std::string& id);

}  // namespace vorelian::tk
