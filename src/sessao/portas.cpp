// The production random source: 64-bit Mersenne Twister with an unbiased
// bounded draw, so a seed gives the same session on every platform (the
// standard distributions are not specified bit for bit).
#include "sessao/portas.h"

namespace vorelian::sessao {

std::uint64_t AleatorioMt::abaixo(std::uint64_t n) {
  // Reject the top partial block of the 64-bit range so every residue is
  // equally likely.
  const std::uint64_t limite = UINT64_MAX - UINT64_MAX % n;
  std::uint64_t x = gerador_();
  while (x >= limite) x = gerador_();
  return x % n;
}

}  // namespace vorelian::sessao
