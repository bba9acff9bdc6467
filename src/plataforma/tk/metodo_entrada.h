// The X input method (dead keys, compose, IME) used only for keyboard
// events.
//
// Tk gives every window that receives any event while input methods are on
// an input context of its own, and Xlib then runs every X event past the
// filter of every context and searches that list again whenever a window is
// destroyed. A form of thousands of windows spends most of its time there.
// Only the focus window needs a context, so input methods are switched on
// for key and focus events and off for all the others: text is still
// composed as before, and the list of contexts stays as short as the list
// of windows that ever had the keyboard focus.
#pragma once

struct Tcl_Interp;

namespace vorelian::tk {

// Installs the switch for the interpreter's display; until
// desligar_metodo_entrada, before the interpreter is deleted.
void ligar_metodo_entrada_so_no_teclado(Tcl_Interp* interp);
void desligar_metodo_entrada();

// Whether input methods are on now (`tk useinputmethods`).
bool metodo_entrada_ligado();

}  // namespace vorelian::tk
