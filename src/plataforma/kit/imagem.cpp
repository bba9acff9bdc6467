// Images from RGB samples; see imagem.h.
#include "plataforma/kit/imagem.h"

#include <algorithm>
#include <stdexcept>

#include "plataforma/kit/escala.h"

namespace vorelian::kit {
namespace {

// Bilinear resampling of RGB samples; only used when the display size is not
// the samples' size (a scale factor other than 1).
std::vector<uint8_t> reamostrar(const std::vector<uint8_t>& rgb, int l, int a, int nl, int na) {
  std::vector<uint8_t> saida(static_cast<size_t>(nl) * na * 3);
  for (int y = 0; y < na; ++y) {
    const double fy = std::clamp((y + 0.5) * a / na - 0.5, 0.0, a - 1.0);
    const int y0 = static_cast<int>(fy), y1 = std::min(y0 + 1, a - 1);
    const double dy = fy - y0;
    for (int x = 0; x < nl; ++x) {
      const double fx = std::clamp((x + 0.5) * l / nl - 0.5, 0.0, l - 1.0);
      const int x0 = static_cast<int>(fx), x1 = std::min(x0 + 1, l - 1);
      const double dx = fx - x0;
      for (int c = 0; c < 3; ++c) {
        auto p = [&](int xx, int yy) { return rgb[(static_cast<size_t>(yy) * l + xx) * 3 + c]; };
        const double v = (p(x0, y0) * (1 - dx) + p(x1, y0) * dx) * (1 - dy) +
                         (p(x0, y1) * (1 - dx) + p(x1, y1) * dx) * dy;
        saida[(static_cast<size_t>(y) * nl + x) * 3 + c] = static_cast<uint8_t>(v + 0.5);
      }
    }
  }
  return saida;
}

}  // namespace

Imagem::Imagem(const std::vector<uint8_t>& rgb, int largura, int altura, int largura_exibida,
               int altura_exibida) {
  if (largura <= 0 || altura <= 0 || rgb.size() != static_cast<size_t>(largura) * altura * 3) {
    throw std::invalid_argument("Imagem: amostras não conferem com o tamanho");
  }
  largura_px_ = std::max(1, escalar(largura_exibida));
  altura_px_ = std::max(1, escalar(altura_exibida));
  const std::vector<uint8_t> amostras =
      (largura == largura_px_ && altura == altura_px_)
          ? rgb
          : reamostrar(rgb, largura, altura, largura_px_, altura_px_);
  foto_ = tk::Foto::de_rgb(amostras.data(), largura_px_, altura_px_);
}

}  // namespace vorelian::kit
