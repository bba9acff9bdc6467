// SHA-256 digests as lower-case hexadecimal text, and their comparison in
// constant time. Password digests are compared with iguais_em_tempo_constante
// so that the time a comparison takes tells nothing about where two digests
// first differ.
#pragma once

#include <string>
#include <string_view>

namespace vorelian::comum {

// SHA-256 of the bytes of `texto`, as 64 lower-case hexadecimal digits.
std::string sha256_hex(std::string_view texto);

// Whether `a` and `b` hold the same bytes. The time taken depends only on the
// lengths, never on the contents.
bool iguais_em_tempo_constante(std::string_view a, std::string_view b);

}  // namespace vorelian::comum
