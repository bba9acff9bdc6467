// The check a session makes before it starts: a phase holding a number too
// large to run (a schedule parameter or list item, a display or blank time, an
// ending criterion), or a reinforcer criterion that is no whole number of at
// least 1 (0 would end the phase at its first point), is refused instead of
// being run clamped, as its default or as no criterion. A time criterion of
// 0 or below runs: it ends its phase at the first check, and stored
// experiments use it for short separator phases.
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

// Why a value is refused.
enum class Motivo {
  acima_do_maximo,
  criterio_invalido,  // an ending criterion that is neither blank nor a whole number >= 1
};

// The first such value: its phase (from 1), the phase's schedule, the key it
// is stored under, the value as text and why it is refused.
struct ValorForaDoAlcance {
  std::size_t fase = 0;
  std::string esquema;
  std::string campo;
  std::string valor;
  Motivo motivo = Motivo::acima_do_maximo;
  bool operator==(const ValorForaDoAlcance&) const = default;
};

// Whether `texto` is a whole number (as the engine reads one) above
// MAXIMO_PARAMETRO, including one too large for 64 bits.
bool texto_alem_do_maximo(std::string_view texto);

// Whether an ending criterion (`criterio_reforcos`, `criterio_tempo_min`)
// stored as `valor` is missing, null or blank (no criterion), or a whole
// number of at least 1 (one above MAXIMO_PARAMETRO included: the range check
// names it). `valor` may be nullptr. The session holds the reinforcer
// criterion to it; the editor holds what staff type in either.
bool criterio_aceito(const Json* valor);

// Looks through `fases` (an experiment's phase list) for a whole number above
// MAXIMO_PARAMETRO, however it is stored (number, text, list item, too large
// for 64 bits), and for a reinforcer criterion that criterio_aceito refuses
// (an `Ext` phase's aside: it earns no point). Negative and non-numeric
// schedule parameters and time criteria are not its concern: the engine runs
// them by its own rules.
std::optional<ValorForaDoAlcance> valor_fora_do_alcance(const Json& fases);

// Every such value, phase by phase, in the order the check looks at them.
std::vector<ValorForaDoAlcance> valores_fora_do_alcance(const Json& fases);

}  // namespace vorelian::sessao
