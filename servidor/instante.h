// Reading ISO 8601 stamps as instants, so that filters and ordering compare
// what a stamp means rather than how it was written.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace vorelian::servidor {

// Microseconds since 1970-01-01T00:00:00Z of "YYYY-MM-DD", optionally followed
// by "T" or " ", "HH:MM[:SS[.f{1,6}]]" and "Z" or "+HH:MM"/"-HH:MM"/"+HHMM"
// (no zone means UTC). nullopt for anything else.
std::optional<std::int64_t> ler_instante(std::string_view texto);

}  // namespace vorelian::servidor
