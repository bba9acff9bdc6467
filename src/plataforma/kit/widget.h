// The base of every kit widget: its place in the widget tree, its colours,
// geometry management, event bindings and lifetime.
//
// A kit widget is an outer Tk window (a frame, a toplevel or the root) plus
// whatever it draws inside. Tk owns the windows: destroying a window destroys
// its children. The C++ objects follow one of two ownerships:
//  - made with kit::criar<T>(...): the tree owns the object, which is freed
//    after the event handler that destroyed its window has returned, so a
//    handler may destroy its own screen. Callers keep plain pointers to such
//    widgets only while the widget's ancestor they belong to lives, and give
//    closures vida() instead of `this`;
//  - a member or local object: its owner frees it; the destructor destroys the
//    window if it still exists.
// Every method is a no-op (or returns a neutral value) once the window is gone.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "plataforma/kit/glifos.h"
#include "plataforma/kit/tema.h"
#include "plataforma/tk/comandos.h"
#include "plataforma/tk/timers.h"
#include "plataforma/tk/widget.h"

namespace vorelian::kit {

// A padding: the same on both sides, or (before, after).
struct Margem {
  int antes = 0, depois = 0;
  Margem() = default;
  Margem(int v) : antes(v), depois(v) {}
  Margem(int a, int d) : antes(a), depois(d) {}
};

class Widget;

// Hands `objeto` to the widget tree (see kit::criar).
void adotar_na_arvore(std::shared_ptr<Widget> objeto);

struct OpcoesPack {
  std::string lado = "top";        // top, bottom, left, right
  std::string preencher = "none";  // none, x, y, both
  bool expandir = false;
  Margem padx{}, pady{};
  int ipadx = 0, ipady = 0;
  std::string ancora{};            // empty: Tk's default (center)
  const Widget* antes = nullptr;   // pack before this sibling
  const Widget* depois = nullptr;  // pack after this sibling
};

struct OpcoesPlace {
  std::optional<int> x{}, y{};  // pixels, not scaled
  std::optional<double> relx{}, rely{};
  std::optional<int> largura{}, altura{};  // sizes: scaled
  std::optional<double> rellargura{}, relaltura{};
  std::string ancora{};  // empty: nw
};

struct OpcoesGrid {
  int linha = 0, coluna = 0;
  int linhas = 1, colunas = 1;  // spans
  std::string grudar{};         // Tk's -sticky ("nsew"); empty: centred
  Margem padx{}, pady{};
};

// One binding made by Widget::bind, on each window the widget shows.
struct IdLigacao {
  std::string sequencia;
  std::vector<std::pair<tk::Widget, std::string>> partes;
};

class Widget {
 public:
  virtual ~Widget();
  Widget(const Widget&) = delete;
  Widget& operator=(const Widget&) = delete;

  // The outer Tk window, the one that is packed, placed or gridded.
  const tk::Widget& tk() const { return externo_; }
  const std::string& caminho() const { return externo_.caminho(); }
  bool existe() const { return externo_.exists(); }
  // Token for timers and closures; dies with the window.
  tk::Vida vida() const { return externo_.vida(); }
  // The kit widget this one was made in; nullptr for a window.
  Widget* pai() const { return pai_; }

  void pack(const OpcoesPack& opcoes = {});
  void place(const OpcoesPlace& opcoes);
  void grid(const OpcoesGrid& opcoes);
  void pack_forget();
  void place_forget();
  void grid_forget();
  // Whether packed/gridded children decide this widget's size (Tk's default).
  void pack_propagate(bool propagar);
  void grid_propagate(bool propagar);
  void grid_columnconfigure(int coluna, int peso);
  void grid_rowconfigure(int linha, int peso);
  // Whether the widget is managed by a geometry manager (shown in its parent).
  bool gerenciado() const;
  void lift();
  void lower();
  void destroy();

  // Current size and position on screen, in pixels (1 before the first layout).
  int largura_atual() const;
  int altura_atual() const;
  int x_raiz() const;
  int y_raiz() const;
  int largura_requerida() const;
  int altura_requerida() const;

  // Binds `sequencia` on every window the widget shows, so that the event is
  // seen wherever it lands on the widget; <Configure>, <Destroy>, <Map> and
  // <Unmap> bind on the outer window only. The callback may return
  // tk::Fluxo::interromper to stop the event ("break").
  template <class F>
  IdLigacao bind(std::string_view sequencia, F fn,
                 tk::ModoLigacao modo = tk::ModoLigacao::acrescentar) {
    IdLigacao id{std::string(sequencia), {}};
    for (const tk::Widget& alvo : alvos_ligacao(sequencia)) {
      id.partes.emplace_back(alvo, tk::bind(alvo, sequencia, fn, externo_.vida(), modo));
    }
    return id;
  }
  void unbind(const IdLigacao& id);

  tk::IdTimer after(int ms, std::function<void()> fn) {
    return tk::after(vida(), ms, std::move(fn));
  }

  // Keyboard focus to the widget's main window.
  virtual void focar();
  void configurar_cursor(const std::string& cursor);

  // Where children's windows are made, and the colour they stand on when
  // their own colour is "transparent".
  virtual const tk::Widget& destino_filhos() const { return externo_; }
  virtual std::string cor_para_filhos() const { return fundo(); }

 protected:
  // Registers the widget under `pai` (nullptr for a window). The subclass
  // then makes its outer window with criar_externo() or adotar_externo().
  explicit Widget(Widget* pai);

  // Makes the outer window: a Tk frame under the parent's destino_filhos().
  void criar_externo(int largura, int altura);
  // For windows: takes `janela` (the root or a toplevel) as the outer window.
  void adotar_externo(tk::Widget janela);

  // The colour behind the widget: what its parent offers its children.
  std::string fundo() const;
  // `cor` with "transparent" resolved against fundo().
  std::string resolver(const std::string& cor) const;

  // The parent's colour changed: subclasses redraw what uses fundo().
  virtual void ao_mudar_fundo() {}
  // Tells the children that cor_para_filhos() changed.
  void avisar_filhos();

  // Windows on which bind() binds ordinary events; by default the outer one.
  virtual std::vector<tk::Widget> janelas_eventos() const { return {externo_}; }

  // Owner for the kit's internal commands and bindings of this widget.
  const tk::Sentinela& dono_interno() const { return sentinela_; }

 private:
  std::vector<tk::Widget> alvos_ligacao(std::string_view sequencia) const;
  friend void adotar_na_arvore(std::shared_ptr<Widget> objeto);
  void ao_destruir_janela();

  tk::Sentinela sentinela_;  // owns the kit's own bindings; lives with the object
  Widget* pai_ = nullptr;
  std::vector<Widget*> filhos_;  // live children, in creation order
  tk::Widget externo_;
};

// Makes a tree-owned widget (see above) and returns it. Throws what the
// constructor throws; nothing is left behind then.
template <class T, class... A>
T& criar(A&&... argumentos) {
  auto objeto = std::make_shared<T>(std::forward<A>(argumentos)...);
  T& ref = *objeto;
  adotar_na_arvore(std::move(objeto));
  return ref;
}

// The colour `cor` as 8-bit RGB, as Tk understands it ("gray10", "#2B5EA7").
Rgb rgb_de(const std::string& cor);

}  // namespace vorelian::kit
