// Glyph pictures of characters above U+FFFF, rendered from a symbol font.
//
// Tk 8.6 on X11 cannot draw these characters (see simbolos.h), so the kit
// renders each one with FreeType from an installed outline font that covers
// it (Symbola first) and shows the picture inline with the text. This file
// knows nothing of Tk: it produces RGBA pixels; the widgets turn them into
// photo images and cache them.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace vorelian::kit {

struct Rgb {
  uint8_t r = 0, g = 0, b = 0;
};

// An RGBA picture, rows top to bottom, 4 bytes per pixel.
struct ImagemGlifo {
  int largura = 0;
  int altura = 0;
  std::vector<uint8_t> rgba;
};

// Renders `simbolo` at `tamanho_px` pixels (the em size) in colour `cor`, on a
// transparent picture `altura_linha` pixels high whose baseline lies
// `ascendente` pixels below its top, as wide as the glyph's advance. The
// glyph's coverage becomes the alpha channel.
// Returns nothing when no installed font covers the character or FreeType
// fails; the caller then falls back to drawing the character as text.
std::optional<ImagemGlifo> renderizar_simbolo(char32_t simbolo, int tamanho_px, Rgb cor,
                                              int altura_linha, int ascendente);

}  // namespace vorelian::kit
