// Pictures for labels and buttons, made from RGB samples.
//
// An image is an opaque Tk image (tk::Foto::opaca) shown at a display size
// given in kit pixels: the samples are resampled to the scaled display size
// when the two differ (with a scale factor of 1 and samples already fitted,
// as the screens make them, they are used as they are). The image is freed
// with the object.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "plataforma/tk/foto.h"

namespace vorelian::kit {

class Imagem {
 public:
  // `rgb`: largura x altura samples, 3 bytes each, rows top to bottom.
  // Throws std::invalid_argument when the buffer does not hold them.
  Imagem(std::span<const uint8_t> rgb, int largura, int altura, int largura_exibida,
         int altura_exibida);
  Imagem(const Imagem&) = delete;
  Imagem& operator=(const Imagem&) = delete;

  // The Tk photo's name.
  const std::string& nome() const { return foto_.nome(); }
  // Shown size in pixels (scaled).
  int largura_px() const { return largura_px_; }
  int altura_px() const { return altura_px_; }
  // See tk::Foto::manter_convertida: for pictures shown again and again.
  void manter_convertida() { foto_.manter_convertida(); }

 private:
  tk::Foto foto_;
  int largura_px_ = 0, altura_px_ = 0;
};

}  // namespace vorelian::kit
