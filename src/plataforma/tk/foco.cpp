// The X focus of borderless windows; see foco.h.
#include "plataforma/tk/foco.h"

#include <X11/Xatom.h>
#include <tk.h>

#include <array>
#include <cstddef>
#include <cstring>
#include <optional>

namespace vorelian::tk {
namespace {

Tcl_Interp* g_interp = nullptr;

// An unmapped window of the program: an empty change of one of its
// properties makes the X server report its time. None until first needed.
Window g_relogio = None;
Display* g_display_relogio = nullptr;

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

// The program's toplevel that the X window `x` belongs to: one of its Tk
// windows, or the nameless window Tk wraps a toplevel in. nullptr for none.
Tk_Window toplevel_da_janela_x(Display* display, Window x) {
  if (x == None || x == PointerRoot) return nullptr;
  const Tk_Window w = Tk_IdToWindow(display, x);
  if (w == nullptr) return nullptr;
  if (Tk_PathName(w) != nullptr) return toplevel_de(w);
  Window raiz = None, pai = None, *filhos = nullptr;
  unsigned int n = 0;
  if (!XQueryTree(display, x, &raiz, &pai, &filhos, &n)) return nullptr;
  Tk_Window achada = nullptr;
  for (unsigned int i = 0; i < n && achada == nullptr; ++i) {
    const Tk_Window filho = Tk_IdToWindow(display, filhos[i]);
    if (filho != nullptr && Tk_PathName(filho) != nullptr && Tk_IsTopLevel(filho)) achada = filho;
  }
  if (filhos) XFree(filhos);
  return achada;
}

// The program's toplevel holding the X focus; nullptr when the focus is
// outside the program.
Tk_Window toplevel_com_foco_x(Display* display) {
  Window foco = None;
  int volta = 0;
  XGetInputFocus(display, &foco, &volta);
  return toplevel_da_janela_x(display, foco);
}

// Runs a Tk command (its words as they stand, never parsed) inside
// whatever command is processing events, whose result survives; the window
// the command's result names, or nullptr for none and on an error.
template <std::size_t N>
Tk_Window janela_de(const char* const (&palavras)[N]) {
  Tcl_InterpState antes = Tcl_SaveInterpState(g_interp, TCL_OK);
  std::array<Tcl_Obj*, N> objv;
  for (std::size_t i = 0; i < N; ++i) Tcl_IncrRefCount(objv[i] = Tcl_NewStringObj(palavras[i], -1));
  Tk_Window w = nullptr;
  if (Tcl_EvalObjv(g_interp, static_cast<int>(N), objv.data(), TCL_EVAL_GLOBAL) == TCL_OK) {
    const char* nome = Tcl_GetStringResult(g_interp);
    if (nome[0] != '\0') w = Tk_NameToWindow(g_interp, nome, Tk_MainWindow(g_interp));
  }
  for (Tcl_Obj* o : objv) Tcl_DecrRefCount(o);
  Tcl_RestoreInterpState(g_interp, antes);
  return w;
}

// The toplevel holding Tk's focus; nullptr when Tk holds none.
Tk_Window toplevel_do_foco_tk() {
  return toplevel_de(janela_de({"focus"}));
}

// Gives Tk's focus to `top`, to the widget that last had it there.
void focar_no_tk(Tk_Window top) {
  if (const Tk_Window ultimo = janela_de({"focus", "-lastfor", Tk_PathName(top)}))
    janela_de({"focus", "-force", Tk_PathName(ultimo)});
}

// The X server's time now: an empty change of a property of our own
// window comes back with it.
Time tempo_do_servidor(Display* display) {
  static Atom atomo = None;
  if (g_relogio == None) {
    XSetWindowAttributes a{};
    a.override_redirect = True;
    a.event_mask = PropertyChangeMask;
    g_relogio = XCreateWindow(display, DefaultRootWindow(display), -10, -10, 1, 1, 0, 0,
                              InputOnly, CopyFromParent, CWOverrideRedirect | CWEventMask, &a);
    g_display_relogio = display;
    atomo = XInternAtom(display, "_VORELIAN_HORA", False);
  }
  XChangeProperty(display, g_relogio, atomo, XA_STRING, 8, PropModeAppend, nullptr, 0);
  XEvent e;
  XIfEvent(
      display, &e,
      [](Display*, XEvent* ev, XPointer) -> Bool {
        return ev->type == PropertyNotify && ev->xproperty.window == g_relogio;
      },
      nullptr);
  return e.xproperty.time;
}

bool tem_o_foco(Tk_Window top, Window alvo) {
  Window foco = None;
  int volta = 0;
  XGetInputFocus(Tk_Display(top), &foco, &volta);
  return foco == alvo || foco == Tk_WindowId(top);
}

// Gives `top` the X focus when it is on screen and lacks it, with the time
// of the event that caused it (`quando`), else the server's time now.
void dar_foco(Tk_Window top, std::optional<Time> quando = std::nullopt) {
  const Window alvo = moldura(top);
  if (alvo == None || tem_o_foco(top, alvo)) return;
  Display* display = Tk_Display(top);
  XWindowAttributes a;
  if (!XGetWindowAttributes(display, alvo, &a) || a.map_state != IsViewable) return;
  const Time tempo = quando ? *quando : tempo_do_servidor(display);
  // The window may go in the meantime: X's complaint then is no fault.
  Tk_ErrorHandler erros = Tk_CreateErrorHandler(display, -1, -1, -1, nullptr, nullptr);
  XSetInputFocus(display, alvo, RevertToParent, tempo);
  Tk_DeleteErrorHandler(erros);
}

// Whether the input grab shuts `w` out, as Tk has it: `w` is not the grab
// window or one of its descendants, toplevels included.
bool fora_do_grab(Tk_Window w) {
  const Tk_Window grab = janela_de({"grab", "current"});
  if (grab == nullptr) return false;
  for (Tk_Window p = w; p != nullptr; p = Tk_Parent(p))
    if (p == grab) return false;
  return true;
}

// The mapped toplevel other than `top` whose focus comes back when `top`
// closes: the input grab's, else `top`'s owner, else the root window.
Tk_Window janela_abaixo(Tk_Window top) {
  const Tk_Window grab = toplevel_de(janela_de({"grab", "current"}));
  const Tk_Window dona = Tk_Parent(top) ? toplevel_de(Tk_Parent(top)) : nullptr;
  for (Tk_Window w : {grab, dona, Tk_MainWindow(g_interp)})
    if (w != nullptr && w != top && Tk_IsMapped(w)) return w;
  return nullptr;
}

// `top` is being destroyed (Tk has dropped its focus in it already).
void devolver_foco(Tk_Window top) {
  // None while the main window itself is being destroyed.
  if (Tk_MainWindow(g_interp) == nullptr) return;
  const Tk_Window com_foco_x = toplevel_com_foco_x(Tk_Display(top));
  if (com_foco_x == nullptr) return;  // another program holds it
  Tk_Window foco_tk = toplevel_do_foco_tk();
  if (foco_tk == nullptr || foco_tk == top) {
    foco_tk = janela_abaixo(top);
    if (foco_tk == nullptr) return;
    focar_no_tk(foco_tk);
  }
  // Now, before the X server would hand the focus of the window it destroys
  // to the screen (and a window manager then to a window of its own).
  if (nosso_sem_moldura(foco_tk) || com_foco_x == top) dar_foco(foco_tk);
}

// An X focus event for the program's window `top`: whether Tk must not hear
// of it, being a move of the focus inside the program.
bool mudanca_interna(const XEvent* evento, Tk_Window top) {
  const Tk_Window com_foco_x = toplevel_com_foco_x(evento->xany.display);
  if (com_foco_x == nullptr) return false;  // the program has lost the focus
  if (evento->type == FocusOut) return true;
  // A report that came after the focus moved on to another window; or the
  // program moved the X focus into a borderless window while Tk's focus is
  // elsewhere, where Tk keeps it.
  if (com_foco_x != top) return true;
  const Tk_Window foco_tk = toplevel_do_foco_tk();
  return nosso_sem_moldura(top) && foco_tk != nullptr && foco_tk != top;
}

// A key the X server sent while the input grab is up: Tk hands keys to its
// focus, wherever the grab is, so a focus left in a window beneath (its
// window manager gave it the X focus, or the window on top took none) moves
// into the grab's window first, and the key press goes there. The release
// of a key pressed before goes nowhere: it moves no focus, which the window
// that has just taken the grab may be giving out itself. Whether Tk must not
// hear of the event.
bool manter_teclas_no_grab(bool pressionada) {
  const Tk_Window foco = janela_de({"focus"});
  const Tk_Window grab = janela_de({"grab", "current"});
  if (grab == nullptr || (foco != nullptr && !fora_do_grab(foco))) return false;
  if (!pressionada) return true;
  Tk_Window destino = janela_de({"focus", "-lastfor", Tk_PathName(grab)});
  if (destino == nullptr || fora_do_grab(destino)) destino = grab;
  janela_de({"focus", "-force", Tk_PathName(destino)});
  const Tk_Window top = toplevel_de(destino);
  if (nosso_sem_moldura(top)) dar_foco(top);
  return false;
}

int ao_evento(ClientData, XEvent* evento) {
  const int tipo = evento->type;
  if (tipo == KeyPress || tipo == KeyRelease)
    return manter_teclas_no_grab(tipo == KeyPress) ? 1 : 0;
  if (tipo != FocusIn && tipo != FocusOut && tipo != ButtonPress && tipo != DestroyNotify)
    return 0;
  Display* display = evento->xany.display;
  const Tk_Window w = Tk_IdToWindow(display, evento->xany.window);
  if (w == nullptr) return 0;
  // Tk's own focus events, made when its focus moves, come flagged as sent.
  if ((tipo == FocusIn || tipo == FocusOut) && !evento->xfocus.send_event) {
    const Tk_Window top = toplevel_da_janela_x(display, evento->xany.window);
    return top != nullptr && mudanca_interna(evento, top) ? 1 : 0;
  }
  const Tk_Window top = toplevel_de(w);
  if (!nosso_sem_moldura(top)) return 0;
  switch (tipo) {
    case FocusIn:
      // Checked now, as the event may come after the focus moved on.
      if (toplevel_do_foco_tk() == top) dar_foco(top);
      break;
    case ButtonPress:
      if (fora_do_grab(w)) break;
      dar_foco(top, evento->xbutton.time);
      if (toplevel_do_foco_tk() != top) focar_no_tk(top);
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
  if (g_relogio != None) XDestroyWindow(g_display_relogio, g_relogio);
  g_relogio = None;
  g_display_relogio = nullptr;
  g_interp = nullptr;
}

}  // namespace vorelian::tk
