// The X keyboard focus of borderless (override-redirect) windows.
//
// Tk never moves the X focus into a borderless window: it leaves the focus
// where it was and only redirects the key events that reach the program.
// No window manager gives such a window the focus either. Under a window
// manager the keyboard then reaches nothing of a borderless program, so the
// program moves the X focus itself, for every window alike:
// - when Tk's focus enters a widget of a borderless window (Tk moves its
//   focus only while it holds the X focus, or when forced);
// - when the user presses a mouse button in a borderless window that the
//   input grab does not shut out (unless Tk's focus is in it already and
//   the X focus in the program: Tk routes the keys there itself);
// - before a borderless window that holds the X focus is destroyed, to the
//   window Tk's focus went back to (else the grab's, else the root window):
//   the X server would hand the focus to the screen, and a window manager
//   then to a window of its own.
// Menus and drop-down lists are left to Tk, which keeps them working
// without the X focus.
#pragma once

struct Tcl_Interp;

namespace vorelian::tk {

// Installs the rules above for the interpreter's display; until
// desligar_foco_sem_moldura, before the interpreter is deleted.
void ligar_foco_sem_moldura(Tcl_Interp* interp);
void desligar_foco_sem_moldura();

}  // namespace vorelian::tk
