// The known-experiment lists: per environment, the ids of the experiments the
// experiments browser saw the last time it was built on this machine, kept
// in the per-user folder as "exp_conhecidos_<environment>.json" (one JSON
// array on one line, non-ASCII escaped). Comparing them with the ids listed
// now tells which experiments arrived from elsewhere since (the
// synchronisation, an import) without keeping any other state.
#pragma once

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace vorelian::telas {

// The ids of the environment's file; empty when the file is missing,
// unreadable, damaged or holds anything but an array (non-text members are
// skipped). Never throws.
std::set<std::string> carregar_ids_conhecidos(std::string_view ambiente);

// Replaces the environment's file with `ids`, creating the per-user folder
// when missing. A failure is ignored: the same experiments then count as new
// again at the next visit.
void salvar_ids_conhecidos(std::string_view ambiente, const std::set<std::string>& ids);

// The `id` of every record of `experimentos` (text ids only).
std::set<std::string> ids_presentes(const std::vector<nlohmann::ordered_json>& experimentos);

// The ids of `presentes` that are neither known nor created during this run.
std::set<std::string> ids_novos(const std::set<std::string>& presentes,
                                const std::set<std::string>& conhecidos,
                                const std::set<std::string>& criados_aqui);

}  // namespace vorelian::telas
