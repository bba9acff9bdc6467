// Window manager and winfo operations; see janela.h.
#include "plataforma/tk/janela.h"

#include <tk.h>

#include <algorithm>
#include <map>
#include <memory>
#include <utility>

#include "plataforma/tk/comandos.h"
#include "plataforma/tk/foto.h"

namespace vorelian::tk {
namespace {

void atributo(const Widget& janela, const char* nome, const Obj& valor) {
  chamar("wm", "attributes", janela, nome, valor);
}

// For the winfo subcommands that answer with one whole number.
int inteiro(const char* sub, const Widget& w) {
  return static_cast<int>(chamar("winfo", sub, w).inteiro());
}

// The windows whose grab waits for them to map, each with its liveness
// token (a window of the same name made later is another one).
std::map<std::string, Vida>& grabs_a_espera() {
  // Allocated once and kept until the process ends, so no static destructor runs on the liveness
  // tokens.
  static auto* g = new std::map<std::string, Vida>;
  return *g;
}

// Takes the grab on `janela`; when that fails because the window is not
// viewable yet (a local grab taken while a mouse button is down becomes a
// global one for the while, which needs it), again once it maps. A window
// asked again before it maps keeps the one wait.
void tentar_grab(const Widget& janela) {
  // The window may have been destroyed between the request and a later try.
  if (!janela.exists()) return;
  try {
    chamar("grab", "set", janela);
  } catch (const ErroTcl&) {
    // A viewable window has nothing left to wait for, so the refusal is a real one and goes to the
    // caller.
    if (winfo_viewable(janela)) throw;
    auto& a_espera = grabs_a_espera();
    // Entries of destroyed windows go first; otherwise a new window that reuses the path would
    // look as if it were already waiting and would never get its binding.
    std::erase_if(a_espera, [](const auto& par) { return !par.second.viva(); });
    if (!a_espera.try_emplace(janela.caminho(), janela.vida()).second) return;
    // The handler needs the script that bind returns in order to remove itself, but it is built
    // before bind returns. The shared string is filled in afterwards and read when the window
    // maps.
    auto ligacao = std::make_shared<std::string>();
    *ligacao = bind(janela, "<Map>", [janela, ligacao](const Evento& e) {
      if (e.widget != janela.caminho()) return;  // a toplevel also sees its children's
      // Binding and entry are both removed before the new try, so that if the window is again not
      // viewable, tentar_grab can register a fresh wait.
      unbind(janela, "<Map>", *ligacao);
      grabs_a_espera().erase(janela.caminho());
      tentar_grab(janela);
    });
  }
}

// Every top-level window under `w` (which may sit inside any widget).
void visitar_janelas(const Widget& w, const std::function<void(const Widget&)>& visitar) {
  // A widget is a top-level window when `winfo toplevel` answers with its own path. The search
  // goes down into ordinary widgets too: with a frame .f holding a window .f.d, .f is passed over
  // and .f.d is visited. `w` itself is not.
  for (const Obj& nome : chamar("winfo", "children", w).itens()) {
    const Widget filho(nome.texto());
    if (chamar("winfo", "toplevel", filho).texto() == filho.caminho()) visitar(filho);
    visitar_janelas(filho, visitar);
  }
}

}  // namespace

std::string wm_geometry(const Widget& janela) {
  return chamar("wm", "geometry", janela).texto();
}
void wm_geometry(const Widget& janela, std::string_view geometria) {
  chamar("wm", "geometry", janela, geometria);
}
void wm_title(const Widget& janela, std::string_view titulo) {
  chamar("wm", "title", janela, titulo);
}
void wm_resizable(const Widget& janela, bool largura, bool altura) {
  chamar("wm", "resizable", janela, largura, altura);
}
bool wm_resizable(const Widget& janela) {
  // Tk answers with two booleans, width then height; "0 1" gives true.
  for (const Obj& sentido : chamar("wm", "resizable", janela).itens())
    if (sentido.booleano()) return true;
  return false;
}
void wm_minsize(const Widget& janela, int largura, int altura) {
  chamar("wm", "minsize", janela, largura, altura);
}
void wm_topmost(const Widget& janela, bool ligado) {
  atributo(janela, "-topmost", ligado);
}
bool wm_topmost(const Widget& janela) {
  return chamar("wm", "attributes", janela, "-topmost").booleano();
}
void wm_alpha(const Widget& janela, double alfa) {
  atributo(janela, "-alpha", alfa);
}
void wm_fullscreen(const Widget& janela, bool ligado) {
  atributo(janela, "-fullscreen", ligado);
}
void wm_zoomed(const Widget& janela, bool ligado) {
  atributo(janela, "-zoomed", ligado);
}
void wm_overrideredirect(const Widget& janela, bool sem_moldura) {
  chamar("wm", "overrideredirect", janela, sem_moldura);
}
bool wm_overrideredirect(const Widget& janela) {
  return chamar("wm", "overrideredirect", janela).booleano();
}
void wm_transient(const Widget& janela, const Widget& dona) {
  chamar("wm", "transient", janela, dona);
}
void wm_withdraw(const Widget& janela) {
  chamar("wm", "withdraw", janela);
}
// Asks the X server for the window's ancestors, as Tk does not tell whether a window manager has
// put its frame around the wrapper. With the chain window, wrapper, root it is free; with window,
// wrapper, frame, root it is still held.
bool wm_solta(const Widget& janela) {
  Tcl_Interp* interp = interp_da_interface();
  const Tk_Window w = Tk_NameToWindow(interp, janela.caminho().c_str(), Tk_MainWindow(interp));
  if (w == nullptr) {
    // Tk_NameToWindow leaves an error message in the interpreter when the path is unknown; a
    // missing window is an answer here, not an error.
    Tcl_ResetResult(interp);
    return true;
  }
  // Tk creates the X window late, so one without an id has not reached the server.
  if (Tk_WindowId(w) == None) return true;
  // The window, Tk's wrapper around it, and what holds the wrapper.
  const auto pai = [&](Window filho) {
    // Returns the root and the parent of `filho`. Both stay None when the query fails, so a
    // failure on the first step compares equal below and counts as free. Xlib allocates the list
    // of children, which is not needed and is freed.
    Window raiz = None, p = None, *filhos = nullptr;
    unsigned int n = 0;
    if (!XQueryTree(Tk_Display(w), filho, &raiz, &p, &filhos, &n)) return std::pair{raiz, raiz};
    if (filhos) XFree(filhos);
    return std::pair{raiz, p};
  };
  const auto [raiz, moldura] = pai(Tk_WindowId(w));
  if (moldura == raiz) return true;  // never mapped: no wrapper yet
  return pai(moldura).second == raiz;
}
void wm_deiconify(const Widget& janela) {
  chamar("wm", "deiconify", janela);
}
void wm_protocol(const Widget& janela, std::string_view protocolo, std::function<void()> fn) {
  // The command made for `fn` belongs to `janela` and is released with it.
  chamar("wm", "protocol", janela, protocolo, comando(janela, std::move(fn)));
}
void wm_iconphoto_default(const Foto& foto) {
  // The root gets its icon from this call, since visitar_janelas starts at its children.
  chamar("wm", "iconphoto", raiz(), "-default", foto);
  visitar_janelas(raiz(),
                  [&foto](const Widget& janela) { chamar("wm", "iconphoto", janela, foto); });
}

int winfo_screenwidth(const Widget& w) {
  return inteiro("screenwidth", w);
}
int winfo_screenheight(const Widget& w) {
  return inteiro("screenheight", w);
}
int winfo_width(const Widget& w) {
  return inteiro("width", w);
}
int winfo_height(const Widget& w) {
  return inteiro("height", w);
}
bool winfo_viewable(const Widget& w) {
  return chamar("winfo", "viewable", w).booleano();
}
double tk_scaling(const Widget& w) {
  return chamar("tk", "scaling", "-displayof", w).real();
}

std::string posicao_centrada(const Widget& janela, const GeometriaTk& area, int largura,
                             int altura) {
  // A window of 400 x 300 over an area of 800 x 600 at +100+50 gives x = 100 + 200 and y = 50 +
  // 150, so "+300+200". One wider than the screen would make the upper limit negative, which
  // std::clamp does not allow; max keeps it at 0 and the left edge stays visible.
  const int x = std::clamp(area.x + (area.largura - largura) / 2, 0,
                           std::max(0, winfo_screenwidth(janela) - largura));
  const int y = std::clamp(area.y + (area.altura - altura) / 2, 0,
                           std::max(0, winfo_screenheight(janela) - altura));
  return "+" + std::to_string(x) + "+" + std::to_string(y);
}
std::string posicao_sobre(const Widget& dona, int largura, int altura) {
  // A window not yet shown has no useful size or place, so the screen takes its role: 400 x 300 on
  // 1920 x 1080 gives "+760+390".
  const GeometriaTk area =
      winfo_viewable(dona) ? GeometriaTk{winfo_width(dona), winfo_height(dona),
                                         inteiro("rootx", dona), inteiro("rooty", dona)}
                           : GeometriaTk{winfo_screenwidth(dona), winfo_screenheight(dona), 0, 0};
  return posicao_centrada(dona, area, largura, altura);
}

void lift(const Widget& janela) {
  chamar("raise", janela);
}
void focus_force(const Widget& w) {
  chamar("focus", "-force", w);
}

void grab_set(const Widget& janela) {
  tentar_grab(janela);
}
void grab_release(const Widget& janela) {
  chamar("grab", "release", janela);
}
std::string grab_current() {
  return chamar("grab", "current").texto();
}

}  // namespace vorelian::tk
