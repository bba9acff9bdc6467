// A kit widget drawn on a canvas that fills its outer frame.
//
// Rounded shapes, borders, text and glyph pictures are canvas items redrawn
// from the widget's state: a change of state (or of size, or of the parent's
// colour) marks the widget dirty and queues one redraw for when Tk is idle,
// so several changes in one handler cost one redraw. The queued redraw dies
// with the window.
#pragma once

#include <string>

#include "plataforma/kit/widget.h"

namespace vorelian::kit {

class WidgetDesenhado : public Widget {
 public:
  // The canvas everything is drawn on; fills the outer window.
  const tk::Widget& desenho() const { return canvas_; }

  // Draws now what is pending (tests, and before reading the canvas).
  void redesenhar_ja();

 protected:
  // Makes the outer frame (of the given size, in the kit's pixels) and the
  // canvas in it.
  WidgetDesenhado(Widget* pai, int largura, int altura);
  // For windows that adopt an existing outer window: the canvas is made in it.
  explicit WidgetDesenhado(Widget* pai);
  void criar_canvas();

  // Draws the whole widget on desenho(); called only from the queued redraw.
  virtual void redesenhar() = 0;
  void agendar_redesenho();

  // Sets the size the widget asks of its geometry manager (kit pixels).
  void pedir_tamanho(int largura, int altura);
  void pedir_tamanho_px(int largura_px, int altura_px);

  // Current canvas size in pixels.
  int largura_px() const;
  int altura_px() const;

  // Deletes the items tagged `tag` and draws a rounded rectangle there: the
  // border ring in `cor_borda` when `borda` > 0, the inside in `cor`. Sizes in
  // pixels. Nothing is drawn for an empty colour.
  void desenhar_forma(const std::string& tag, double x0, double y0, double x1, double y1,
                      double raio, double borda, const std::string& cor_borda,
                      const std::string& cor);

  // Sets the backgrounds of the canvas and of the outer frame, touching Tk
  // only on a change: configuring a frame makes it ask again for its own
  // size, undoing what its packed children asked, and starts a new layout
  // pass, so an unconditional call from a redraw would never settle.
  void pintar_fundos(const std::string& cor_canvas, const std::string& cor_externo);

  // Tracks the pointer entering and leaving the canvas (for hover colours):
  // ponteiro_dentro() follows it, and each change queues a redraw.
  void seguir_ponteiro();
  bool ponteiro_dentro() const { return dentro_; }

  void ao_mudar_fundo() override { agendar_redesenho(); }
  std::vector<tk::Widget> janelas_eventos() const override { return {canvas_}; }

 private:
  tk::Widget canvas_;
  tk::IdTimer redesenho_;                     // pending idle redraw; empty when none
  std::string fundo_canvas_, fundo_externo_;  // as last set on Tk
  bool dentro_ = false;                       // pointer over the canvas
};

}  // namespace vorelian::kit
