// Facts about a whole experiment that the session's usage events report.
#pragma once

#include <cstdint>

#include "sessao/valores.h"

namespace vorelian::sessao {

// The distinct `esquema` values of the phases as stored ("" for a phase
// without one), each once, in first-seen order.
Json esquemas_distintos(const Json& fases);

// The number of distinct stimulus paths over all phases, compared as texts:
// one file in two phases counts once, two files of one name in different
// folders count twice.
std::int64_t figuras_distintas(const Json& fases);

}  // namespace vorelian::sessao
