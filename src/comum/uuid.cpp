// UUIDs from OpenSSL's secure generator and from SHA-256 (see uuid.h).
#include "comum/uuid.h"

#include <openssl/rand.h>

#include <array>
#include <stdexcept>

#include "comum/resumo.h"

namespace vorelian::comum {

namespace {

using Bytes = std::array<unsigned char, 16>;

// The 8-4-4-4-12 text of `b` with its version nibble set to `versao`.
std::string formatar(Bytes b, unsigned char versao) {
  b[6] = static_cast<unsigned char>((b[6] & 0x0F) | (versao << 4));
  b[8] = static_cast<unsigned char>((b[8] & 0x3F) | 0x80);  // RFC 4122 variant
  static constexpr char hex[] = "0123456789abcdef";
  std::string s;
  for (size_t i = 0; i < b.size(); ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) s += '-';
    s += hex[b[i] >> 4];
    s += hex[b[i] & 0x0F];
  }
  return s;
}

}  // namespace

std::string uuid4() {
  Bytes b;
  if (RAND_bytes(b.data(), static_cast<int>(b.size())) != 1)
    throw std::runtime_error("the secure random generator failed");
  return formatar(b, 4);
}

std::string uuid_de_nome(std::string_view nome) {
  const std::string hex = sha256_hex(nome);
  Bytes b;
  for (size_t i = 0; i < b.size(); ++i)
    b[i] = static_cast<unsigned char>(std::stoi(hex.substr(2 * i, 2), nullptr, 16));
  return formatar(b, 8);
}

}  // namespace vorelian::comum
