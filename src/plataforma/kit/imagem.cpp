// Images from RGB samples; see imagem.h.
#include "plataforma/kit/imagem.h"

#include <algorithm>
#include <stdexcept>

#include "plataforma/imagem/imagem.h"
#include "plataforma/kit/escala.h"

namespace vorelian::kit {

// Checks the samples, works out the scaled display size, and makes the photo either straight from
// the samples or from a resampled copy.
Imagem::Imagem(std::span<const uint8_t> rgb, int largura, int altura, int largura_exibida,
               int altura_exibida) {
  // A 10 x 4 picture must bring exactly 120 bytes; a longer buffer is refused too.
  if (largura <= 0 || altura <= 0 || rgb.size() != static_cast<size_t>(largura) * altura * 3) {
    throw std::invalid_argument("Imagem: amostras não conferem com o tamanho");
  }
  // Rounding can reach 0 (1 at factor 0.4), so each side keeps at least one pixel.
  largura_px_ = std::max(1, escalar(largura_exibida));
  altura_px_ = std::max(1, escalar(altura_exibida));
  if (largura == largura_px_ && altura == altura_px_) {
    foto_ = tk::Foto::opaca(rgb.data(), largura_px_, altura_px_);
    return;
  }
  // A scale factor other than 1: resample with the imaging layer's Lanczos.
  const imagem::ImagemRgb ajustada =
      imagem::redimensionar(imagem::ImagemRgb({largura, altura}, {rgb.begin(), rgb.end()}),
                            {largura_px_, altura_px_});
  foto_ = tk::Foto::opaca(ajustada.amostras().data(), largura_px_, altura_px_);
}

}  // namespace vorelian::kit
