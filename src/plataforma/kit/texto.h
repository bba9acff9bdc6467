// Text blocks drawn on a kit widget's canvas: lines, word wrapping,
// justification, and characters above U+FFFF drawn inline as glyph pictures.
//
// The kit lays text out itself rather than through Tk's text items, because a
// line may mix what Tk draws with glyph pictures Tk cannot draw (simbolos.h),
// and because a widget must know its text's size before it asks for space.
// Widths come from Tk's own font measurement, so plain text looks exactly as
// Tk would draw it; the fonts stay open while the interpreter lives.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "plataforma/kit/desenhado.h"
#include "plataforma/kit/fonte.h"
#include "plataforma/tk/fonte.h"

namespace vorelian::kit {

struct EstiloTexto {
  Fonte fonte;
  std::string cor;                    // Tk colour of the text
  std::string justificar = "center";  // left, center or right
  int quebra_px = 0;                  // wrap length in pixels; 0: break at "\n" only
  bool operator==(const EstiloTexto&) const = default;
};

// Ascent, descent and line height of a font, in pixels.
using MetricasFonte = tk::MetricasFonte;

// The Tk font description of `fonte` as a Tcl value, and as text.
tk::Obj fonte_tk(const Fonte& fonte);
std::string texto_fonte_tk(const Fonte& fonte);

class BlocoTexto {
 public:
  // Lays `texto` out. Empty text gives an empty block (0 x 0).
  BlocoTexto(std::string_view texto, const EstiloTexto& estilo);

  int largura() const { return largura_; }
  int altura() const { return altura_; }
  size_t num_linhas() const { return linhas_.size(); }

  // The canvas items of the block with its top-left corner at (x, y),
  // appended to `itens`.
  void itens(double x, double y, std::vector<ItemCanvas>& itens) const;

 private:
  struct Peca {
    std::string texto;  // text Tk draws; empty for a glyph picture
    std::string foto;   // name of the glyph picture; empty for text
    int x = 0;          // offset from the line's start
    int largura = 0;
  };
  struct Linha {
    std::vector<Peca> pecas;
    int largura = 0;
  };

  // `palavra` (a word and its trailing blanks) in pieces no wider than the
  // wrap length, after whole characters; whole when there is no wrap length.
  std::vector<std::string> partir_palavra(std::string palavra) const;

  EstiloTexto estilo_;
  std::string fonte_;  // Tk description
  MetricasFonte metricas_;
  std::vector<Linha> linhas_;
  int largura_ = 0, altura_ = 0;
};

}  // namespace vorelian::kit
