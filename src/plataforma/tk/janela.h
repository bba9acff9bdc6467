// Window manager and winfo operations on top-level windows, named after the
// Tk commands they issue.
//
// On X11 "maximised" is the -zoomed attribute (there is no zoomed state), and
// a grab taken while a mouse button is down fails until the window is
// viewable, so grab_set waits for it.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "plataforma/tk/widget.h"

namespace vorelian::tk {

class Foto;

std::string wm_geometry(const Widget& janela);
void wm_geometry(const Widget& janela, std::string_view geometria);  // "WxH+X+Y"
void wm_title(const Widget& janela, std::string_view titulo);
void wm_resizable(const Widget& janela, bool largura, bool altura);
bool wm_resizable(const Widget& janela);  // in either direction
void wm_minsize(const Widget& janela, int largura, int altura);
void wm_topmost(const Widget& janela, bool ligado);
bool wm_topmost(const Widget& janela);
void wm_alpha(const Widget& janela, double alfa);  // 0.0 transparent .. 1.0 opaque
void wm_fullscreen(const Widget& janela, bool ligado);
void wm_zoomed(const Widget& janela, bool ligado);
void wm_overrideredirect(const Widget& janela, bool sem_moldura);
bool wm_overrideredirect(const Widget& janela);
void wm_transient(const Widget& janela, const Widget& dona);
void wm_withdraw(const Widget& janela);
// Whether no window manager holds the top-level window `janela` any more:
// one lets go of a window withdrawn from it only once it has read the
// withdrawal, and a window mapped while still held can end up unmapped.
// True for a window never mapped and on a server without a window manager.
bool wm_solta(const Widget& janela);
void wm_deiconify(const Widget& janela);
// Runs `fn` on the window manager's `protocolo` ("WM_DELETE_WINDOW") in
// place of the default; owned by the window.
void wm_protocol(const Widget& janela, std::string_view protocolo, std::function<void()> fn);
// Makes `foto` the icon of every top-level window: the root's default for
// windows opened later, and each one open now (Tk's default reaches only the
// root and windows created afterwards).
void wm_iconphoto_default(const Foto& foto);

int winfo_screenwidth(const Widget& w);
int winfo_screenheight(const Widget& w);
int winfo_width(const Widget& w);
int winfo_height(const Widget& w);
bool winfo_viewable(const Widget& w);
double tk_scaling(const Widget& w);  // pixels per point

// A window's size and place on the screen, in pixels, as Tk's geometry text
// has them.
struct GeometriaTk {
  int largura = 0, altura = 0, x = 0, y = 0;
};
// The "+X+Y" that centres a window of `largura` x `altura` over `area`, kept
// on the screen of `janela`.
std::string posicao_centrada(const Widget& janela, const GeometriaTk& area, int largura,
                             int altura);
// The "+X+Y" that centres a window of `largura` x `altura` over the top-level
// window `dona` (over the screen when `dona` is not viewable), kept on the
// screen.
std::string posicao_sobre(const Widget& dona, int largura, int altura);

void lift(const Widget& janela);
void focus_force(const Widget& w);
// Takes the local input grab for the top-level `janela`: at once, or when it
// cannot be taken yet as the window is not viewable, as soon as the window
// maps, however long that takes; nothing when the window goes away first.
// Throws ErroTcl when Tk refuses the grab of a viewable window.
void grab_set(const Widget& janela);
void grab_release(const Widget& janela);
// The window holding the grab of this application; empty when none.
std::string grab_current();

}  // namespace vorelian::tk
