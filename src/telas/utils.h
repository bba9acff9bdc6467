// Helpers shared by the screens.
#pragma once

#include <string>
#include <string_view>

namespace vorelian::telas {

// The translation-key suffix of a stored Portuguese value, so that values such
// as "Só texto" find their text under an ASCII key ("so_texto"): full
// lower-case, canonical decomposition, nonspacing marks dropped, every run of
// characters other than a-z and 0-9 made one "_", and "_" trimmed from both
// ends. Letters with no ASCII base (ß, ø, non-Latin scripts) are separators.
// The result may be empty. Invalid UTF-8 bytes count as separators.
std::string normalizar_chave(std::string_view chave);

}  // namespace vorelian::telas
