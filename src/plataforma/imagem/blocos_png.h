// Whether a PNG file's chunks fit in it. libpng allocates an ancillary
// chunk's declared length before reading it, so a file of two hundred bytes
// can declare a text chunk of 2 GB; a chunk that runs past the end of the
// file can only be damage. Header-only: the decoding module and the start-up
// pictures' own decoder both use it.
#pragma once

#include <cstdint>
#include <cstring>

namespace vorelian::imagem {

// Walks the chunks of a PNG file of `tamanho` bytes, whose bytes
// `ler(posicao, destino, n)` copies (false when it cannot), from the end of
// the signature to IEND. False when a chunk other than IDAT (which libpng
// streams) declares more than the file holds after its header, or the file
// cannot be read; a file cut short in its pixel data is left to the decoder.
template <class Ler>
bool blocos_png_cabem(uint64_t tamanho, Ler ler) {
  uint64_t posicao = 8;
  uint8_t cabecalho[8];
  while (posicao + 12 <= tamanho) {
    if (!ler(posicao, cabecalho, sizeof cabecalho)) return false;
    const uint64_t comprimento = uint64_t{cabecalho[0]} << 24 | uint64_t{cabecalho[1]} << 16 |
                                 uint64_t{cabecalho[2]} << 8 | cabecalho[3];
    const bool idat = std::memcmp(cabecalho + 4, "IDAT", 4) == 0;
    if (comprimento > tamanho - posicao - 12) return idat;
    if (std::memcmp(cabecalho + 4, "IEND", 4) == 0) return true;
    posicao += 12 + comprimento;
  }
  return true;
}

}  // namespace vorelian::imagem
