// The X keyboard focus of borderless (override-redirect) windows.
//
// Tk never moves the X focus into a borderless window: it leaves the focus
// where it was and only redirects the key events that reach the program.
// No window manager gives such a window the focus either. Under a window
// manager the keyboard then reaches nothing of a borderless program, so the
// program moves the X focus itself, for every window alike, and keeps it on
// the borderless window where Tk's focus is:
// - when Tk's focus enters a widget of a borderless window;
// - when the user presses a mouse button in a borderless window that the
//   input grab does not shut out: the window takes the X focus with the
//   press's time and, as a window manager's click would give it, Tk's focus
//   (to the widget that last had it there);
// - when a borderless window is destroyed while the program holds the
//   focus: Tk then forgets its focus, and no focus event from the X server
//   will ever tell it again, since the X focus stays in the program. Tk's
//   focus goes to the window beneath, the input grab's (else the window's
//   owner, else the root window), and the X focus with it.
// - when a key comes while the input grab is up and Tk's focus is in a
//   window the grab shuts out (a window manager gave that window the X
//   focus, or the window holding the grab took none): Tk would hand the key
//   to that window, so the focus goes into the grab's window (to the widget
//   that last had it there) and the key press with it; a key's release
//   there goes nowhere.
// Moves of the X focus between the program's own windows are the program's
// business: Tk does not hear of them, so that its focus never leaves a
// window for a moment (an open popup closed on that) and a late report of
// one never takes Tk's focus back to where it was before.
// Focus changes carry the time of the event that caused them: the press's,
// or else the X server's time when the program changed its focus.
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
