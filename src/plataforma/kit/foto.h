// Tk photo images made from pixel buffers in one step (Tk_PhotoPutBlock),
// for pictures and glyphs: far cheaper than a photo's textual "put".
#pragma once

#include <cstdint>
#include <string>

namespace vorelian::kit {

// Makes a photo of `largura` x `altura` pixels, rows top to bottom, 3 (RGB)
// or 4 (RGBA) bytes each, and returns its name. The caller deletes it
// ("image delete"). Throws tk::ErroTcl when Tk refuses it.
std::string criar_foto(const uint8_t* pixels, int largura, int altura, int bytes_por_pixel);

}  // namespace vorelian::kit
