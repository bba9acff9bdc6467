// UTF-8 decoding and encoding one code point at a time. Text in this system
// is UTF-8 in std::string; the rules that count, cut or test characters work
// on code points, so they all step through text with these two functions.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace vorelian::comum {

// Decodes the code point starting at byte `i` of `s` and moves `i` past it.
// Strict: overlong forms, surrogates, values above U+10FFFF and truncated
// sequences give nullopt and move `i` by one byte. Requires i < s.size().
std::optional<char32_t> decodificar_utf8(std::string_view s, size_t& i);

// As decodificar_utf8, with an invalid byte read as U+FFFD.
char32_t proximo_codigo(std::string_view s, size_t& i);

// Appends `c` as UTF-8; a surrogate or a value above U+10FFFF becomes U+FFFD.
void anexar_utf8(std::string& destino, char32_t c);

// `s` as valid UTF-8: every byte that decodificar_utf8 refuses becomes U+FFFD.
std::string utf8_reparado(std::string_view s);

}  // namespace vorelian::comum
