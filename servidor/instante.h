// Stamps as instants, so that filters and ordering compare what a stamp means
// rather than how it was written.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace vorelian::servidor {

// Microseconds since the epoch of an ISO 8601 date or date-time (the forms
// comum::ler_iso reads); nullopt for anything else.
std::optional<std::int64_t> ler_instante(std::string_view texto);

}  // namespace vorelian::servidor
