// SHA-256 through libcrypto's one-shot digest, compared with CRYPTO_memcmp.
#include "comum/resumo.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <stdexcept>

namespace vorelian::comum {

std::string sha256_hex(std::string_view texto) {
  unsigned char resumo[EVP_MAX_MD_SIZE];
  unsigned int tamanho = 0;
  // EVP_Digest answers 1 on success and sets tamanho to the digest's length, 32 bytes here.
  if (EVP_Digest(texto.data(), texto.size(), resumo, &tamanho, EVP_sha256(), nullptr) != 1)
    throw std::runtime_error("SHA-256 failed");
  static constexpr char DIGITOS[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(2 * tamanho);
  // High nibble first, so the byte 0x3F gives "3f".
  for (unsigned int i = 0; i < tamanho; ++i) {
    hex += DIGITOS[resumo[i] >> 4];
    hex += DIGITOS[resumo[i] & 0xF];
  }
  return hex;
}

bool iguais_em_tempo_constante(std::string_view a, std::string_view b) {
  // The size test must come first: CRYPTO_memcmp reads a.size() bytes from both.
  return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace vorelian::comum
