// The check a session makes before it starts: a phase holding a number too
// large to run (a schedule parameter or list item, a display or blank time, an
// ending criterion) is refused instead of being run clamped or as its default.
// The editor refuses to save what this check would refuse to run, so the one
// rule serves both.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sessao/valores.h"

namespace vorelian::sessao {

// The first such value: its phase (from 1), the phase's schedule, the key it
// is stored under and the value as text.
struct ValorForaDoAlcance {
  std::size_t fase = 0;
  std::string esquema;
  std::string campo;
  std::string valor;
  bool operator==(const ValorForaDoAlcance&) const = default;
};

// Whether `texto` is a whole number (as the engine reads one) above
// MAXIMO_PARAMETRO, including one too large for 64 bits.
bool texto_alem_do_maximo(std::string_view texto);

// Looks through `fases` (an experiment's phase list) for a whole number above
// MAXIMO_PARAMETRO, however it is stored (number, text, list item, too large
// for 64 bits). Negative and non-numeric values are not its concern: the
// engine runs them by its own rules.
std::optional<ValorForaDoAlcance> valor_fora_do_alcance(const Json& fases);

// Every such value, phase by phase, in the order the check looks at them.
std::vector<ValorForaDoAlcance> valores_fora_do_alcance(const Json& fases);

}  // namespace vorelian::sessao
