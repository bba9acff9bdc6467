// Strict UTF-8 stepping (see utf8.h).
#include "comum/utf8.h"

namespace vorelian::comum {

std::optional<char32_t> decodificar_utf8(std::string_view s, size_t& i) {
  // Plain char may be signed; the masks and comparisons below need values 0 to 255.
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char b0 = byte(i);
  if (b0 < 0x80) {
    ++i;
    return b0;
  }
  size_t extra;
  char32_t c;
  char32_t minimo;
  if ((b0 & 0xE0) == 0xC0) {
    // `minimo` is the smallest code point that needs this length; a lower result is an overlong
    // form.
    extra = 1, c = b0 & 0x1F, minimo = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    extra = 2, c = b0 & 0x0F, minimo = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    extra = 3, c = b0 & 0x07, minimo = 0x10000;
  } else {
    // A continuation byte with no lead (0x80 to 0xBF), or 0xF8 and above.
    ++i;
    return std::nullopt;
  }
  // i + extra is the index of the sequence's last byte.
  if (i + extra >= s.size()) {
    ++i;
    return std::nullopt;
  }
  for (size_t k = 1; k <= extra; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) {
      // Only the lead byte is skipped, so the byte that broke the sequence is decoded afresh: 0xC3
      // followed by "A" loses no "A".
      ++i;
      return std::nullopt;
    }
    // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
    c = (c << 6) | (byte(i + k) & 0x3F);
  }
  if (c < minimo || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
    ++i;
    return std::nullopt;
  }
  i += extra + 1;
  return c;
}

char32_t proximo_codigo(std::string_view s, size_t& i) {
  return decodificar_utf8(s, i).value_or(U'\uFFFD');
}

void anexar_utf8(std::string& destino, char32_t c) {
  if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
  if (c < 0x80) {
    destino += static_cast<char>(c);
  } else if (c < 0x800) {
    // U+00E9 becomes C3 A9.
    destino += static_cast<char>(0xC0 | (c >> 6));
    destino += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    destino += static_cast<char>(0xE0 | (c >> 12));
    destino += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    destino += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    destino += static_cast<char>(0xF0 | (c >> 18));
    destino += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    destino += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    destino += static_cast<char>(0x80 | (c & 0x3F));
  }
}

std::string utf8_reparado(std::string_view s) {
  std::string saida;
  saida.reserve(s.size());
  // The reserve is only a first guess: each refused byte grows to the three bytes of U+FFFD.
  for (size_t i = 0; i < s.size();) anexar_utf8(saida, proximo_codigo(s, i));
  return saida;
}

}  // namespace vorelian::comum
