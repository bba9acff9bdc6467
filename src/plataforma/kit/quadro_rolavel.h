// Scrollable frames: an inner frame for children, inside a canvas that
// scrolls vertically, with the kit's scrollbar beside it, and on request
// sideways too, with a second bar below.
//
// Children made in a QuadroRolavel go into its inner frame, which is as wide
// as the canvas and as tall as its content. A frame that scrolls sideways
// gives the inner frame its content's own width instead: wider content
// scrolls, narrower content sits centred. The canvas scrolls one pixel per
// "units" step. Every live scrollable frame sees every mouse-wheel event of
// the application (X11 buttons 4 and 5 as a delta of +120 and -120; Tk 8.6
// cannot bind the sideways buttons 6 and 7) and scrolls only when the event
// happened inside its canvas and its content does not fit the view: by
// -trunc(delta / 6) units, sideways while a Shift key is held.
#pragma once

#include <optional>
#include <string>

#include "plataforma/kit/barra_rolagem.h"
#include "plataforma/kit/quadro.h"

namespace vorelian::kit {

struct OpcoesQuadroRolavel {
  std::optional<std::string> cor{};  // fill, or "transparent"
  std::optional<std::string> cor_borda{};
  std::optional<int> largura_borda{};
  std::optional<int> raio{};
  std::optional<int> largura{};  // kit pixels
  std::optional<int> altura{};
  std::optional<std::string> cor_barra{};        // the scrollbar's button
  std::optional<std::string> cor_barra_hover{};  // ... under the pointer
  std::optional<int> largura_barra{};
  bool horizontal = false;  // scrolls sideways too; fixed when the frame is made
};

// A wheel event as the scrollable frames receive it.
struct EventoRoda {
  std::string widget;    // path of the window under the pointer
  int delta = 0;         // +120 per step up (or left), -120 per step down (or right)
  bool lateral = false;  // sideways: Shift held with the wheel
};

class QuadroRolavel : public WidgetDesenhado {
 public:
  QuadroRolavel(Widget& pai, const OpcoesQuadroRolavel& opcoes = {});
  ~QuadroRolavel() override;

  void configurar(const OpcoesQuadroRolavel& opcoes);

  // The scrolling canvas, its scrollbar and the frame that holds the children.
  const tk::Widget& canvas() const { return canvas_; }
  BarraRolagem& barra() { return *barra_; }
  // The sideways bar; null unless the frame scrolls sideways.
  BarraRolagem* barra_horizontal() { return barra_x_.get(); }
  Quadro& interior() { return *interior_; }

  // The canvas's views as Tk reports them (first, last).
  std::pair<double, double> yview() const;
  std::pair<double, double> xview() const;

  // True when `caminho` is the canvas or a window inside it at any depth.
  bool contem(const std::string& caminho) const;
  // Whether a Shift key is held now.
  bool shift_pressionado() const { return shift_; }

  // Handles one wheel event; subclasses may replace it. The kit's own moves
  // the view by -trunc(delta / 6) units when the event is inside the canvas
  // and the content does not fit.
  virtual void ao_rodar(const EventoRoda& evento);

  const tk::Widget& destino_filhos() const override;
  std::string cor_para_filhos() const override { return resolver(cor_); }

 protected:
  void redesenhar() override;
  void ao_mudar_fundo() override;
  // Moves the view by `passo` units, down (or right) when positive; nothing
  // when the content fits the view in that direction.
  void rolar(int passo, bool lateral);
  // Sets the canvas's scroll region; called when the canvas or the inner
  // frame changes size. The kit's own spans the inner frame, at least the
  // canvas. A subclass that lays out more than it holds replaces it.
  virtual void ajustar_regiao();
  // Called after the vertical view moved or the region changed.
  virtual void ao_mudar_vista() {}

 private:
  void ligar_roda();
  // Places the inner frame in a canvas `largura` pixels wide.
  void posicionar_interior(int largura);

  std::string cor_, cor_borda_;
  int largura_borda_, raio_;
  tk::Widget canvas_;
  std::string fundo_canvas_rolavel_;  // as last set on Tk (see pintar_fundos)
  std::unique_ptr<BarraRolagem> barra_;
  std::unique_ptr<BarraRolagem> barra_x_;  // null unless sideways
  std::unique_ptr<Quadro> interior_;
  // Where children's windows go: the outer frame while the bar is made, the
  // canvas while the inner frame is made, then the inner frame.
  const tk::Widget* destino_ = nullptr;
  bool shift_ = false;
};

}  // namespace vorelian::kit
