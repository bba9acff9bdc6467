// An X server of its own for a test (a fresh Xvfb), optionally with a window
// manager, read and driven the way a user meets the program: its windows as
// the server stacks them, its pixels, and real pointer and key input (XTest).
// Stacking, grabs, focus and drawing faults show only there. DISPLAY points
// at the server from construction on, so a Tk interpreter made afterwards in
// the test's own process opens its windows there too.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct _XDisplay;

namespace vorelian::teste {

// A rectangle on the screen, in pixels.
struct Retangulo {
  int x = 0, y = 0, largura = 0, altura = 0;
  int direita() const { return x + largura; }
  int baixo() const { return y + altura; }
};

struct Rgb8 {
  int r = 0, g = 0, b = 0;
};

// Polls `condicao` until it holds or `limite` passes; whether it held.
bool esperar_ate(const std::function<bool()>& condicao, std::chrono::milliseconds limite);

class ServidorX {
 public:
  // Starts Xvfb at `largura`x`altura` and, when `gerenciador` is not empty,
  // that window manager on it. Throws when either cannot start.
  ServidorX(int largura, int altura, std::string gerenciador = {});
  virtual ~ServidorX();
  ServidorX(const ServidorX&) = delete;
  ServidorX& operator=(const ServidorX&) = delete;

  // The first viewable window whose title (_NET_WM_NAME) is `titulo`, as it
  // stands on the screen; waits up to `limite`.
  std::optional<Retangulo> esperar_janela(const std::string& titulo,
                                          std::chrono::milliseconds limite);
  // Viewable top-level windows of the Tk classes "Toplevel" (the program's
  // dialogs, popups and splash) and "Dialog" (the toolkit's message boxes) as
  // they stand on the screen, frames of a window manager looked through.
  std::vector<Retangulo> dialogos();
  int dialogos_visiveis() { return static_cast<int>(dialogos().size()); }

  // A top-level window as the X server stacks it: the outermost window on
  // the root (a window manager's frame), with the title (_NET_WM_NAME) and
  // class of the program window it holds.
  struct JanelaPilha {
    unsigned long id = 0;
    std::string titulo, classe;
  };
  // The viewable top-level windows that hold a window with a class, bottom
  // to top.
  std::vector<JanelaPilha> pilha();
  // What the X server has reported of the top-level windows since it
  // started, oldest first, by the windows' ids in `pilha`: one left the
  // screen, or was restacked, moved or resized.
  enum class Mudanca { saiu, configurada };
  struct MudancaPilha {
    unsigned long id = 0;
    Mudanca tipo = Mudanca::saiu;
  };
  const std::vector<MudancaPilha>& mudancas();

  // The smallest rectangle inside `area` holding every screen pixel of
  // colour `cor`, and how many there are; nothing when none.
  std::optional<Retangulo> procurar_cor(const Retangulo& area, Rgb8 cor, int* quantos = nullptr);
  // How many screen pixels inside `area` `aceita` takes: smoothed text has
  // no pixel of its exact colour, only its hue.
  int contar(const Retangulo& area, const std::function<bool(Rgb8)>& aceita);

  // The solid patches of colour `cor` inside `area` as a user sees buttons
  // and panels: 4-connected runs of pixels whose channels are each within
  // `tolerancia` of it, holding at least `minimo` pixels and covering at
  // least half of their bounding box (a button's text and rounded corners
  // are holes; a thin border ring is not a patch). Top to bottom, then left
  // to right.
  std::vector<Retangulo> manchas(const Retangulo& area, Rgb8 cor, int minimo = 200,
                                 int tolerancia = 0);

  // The whole screen.
  Retangulo tela();

  // Real pointer input: moves to (x, y), and clicks the left button there.
  void mover(int x, int y);
  void clicar(int x, int y);
  void clicar(const Retangulo& r) { clicar(r.x + r.largura / 2, r.y + r.altura / 2); }
  // Two clicks there, as quick as a user's double click.
  void clicar_duas_vezes(int x, int y);
  // Presses the left button where the pointer is and holds it down, or
  // releases it.
  void segurar_botao(bool apertado);
  // Turns the mouse wheel over (x, y) by `passos` notches, down when positive.
  void rolar(int x, int y, int passos);

  // Real key input to whatever holds the keyboard focus. `digitar` types
  // UTF-8 text a character at a time, with Shift where the keymap needs it.
  // A character the keymap lacks is bound to a spare key code, as an input
  // method would: the accented Latin letters when the server starts; any
  // other when first typed, which a client may read before it has seen the
  // new binding. `tecla` presses one key by its keysym name ("Return",
  // "BackSpace", "Tab", "Escape"), with Control held for a name after
  // "Control+" ("Control+slash").
  void digitar(std::string_view texto);
  void tecla(const std::string& nome);

  // The window holding the X keyboard focus (None, PointerRoot or a window).
  unsigned long foco();

  // Whether the window manager it was started with still runs; true for a
  // bare server. A test "under openbox" whose openbox died would run bare.
  bool gerenciador_ativo();

  // The server's display name (":3"); DISPLAY names it from construction on.
  const std::string& nome() const { return nome_; }

  // Saves the screen as a PNG under the artefacts folder.
  void fotografar(const std::string& nome);

 private:
  _XDisplay* display_ = nullptr;
  std::string nome_;
  void preparar(int largura, int altura, const std::string& gerenciador);
  // Stops whatever of the window manager and the server was started.
  void encerrar_servidor();
  // The screen's pixels inside `area`, row by row; empty when unreadable.
  std::vector<Rgb8> capturar(const Retangulo& area);
  // A key press and release of `keysym`.
  void pressionar(unsigned long keysym);
  // The spare key code bound to `keysym`, binding one the first time.
  int codigo_extra(unsigned long keysym);

  pid_t servidor_ = -1, gerenciador_ = -1;  // -1: none
  bool gerenciador_perdido_ = false;         // the window manager started has died
  // Spare key codes bound so far, by keysym; never unbound, so a client
  // never reads a key code while its binding changes.
  std::map<unsigned long, int> codigos_extras_;
  std::vector<MudancaPilha> mudancas_;  // read from the X server so far
};

// Starts a process (found on PATH) with `argumentos`, its standard output
// and standard error into the file descriptors `saida` and `erros` when they
// are not negative; its id. Throws when it cannot start.
pid_t iniciar_processo(const std::vector<std::string>& argumentos, int saida = -1,
                       int erros = -1);
// Kills the process `pid` and reaps it; sets it to -1. Nothing when -1.
void encerrar_processo(pid_t& pid);

}  // namespace vorelian::teste
