// Showing an RGB picture in Tk at a size in screen pixels: the picture is
// resampled with Lanczos only when its size is not the photo's, so a picture
// decoded at its display size and shown at a scaling factor of 1 is copied
// as it is. UI thread only: workers hand over ImagemRgb buffers, never photos.
#pragma once

#include "plataforma/imagem/imagem.h"
#include "plataforma/tk/foto.h"

namespace vorelian::imagem {

// A photo of `imagem` exactly `pixels` in size. Throws ErroImagem for a side
// below 1 pixel, tk::ErroTcl when Tk fails.
tk::Foto foto_de(const ImagemRgb& imagem, Tamanho pixels);

// The photo size of a picture shown at `exibida` under scaling factor
// `escala`: each side multiplied and rounded, at least 1.
Tamanho em_pixels(Tamanho exibida, double escala);

}  // namespace vorelian::imagem
