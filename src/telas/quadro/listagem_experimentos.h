// What every screen that lists experiments shares: the order by name and the
// wording of an experiment's totals (duration, reinforcers). The selection
// screen and the experiments browser list the same records and must agree.
#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>
#include <vector>

namespace vorelian::telas {

// `lista` sorted stably by the lower-cased `nome` ("" when missing; a value
// that is not text as Python prints it), code point by code point, with no
// locale collation: "Ábaco" comes after "zebra".
std::vector<nlohmann::ordered_json> ordenar_por_nome(std::vector<nlohmann::ordered_json> lista);

// A total of an experiment, from its value under `chave_total` (0 when
// missing) and its open-ended flag under `chave_indefinido` (true when
// missing): "≥ " + total + unidade for an open-ended total above 0,
// `sem_minimo` for an open-ended one without a known minimum, else
// total + unidade. The total prints as stored ("12", "12.5").
std::string texto_total(const nlohmann::ordered_json& experimento, std::string_view chave_total,
                        std::string_view chave_indefinido, std::string_view unidade,
                        std::string_view sem_minimo);

}  // namespace vorelian::telas
