// The list of experiments received unsealed (see recebidos_sem_selo.h).
#include "sync/recebidos_sem_selo.h"

#include <nlohmann/json.hpp>

#include "comum/arquivo.h"
#include "comum/json.h"

namespace vorelian::sync {

// Loads the set once from the environment's own file; marcar then changes file and memory
// together.
RecebidosSemSelo::RecebidosSemSelo(const std::filesystem::path& pasta_dados,
                                   const std::string& ambiente)
    : arquivo_(pasta_dados / ("recebidos_sem_selo_" + ambiente + ".json")) {
  const nlohmann::ordered_json lista =
      comum::ler_json_ou(arquivo_, nlohmann::ordered_json::array());
  // Iterating an object would visit its values and take strings among them as ids.
  if (!lista.is_array()) return;
  for (const auto& id : lista)
    if (id.is_string()) ids_.insert(id.get<std::string>());
}

void RecebidosSemSelo::marcar(const std::string& id, bool sem_selo) {
  // Covers both no-ops: adding a present id or removing an absent one.
  if (ids_.contains(id) == sem_selo) return;
  std::set<std::string> novos = ids_;
  if (sem_selo) {
    novos.insert(id);
  } else {
    novos.erase(id);
  }
  // Written before ids_ changes, so a throw here discards only the copy.
  comum::escrever_atomico(arquivo_, comum::json_indentado(nlohmann::ordered_json(novos)));
  ids_ = std::move(novos);
}

}  // namespace vorelian::sync
