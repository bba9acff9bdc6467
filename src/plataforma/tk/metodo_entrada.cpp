// Input methods for keyboard events only; see metodo_entrada.h.
#include "plataforma/tk/metodo_entrada.h"

#include <tk.h>

#include "plataforma/tk/interpretador.h"

namespace vorelian::tk {
namespace {

struct Estado {
  Tcl_Interp* interp = nullptr;
  bool ligado = false;  // as last set on Tk
};
Estado* g_estado = nullptr;

void definir(Estado& estado, bool ligado) {
  // The handler may run inside any Tcl command that processes events: its
  // result must survive this call.
  Tcl_InterpState antes = Tcl_SaveInterpState(estado.interp, TCL_OK);
  Tcl_Obj* comando[] = {Tcl_NewStringObj("tk", -1), Tcl_NewStringObj("useinputmethods", -1),
                        Tcl_NewBooleanObj(ligado)};
  for (Tcl_Obj* o : comando) Tcl_IncrRefCount(o);
  if (Tcl_EvalObjv(estado.interp, 3, comando, TCL_EVAL_GLOBAL) == TCL_OK) estado.ligado = ligado;
  for (Tcl_Obj* o : comando) Tcl_DecrRefCount(o);
  Tcl_RestoreInterpState(estado.interp, antes);
}

// Runs before Tk hands the event to the input method and the bindings.
int ao_evento(ClientData dados, XEvent* evento) {
  auto& estado = *static_cast<Estado*>(dados);
  const int t = evento->type;
  const bool teclado = t == KeyPress || t == KeyRelease || t == FocusIn || t == FocusOut;
  if (teclado != estado.ligado) definir(estado, teclado);
  return 0;  // the event goes on
}

}  // namespace

void ligar_metodo_entrada_so_no_teclado(Tcl_Interp* interp) {
  if (g_estado) return;
  g_estado = new Estado{interp, true};
  definir(*g_estado, false);
  Tk_CreateGenericHandler(ao_evento, g_estado);
}

void desligar_metodo_entrada() {
  if (!g_estado) return;
  Tk_DeleteGenericHandler(ao_evento, g_estado);
  delete g_estado;
  g_estado = nullptr;
}

bool metodo_entrada_ligado() {
  return chamar("tk", "useinputmethods").booleano();
}

}  // namespace vorelian::tk
