// The X focus of borderless windows; see foco.h.
#include "plataforma/tk/foco.h"

#include <tk.h>

#include <cstring>
#include <string>

namespace vorelian::tk {
namespace {

Tcl_Interp* g_interp = nullptr;

// The top-level window of `w`; nullptr for a window of no toplevel.
Tk_Window toplevel_de(Tk_Window w) {
  while (w != nullptr && !Tk_IsTopLevel(w)) w = Tk_Parent(w);
  return w;
}

// A borderless window whose focus is ours to give: not a menu or a
// drop-down list, which Tk runs without the X focus.
bool nosso_sem_moldura(Tk_Window top) {
  if (top == nullptr || Tk_WindowId(top) == None || !Tk_Attributes(top)->override_redirect)
    return false;
  const char* classe = Tk_Class(top);
  return classe == nullptr ||
         (std::strcmp(classe, "Menu") != 0 && std::strcmp(classe, "ComboboxPopdown") != 0);
}

// The window Tk wraps a mapped toplevel in, which is the one that takes the
// X focus; None before the first map.
Window moldura(Tk_Window top) {
  Window raiz = None, pai = None, *filhos = nullptr;
  unsigned int n = 0;
  if (!XQueryTree(Tk_Display(top), Tk_WindowId(top), &raiz, &pai, &filhos, &n)) return None;
  if (filhos) XFree(filhos);
  return pai == raiz ? None : pai;
}

// The window `comando` ("focus", "grab current") names; nullptr for none.
Tk_Window janela_do_comando(const char* comando) {
  // Runs inside whatever command is processing events: its result survives.
  Tcl_InterpState antes = Tcl_SaveInterpState(g_interp, TCL_OK);
  Tk_Window w = nullptr;
  if (Tcl_Eval(g_interp, comando) == TCL_OK) {
    const char* nome = Tcl_GetStringResult(g_interp);
    if (nome[0] != '\0') w = Tk_NameToWindow(g_interp, nome, Tk_MainWindow(g_interp));
  }
  Tcl_RestoreInterpState(g_interp, antes);
  return w;
}

bool tem_o_foco(Tk_Window top, Window alvo) {
  Window foco = None;
  int volta = 0;
  XGetInputFocus(Tk_Display(top), &foco, &volta);
  return foco == alvo || foco == Tk_WindowId(top);
}

// Whether the X focus is in a window of this program.
bool foco_x_no_programa(Display* display) {
  Window foco = None;
  int volta = 0;
  XGetInputFocus(display, &foco, &volta);
  return foco != None && foco != PointerRoot && Tk_IdToWindow(display, foco) != nullptr;
}

// Gives `top` the X focus when it is on screen and lacks it.
void dar_foco(Tk_Window top) {
  const Window alvo = moldura(top);
  if (alvo == None || tem_o_foco(top, alvo)) return;
  XWindowAttributes a;
  if (!XGetWindowAttributes(Tk_Display(top), alvo, &a) || a.map_state != IsViewable) return;
  // The window may go in the meantime: X's complaint then is no fault.
  Tk_ErrorHandler erros = Tk_CreateErrorHandler(Tk_Display(top), -1, -1, -1, nullptr, nullptr);
  XSetInputFocus(Tk_Display(top), alvo, RevertToParent, CurrentTime);
  Tk_DeleteErrorHandler(erros);
}

// Whether the input grab leaves `top` out.
bool fora_do_grab(Tk_Window top) {
  const Tk_Window grab = janela_do_comando("grab current");
  return grab != nullptr && toplevel_de(grab) != top;
}

// `top` is being destroyed: the focus goes where Tk's focus went back to.
void devolver_foco(Tk_Window top) {
  const Window propria = moldura(top);
  if (propria == None || !tem_o_foco(top, propria)) return;
  for (const char* comando : {"focus", "grab current"}) {
    const Tk_Window w = janela_do_comando(comando);
    const Tk_Window outra = w ? toplevel_de(w) : nullptr;
    if (outra != nullptr && outra != top && Tk_IsMapped(outra)) {
      dar_foco(outra);
      return;
    }
  }
  // None while the main window itself is being destroyed.
  const Tk_Window raiz = Tk_MainWindow(g_interp);
  if (raiz != nullptr && raiz != top && Tk_IsMapped(raiz)) dar_foco(raiz);
}

int ao_evento(ClientData, XEvent* evento) {
  const int tipo = evento->type;
  if (tipo != FocusIn && tipo != ButtonPress && tipo != DestroyNotify) return 0;
  const Tk_Window w = Tk_IdToWindow(evento->xany.display, evento->xany.window);
  if (w == nullptr) return 0;
  const Tk_Window top = toplevel_de(w);
  if (!nosso_sem_moldura(top)) return 0;
  switch (tipo) {
    case FocusIn:
      // Only the events Tk makes when its own focus moves (X's come with
      // the focus already there), and only while the X focus is outside the
      // program: inside it, Tk moves the X focus itself, and answering its
      // events too made two borderless windows (the full-screen root and the
      // splash) pass the focus back and forth for ever.
      if (evento->xfocus.send_event && !foco_x_no_programa(Tk_Display(top))) {
        const Tk_Window foco = janela_do_comando("focus");
        if (foco != nullptr && toplevel_de(foco) == top) dar_foco(top);
      }
      break;
    case ButtonPress:
      if (fora_do_grab(top)) break;
      // Tk's focus already there and the X focus in the program: Tk routes
      // the keys to it, and moving the X focus would first report the focus
      // leaving it (an open menu closed on that before its entry ran).
      if (foco_x_no_programa(Tk_Display(top)) && toplevel_de(janela_do_comando("focus")) == top)
        break;
      dar_foco(top);
      break;
    case DestroyNotify:
      // Tk tells a window's handlers before it destroys the X window.
      if (w == top) devolver_foco(top);
      break;
  }
  return 0;  // the event goes on
}

}  // namespace

void ligar_foco_sem_moldura(Tcl_Interp* interp) {
  if (g_interp) return;
  g_interp = interp;
  Tk_CreateGenericHandler(ao_evento, nullptr);
}

void desligar_foco_sem_moldura() {
  if (!g_interp) return;
  Tk_DeleteGenericHandler(ao_evento, nullptr);
  g_interp = nullptr;
}

}  // namespace vorelian::tk
