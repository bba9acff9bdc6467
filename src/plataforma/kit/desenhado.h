// A kit widget drawn on a canvas that fills its outer frame.
//
// Rounded shapes, borders, text and glyph pictures are canvas items redrawn
// from the widget's state: a change of state (or of size, or of the parent's
// colour) marks the widget dirty and queues one redraw for when Tk is idle,
// so several changes in one handler cost one redraw. The queued redraw dies
// with the window.
//
// A redraw states every part of the drawing (a tag and its items, bottom
// part first). Parts already on the canvas keep their items: a new colour or
// text only reconfigures them, and Tk repaints just that. Items are made
// afresh only when a part's shape changes (a new size, another number or kind
// of items); parts a redraw does not state are removed.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "plataforma/kit/widget.h"

namespace vorelian::kit {

// One canvas item of a drawn widget: its type ("polygon", "line", "text",
// "image"), coordinates and options ({"-fill", "red"}, ...).
struct ItemCanvas {
  std::string tipo;
  std::vector<double> coords;
  std::vector<std::pair<std::string, std::string>> opcoes;
  bool operator==(const ItemCanvas&) const = default;
};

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

  // Draws the whole widget on desenho() by stating its parts; called only
  // from the queued redraw (and redesenhar_ja).
  virtual void redesenhar() = 0;
  void agendar_redesenho();

  // Sets the size the widget asks of its geometry manager (kit pixels).
  void pedir_tamanho(int largura, int altura);
  void pedir_tamanho_px(int largura_px, int altura_px);

  // Current canvas size in pixels.
  int largura_px() const;
  int altura_px() const;

  // States that the part `tag` shows `itens` (in stacking order), above the
  // parts stated before it in this redraw. An empty list removes the part.
  void desenhar_itens(const std::string& tag, std::vector<ItemCanvas> itens);

  // States the part `tag` as a rounded rectangle: the border ring in
  // `cor_borda` when `borda` > 0, the inside in `cor`. Sizes in pixels.
  // Nothing is drawn for an empty colour.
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
  // The items of one stated part as they stand on the canvas.
  struct Parte {
    std::string tag;
    std::vector<ItemCanvas> itens;
    std::vector<std::string> ids;  // canvas item ids, one per item
    bool declarada = false;        // stated in the running redraw
  };
  void desenhar_agora();
  // Makes the part's items afresh; false when it could keep them.
  bool atualizar_parte(Parte& parte, std::vector<ItemCanvas> itens);

  tk::Widget canvas_;
  std::vector<Parte> partes_;                   // stacking order of the last redraw
  std::vector<std::string> ordem_;              // tags stated in the running redraw, in order
  std::vector<std::string> refeitas_;           // of those, the parts made afresh
  tk::IdTimer redesenho_;                       // pending idle redraw; empty when none
  std::string fundo_canvas_, fundo_externo_;    // as last set on Tk
  std::pair<int, int> tamanho_pedido_{-1, -1};  // by pedir_tamanho_px, as last set on Tk
  bool dentro_ = false;                         // pointer over the canvas
};

}  // namespace vorelian::kit
