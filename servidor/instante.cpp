// Stamps read as microseconds since the epoch; see instante.h.
#include "servidor/instante.h"

#include "comum/tempo.h"

namespace vorelian::servidor {

std::optional<std::int64_t> ler_instante(std::string_view texto) {
  auto instante = comum::ler_iso(texto);
  if (!instante) return std::nullopt;
  return std::chrono::duration_cast<std::chrono::microseconds>(instante->time_since_epoch())
      .count();
}

}  // namespace vorelian::servidor
