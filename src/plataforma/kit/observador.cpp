// Variable traces; see observador.h.
#include "plataforma/kit/observador.h"

#include "plataforma/tk/comandos.h"
#include "plataforma/tk/interpretador.h"

namespace vorelian::kit {

ObservadorVariavel::ObservadorVariavel(std::string nome, std::function<void()> ao_escrever)
    : nome_(std::move(nome)) {
  // The command belongs to dono_, so the trace can reach it only while this object lives.
  comando_ = tk::comando_args(dono_, [fn = std::move(ao_escrever)](const std::vector<tk::Obj>&) {
    fn();
    return tk::Obj();
  });
  // The "::" prefix names the global variable whatever namespace is current. Removal must give the
  // same name, operation and command, or Tcl finds no trace to remove.
  tk::chamar("trace", "add", "variable", "::" + nome_, "write", comando_);
}

ObservadorVariavel::~ObservadorVariavel() {
  // A default-made observer has a null comando_ and has no trace to remove.
  if (comando_.nulo() || !tk::na_thread_da_interface()) return;
  try {
    tk::chamar("trace", "remove", "variable", "::" + nome_, "write", comando_);
  } catch (...) {
    // The interpreter is going away; its variables go with it.
  }
}

std::string ObservadorVariavel::ler() const {
  try {
    return tk::chamar("set", "::" + nome_).texto();
  } catch (const tk::ErroTcl&) {
    return {};
  }
}

// Such a write also fires this observer's own trace, so ao_escrever runs before the call returns,
// unless that trace is already running.
void ObservadorVariavel::escrever(const std::string& valor) const {
  tk::chamar("set", "::" + nome_, valor);
}

}  // namespace vorelian::kit
