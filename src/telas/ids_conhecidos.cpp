/*
 * Keeps one JSON file of experiment ids per environment and works out which ids are new by set
 * difference. The ids pass through std::set, so duplicates collapse and a saved list comes out
 * sorted. The old list has to be loaded before the present ids are saved over it, or the new ones
 * would already count as known.
 */
#include "telas/ids_conhecidos.h"

#include <exception>
#include <filesystem>

#include "comum/arquivo.h"
#include "comum/json.h"
#include "plataforma/sistema/usuario.h"

namespace vorelian::telas {
namespace {

using Json = nlohmann::ordered_json;

// `ambiente` goes into the file name unchanged, so it must hold only characters a file name
// allows.
std::filesystem::path arquivo_ids(std::string_view ambiente) {
  return sistema::pasta_usuario() / ("exp_conhecidos_" + std::string(ambiente) + ".json");
}

}  // namespace

std::set<std::string> carregar_ids_conhecidos(std::string_view ambiente) {
  std::set<std::string> ids;
  try {
    const comum::LeituraJson leitura = comum::ler_json(arquivo_ids(ambiente));
    if (leitura.estado != comum::EstadoLeitura::ok || !leitura.valor.is_array()) return ids;
    for (const Json& id : leitura.valor)
      if (id.is_string()) ids.insert(id.get<std::string>());
  } catch (const std::exception&) {
    ids.clear();  // the per-user folder cannot be made: nothing is known
  }
  return ids;
}

void salvar_ids_conhecidos(std::string_view ambiente, const std::set<std::string>& ids) {
  try {
    comum::escrever_atomico(arquivo_ids(ambiente), comum::json_linha_ascii(Json(ids)));
  } catch (const std::exception&) {
    // Best effort by design: the only cost is a repeated notice.
  }
}

std::set<std::string> ids_presentes(const std::vector<Json>& experimentos) {
  std::set<std::string> ids;
  for (const Json& exp : experimentos) {
    const auto id = exp.find("id");
    if (id != exp.end() && id->is_string()) ids.insert(id->get<std::string>());
  }
  return ids;
}

std::set<std::string> ids_novos(const std::set<std::string>& presentes,
                                const std::set<std::string>& conhecidos,
                                const std::set<std::string>& criados_aqui) {
  std::set<std::string> novos;
  // With presentes {a, b, c}, conhecidos {a} and criados_aqui {b}, only c is new.
  for (const std::string& id : presentes)
    if (!conhecidos.contains(id) && !criados_aqui.contains(id)) novos.insert(id);
  return novos;
}

}  // namespace vorelian::telas
