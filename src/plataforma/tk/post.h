// Hands work from any thread to the user-interface thread.
//
// This is how workers deliver results: the closure runs on the UI thread, in
// the order posted by each thread, unless its owner has died by then (it is
// then dropped unrun). Posting while or after the interpreter shuts down does
// nothing. Closures must not capture Tcl values (Obj) or raw `this`.
#pragma once

#include <functional>
#include <utility>

#include "plataforma/tk/interpretador.h"
#include "plataforma/tk/vida.h"

namespace vorelian::tk {

// Thread-safe. `dono` is a token taken on the UI thread beforehand.
void post(const Vida& dono, std::function<void()> fn);

// A callback for a result that may come from any thread: it runs `fn` with
// the result on the UI thread while `dono` lives, at once when called there,
// else posted.
template <class T>
std::function<void(T)> na_interface(Vida dono, std::function<void(T)> fn) {
  return [dono = std::move(dono), fn = std::move(fn)](T valor) {
    if (!na_thread_da_interface()) {
      post(dono, [fn, valor = std::move(valor)]() mutable { fn(std::move(valor)); });
    } else if (dono.viva()) {
      fn(std::move(valor));
    }
  };
}

}  // namespace vorelian::tk
