// The Tcl/Tk interpreter of the program and the calls made into it.
//
// One Interpretador exists at a time; the thread that builds it becomes the
// user-interface thread, and only that thread may touch Tcl. Calls pass every
// argument as its own Tcl value (Tcl_EvalObjv), so text from users or files is
// never read as Tcl code.
#pragma once

#include <chrono>
#include <functional>
#include <initializer_list>

#include "plataforma/tk/obj.h"

struct Tcl_Interp;

namespace vorelian::tk {

class Interpretador {
 public:
  // Starts Tcl and Tk (the root window "." exists afterwards, not yet shown
  // until the loop runs). Throws ErroTcl when Tk cannot start (no display).
  Interpretador();
  // Destroys every window, cancels every timer, drops posted closures that
  // have not run, frees deferred objects and deletes the interpreter.
  ~Interpretador();
  Interpretador(const Interpretador&) = delete;
  Interpretador& operator=(const Interpretador&) = delete;

  Tcl_Interp* interp() const { return interp_; }

  // Runs the event loop until the root window is destroyed.
  void executar();

 private:
  Tcl_Interp* interp_ = nullptr;
};

// True when an interpreter is running and this is its thread.
bool na_thread_da_interface();
// The running interpreter, for the few Tk C functions used directly (fonts,
// images). Throws std::logic_error when none runs on this thread.
Tcl_Interp* interp_da_interface();

// Calls a Tcl command with each argument as one value; returns its result.
// Throws ErroTcl with Tcl's message on failure. UI thread only.
Obj chamar_lista(std::initializer_list<Obj> argumentos);
Obj chamar_vetor(const std::vector<Obj>& argumentos);
template <class... A>
Obj chamar(const A&... argumentos) {
  return chamar_lista({Obj(argumentos)...});
}

// Processes pending events once without waiting (`update`), or only the idle
// work such as geometry and redraws (`update idletasks`).
void update();
void update_idletasks();

// Handles one event, waiting for it at most `espera`; false when none came.
bool processar_um_evento(std::chrono::milliseconds espera);

}  // namespace vorelian::tk
