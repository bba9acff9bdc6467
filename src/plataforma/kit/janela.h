// The kit's windows: the root window, dialog windows and borderless popups.
//
// A window is the parent of the widgets shown in it and gives them its
// background colour. Window sizes are scaled by the kit's factor; positions
// on the screen are not.
//
// Dialogs stand above the window they belong to whenever they are on
// screen. The root window may be borderless (override-redirect), and a
// window manager cannot stack a window it manages above one it does not
// manage; so a dialog of a borderless window is borderless too, is raised
// whenever it is mapped, and is raised again when its owner is. The dialog
// holding the input grab is raised last, so it is the one on top; when a
// dialog closes and leaves no grab, the newest modal dialog still open
// takes the grab, the top and the keyboard focus back. A dialog also grows
// to what its content asks for when its given size is smaller (never beyond
// the screen), keeping its centre, as it maps; one the user cannot resize
// does so whenever its content grows later too. A dialog given no position
// is centred over its owner when it first maps, kept on the screen. Every dialog draws its own thin frame: no window
// manager frames a borderless one, and its background is the screen's.
//
// A dialog opens with the keys: on the widget it names for them, else in
// its first entry, else on its default button, else on the dialog itself. Return presses its default button and
// Escape its cancel button, wherever the focus is in it, unless the widget
// with the focus takes that key itself (a button, an entry that confirms).
// While a dialog holds the input grab no key reaches a window beneath it
// (the focus rules of the toolkit layer); once it closes, the window beneath
// gets the focus back.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "plataforma/kit/widget.h"
#include "plataforma/tk/janela.h"

namespace vorelian::kit {

class Botao;
struct TrocaMoldura;

class JanelaBase : public Widget {
 public:
  // "" gives a dialog the root window's title (a dialog has it at first).
  void titulo(const std::string& texto);
  // Size in kit pixels (scaled) and, when given, the position on the screen.
  void geometria(int largura, int altura, std::optional<int> x = {}, std::optional<int> y = {});
  // Tk's geometry text as it stands ("1920x1080+0+0").
  std::string geometria() const;
  void redimensionavel(bool largura, bool altura);
  bool redimensionavel() const;  // in either direction
  // The smallest size the user may give the window, in kit pixels (scaled).
  void tamanho_minimo(int largura, int altura);
  void sempre_no_topo(bool ligado);
  bool sempre_no_topo() const;
  void alfa(double valor);
  // Without frame and title bar (Tk's overrideredirect).
  void sem_moldura(bool ligado);
  bool sem_moldura() const;
  // Maximised with its frame (the X11 form of a zoomed window).
  void maximizar();
  void transitoria_de(const JanelaBase& dona);
  // Runs `fn` on the window-manager protocol `nome` ("WM_DELETE_WINDOW").
  void protocolo(const std::string& nome, std::function<void()> fn);
  void ocultar();
  void mostrar();
  // Raises the window, then the dialogs that stand above it.
  void levantar();
  // Forces the keyboard focus into the window, to the widget that last had
  // it there (the window itself at first).
  void forcar_foco();
  // Takes the program's input grab for this window; when the window is not
  // yet viewable the runtime keeps trying until it is.
  void capturar();
  void soltar();

  void cor_fundo(const std::string& cor);
  const std::string& cor_fundo() const { return fundo_; }
  std::string cor_para_filhos() const override { return fundo_; }

  int largura_tela() const;
  int altura_tela() const;

 protected:
  JanelaBase(Widget* pai, tk::Widget janela, std::string fundo);

 private:
  std::string fundo_;
};

// The root window "." (one per interpreter). Destroying it ends the loop.
class Janela : public JanelaBase {
 public:
  Janela();

  // Makes the window and every dialog open over it borderless or framed, so
  // that the dialogs stay above it. A window takes the change only while it
  // is unmapped, and a window manager lets go of a withdrawn window a
  // moment later: each window on screen is hidden, and once none is held
  // any more `mostrar` shows the root window again in its new form; the
  // dialogs follow, the one holding the input grab on top, with the
  // keyboard focus. Without a window manager all of it happens at once.
  void mudar_moldura(bool sem, std::function<void()> mostrar);

 private:
  // Polls every 10 ms, `restantes` times at most, until no window manager
  // holds the hidden windows of `troca`, then shows them in their new form.
  void esperar_moldura(std::shared_ptr<TrocaMoldura> troca, int restantes);

  tk::IdTimer espera_moldura_{};  // pending while the windows are held
};

struct OpcoesDialogo {
  std::string fundo{};  // empty: the theme's dialog background
};

// A dialog window (Tk toplevel) owned by `dona`.
class JanelaDialogo : public JanelaBase {
 public:
  explicit JanelaDialogo(JanelaBase& dona, const OpcoesDialogo& opcoes = {});
  // Hands the grab and the top back to the dialog beneath, once Tk is idle.
  ~JanelaDialogo() override;

  // The buttons Return and Escape press (see above); a button of the dialog.
  void botao_padrao(Botao& botao);
  void botao_cancelar(Botao& botao);
  // The widget of the dialog that takes the keys as it opens, ahead of its
  // entries and its default button (a viewer's page keys).
  void foco_ao_abrir(Widget& widget);

 private:
  struct Papel {
    Botao* botao = nullptr;  // valid while `vida` lives
    tk::Vida vida{};
    bool vivo() const { return botao != nullptr && vida.viva(); }
  };
  // Return or Escape (`sequencia`) reached the dialog from `alvo`: presses
  // `papel`'s button unless `alvo` takes the key itself.
  tk::Fluxo teclar(const Papel& papel, const std::string& alvo, const char* sequencia);

  // Fits the dialog to its content at the next idle moment, once; from then
  // on Tk sizes one the user cannot resize to its content.
  void ajustar_depois();
  // A dialog that Tk has sized to its content again keeps its centre.
  void manter_centro();
  // The dialog's own frame, in the theme's colour.
  void desenhar_moldura();
  // The dialog takes the keys as it opens (see above), unless the focus is
  // on one of its widgets already: its first entry in Tab order, else its
  // default button, else the dialog itself.
  void focar_ao_abrir();

  Papel padrao_{}, cancelar_{};
  Widget* inicial_ = nullptr;  // valid while vida_inicial_ lives
  tk::Vida vida_inicial_{};

  tk::IdTimer ajuste_{}, centro_{};  // the pending fit and centring; empty when none
  bool mapeada_ = false;             // it has been on the screen once
  std::vector<tk::Widget> moldura_;  // its four edges
  tk::GeometriaTk visto_{};          // the geometry last seen; zero before the first
};

// The dialog that `w` is in (`w` itself, when it is one); nullptr for none.
JanelaDialogo* dialogo_de(Widget& w);

// Called at the end of every dialog window's construction, for the whole
// process (start-up uses it to give every dialog the program icon). Empty
// function: none.
void definir_gancho_dialogo(std::function<void(JanelaDialogo&)> gancho);

// A borderless, topmost window that closes itself when the keyboard focus
// leaves it and its children (menus, pickers).
class JanelaPopup : public JanelaBase {
 public:
  explicit JanelaPopup(JanelaBase& dona, const OpcoesDialogo& opcoes = {});

 private:
  // `janela` is this popup or one of its children.
  bool contem(const std::string& janela) const;
};

}  // namespace vorelian::kit
