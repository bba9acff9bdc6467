// A write trace on a Tcl variable, held by a kit widget for as long as the
// widget shows that variable.
//
// Widgets take variables by their Tcl name, so any variable made by the
// runtime layer (or by Tcl itself) can be shared between widgets and screen
// code. The trace is removed when the observer dies, so Tcl never calls a
// command that is gone.
#pragma once

#include <functional>
#include <string>

#include "plataforma/tk/obj.h"
#include "plataforma/tk/vida.h"

namespace vorelian::kit {

class ObservadorVariavel {
 public:
  ObservadorVariavel() = default;  // observes nothing
  // Calls `ao_escrever` after every write of the global variable `nome`.
  ObservadorVariavel(std::string nome, std::function<void()> ao_escrever);
  ~ObservadorVariavel();
  ObservadorVariavel(ObservadorVariavel&&) = delete;
  ObservadorVariavel& operator=(ObservadorVariavel&&) = delete;

  const std::string& nome() const { return nome_; }
  // The variable's value; "" when it does not exist.
  std::string ler() const;
  void escrever(const std::string& valor) const;

 private:
  std::string nome_;
  tk::Sentinela dono_;  // owns the trace's command
  tk::Obj comando_;
};

}  // namespace vorelian::kit
