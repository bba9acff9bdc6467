// The packed RGB buffer every operation of the imaging layer returns.
#include <algorithm>
#include <cstring>
#include <string>

#include "plataforma/imagem/imagem.h"

namespace vorelian::imagem {

namespace {

// Keeps a picture as rows of three bytes per pixel with no padding between them, and builds, reads
// and pastes such buffers. The size check throws for a side below 1 and otherwise gives the exact
// byte count, which the constructor demands of its buffer. The factories build a tight buffer and
// pass it through that constructor, so reading and pasting can compute offsets from the width
// alone.
size_t bytes_de(Tamanho tamanho) {
  if (tamanho.largura < 1 || tamanho.altura < 1) {
    throw ErroImagem("picture of " + std::to_string(tamanho.largura) + "x" +
                     std::to_string(tamanho.altura) + ": a side below 1 pixel");
  }
  return static_cast<size_t>(tamanho.largura) * static_cast<size_t>(tamanho.altura) * 3;
}

}  // namespace

ImagemRgb::ImagemRgb(Tamanho tamanho, std::vector<uint8_t> amostras)
    : tamanho_(tamanho), amostras_(std::move(amostras)) {
  if (amostras_.size() != bytes_de(tamanho)) {
    throw ErroImagem("RGB samples do not match the picture size");
  }
}

ImagemRgb ImagemRgb::de_amostras(Tamanho tamanho, std::span<const uint8_t> amostras,
                                 size_t passo_linha) {
  // The size check throws before the division, so the height is at least 1 here and in the
  // subtraction below.
  const size_t linha = bytes_de(tamanho) / static_cast<size_t>(tamanho.altura);
  const size_t altura = static_cast<size_t>(tamanho.altura);
  // The last row may come without its padding: 2x2 pixels at a stride of 8 need 8 * 1 + 6 = 14
  // bytes, not 16.
  if (passo_linha < linha || amostras.size() < passo_linha * (altura - 1) + linha) {
    throw ErroImagem("RGB samples do not match the picture size");
  }
  std::vector<uint8_t> copia(linha * altura);
  for (size_t y = 0; y < altura; ++y) {
    std::memcpy(copia.data() + y * linha, amostras.data() + y * passo_linha, linha);
  }
  return ImagemRgb(tamanho, std::move(copia));
}

ImagemRgb ImagemRgb::preenchida(Tamanho tamanho, Rgb cor) {
  std::vector<uint8_t> amostras(bytes_de(tamanho));
  for (size_t i = 0; i < amostras.size(); i += 3) {
    amostras[i] = cor.r;
    amostras[i + 1] = cor.g;
    amostras[i + 2] = cor.b;
  }
  return ImagemRgb(tamanho, std::move(amostras));
}

Rgb ImagemRgb::pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= largura() || y >= altura()) {
    throw std::out_of_range("pixel outside the picture");
  }
  const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(largura()) + x) * 3;
  return {amostras_[i], amostras_[i + 1], amostras_[i + 2]};
}

void ImagemRgb::colar(const ImagemRgb& origem, int x, int y) {
  const int x0 = std::max(x, 0);
  const int y0 = std::max(y, 0);
  // Summed in 64 bits, since x plus the width could overflow an int.
  const int x1 = std::min<int64_t>(largura(), int64_t{x} + origem.largura());
  const int y1 = std::min<int64_t>(altura(), int64_t{y} + origem.altura());
  if (x0 >= x1 || y0 >= y1) return;
  const size_t bytes = static_cast<size_t>(x1 - x0) * 3;
  for (int linha = y0; linha < y1; ++linha) {
    // Skips the clipped part of the source: with x = -2, x0 is 0 and copying starts at source
    // column 2.
    const size_t de = (static_cast<size_t>(linha - y) * origem.largura() + (x0 - x)) * 3;
    const size_t para = (static_cast<size_t>(linha) * largura() + x0) * 3;
    std::memcpy(amostras_.data() + para, origem.amostras_.data() + de, bytes);
  }
}

}  // namespace vorelian::imagem
