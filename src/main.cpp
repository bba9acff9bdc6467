// Entry point: opens the dark root window and runs the toolkit's event loop.
#include <tcl.h>
#include <tk.h>

#include <cstdio>
#include <cstdlib>

int main(int, char** argv) {
  if (std::getenv("DISPLAY") == nullptr) {
    std::fputs("Vorelian needs a graphical display (DISPLAY is not set).\n", stderr);
    return 1;
  }
  Tcl_FindExecutable(argv[0]);
  Tcl_Interp* interp = Tcl_CreateInterp();
  if (Tcl_Init(interp) != TCL_OK || Tk_Init(interp) != TCL_OK) {
    std::fprintf(stderr, "Vorelian could not start the toolkit: %s\n", Tcl_GetStringResult(interp));
    return 1;
  }
  Tcl_Eval(interp, "wm title . Vorelian; . configure -background gray10; wm geometry . 1280x720");
  Tk_MainLoop();
  return 0;
}
