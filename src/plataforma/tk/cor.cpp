// Colours held per interpreter; see cor.h.
#include "plataforma/tk/cor.h"

#include "plataforma/tk/nucleo.h"

namespace vorelian::tk {

// Keeps one Tk allocation per name in the interpreter's `cores`, taken at the first request and
// given back with the others by fechar_cores.
void reter_cor(const std::string& nome) {
  Nucleo& n = nucleo_exigido();
  if (nome.empty() || n.cores.contains(nome)) return;
  const Tk_Window principal = principal_para_reter(n);
  XColor* cor = Tk_GetColor(n.interp, principal, Tk_GetUid(nome.c_str()));
  if (cor == nullptr) {
    // The failed lookup leaves its message in the interpreter's result.
    Tcl_ResetResult(n.interp);
    return;
  }
  n.cores.emplace(nome, cor);
}

void fechar_cores(Nucleo& n) {
  for (auto& [nome, cor] : n.cores) Tk_FreeColor(cor);
  n.cores.clear();
}

}  // namespace vorelian::tk
