// The name under which the participant-flow screens show an experiment.
#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

namespace vorelian::telas {

// `nome_exibido` when it is not empty; otherwise `nome`, even an empty one;
// `sem_nome` only when the record has no `nome` at all. A value that is not
// text shows as Python would print it, null as "".
std::string nome_experimento(const nlohmann::ordered_json& experimento, std::string_view sem_nome);

}  // namespace vorelian::telas
