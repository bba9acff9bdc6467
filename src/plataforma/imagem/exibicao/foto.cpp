// Photos of RGB pictures at a pixel size; see foto.h.
#include "plataforma/imagem/exibicao/foto.h"

#include <algorithm>
#include <cmath>

namespace vorelian::imagem {

tk::Foto foto_de(const ImagemRgb& imagem, Tamanho pixels) {
  const ImagemRgb exibida = redimensionar(imagem, pixels);
  return tk::Foto::de_rgb(exibida.amostras().data(), exibida.largura(), exibida.altura());
}

Tamanho em_pixels(Tamanho exibida, double escala) {
  auto lado = [escala](int valor) {
    return static_cast<int>(std::max(1L, std::lround(valor * escala)));
  };
  return {lado(exibida.largura), lado(exibida.altura)};
}

}  // namespace vorelian::imagem
