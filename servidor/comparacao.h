// Comparing secrets (keys, password digests) without leaking, through the
// time taken, how much of a guess was right.
#pragma once

#include <string_view>

namespace vorelian::servidor {

inline bool iguais_em_tempo_constante(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  unsigned char diferenca = 0;
  for (size_t i = 0; i < a.size(); ++i) diferenca |= static_cast<unsigned char>(a[i] ^ b[i]);
  return diferenca == 0;
}

}  // namespace vorelian::servidor
