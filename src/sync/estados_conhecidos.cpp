// The last known publication states (see estados_conhecidos.h). The file:
// {"grupo": <group>, "aula": {<id>: {status, srv_status, faltando,
// publicado_em}, ...}, "pesquisa": {...}}.
#include "sync/estados_conhecidos.h"

#include <mutex>

#include "comum/arquivo.h"
#include "comum/json.h"
#include "fundacao/base.h"
#include "sync/indice.h"

namespace vorelian::sync {

namespace {

std::mutex trava_arquivo;

std::filesystem::path caminho() {
  return PASTA_DADOS() / "estados_laboratorio.json";
}

// The file's object when it holds `grupo`'s states; an empty object otherwise.
Json ler_do_grupo(const std::string& grupo) {
  Json arquivo = comum::ler_json_ou(caminho(), nullptr);
  if (!arquivo.is_object() || campo_texto(arquivo, "grupo") != grupo) return Json::object();
  return arquivo;
}

}  // namespace

std::optional<ListaStatus> ler_estados_conhecidos(const std::string& grupo,
                                                  const std::string& ambiente) {
  if (grupo.empty()) return std::nullopt;
  std::lock_guard bloqueio(trava_arquivo);
  const Json arquivo = ler_do_grupo(grupo);
  const auto estados = arquivo.find(ambiente);
  if (estados == arquivo.end() || !estados->is_object()) return std::nullopt;
  ListaStatus lista;
  for (const auto& [id, e] : estados->items())
    if (e.is_object()) lista.emplace_back(id, status_de_json(e));
  return lista;
}

void gravar_estados_conhecidos(const std::string& grupo, const std::string& ambiente,
                               const ListaStatus& status) {
  if (grupo.empty()) return;
  try {
    std::lock_guard bloqueio(trava_arquivo);
    Json arquivo = ler_do_grupo(grupo);
    arquivo["grupo"] = grupo;
    Json estados = Json::object();
    for (const auto& [id, s] : status) estados[id] = status_em_json(s);
    arquivo[ambiente] = std::move(estados);
    comum::escrever_atomico(caminho(), comum::json_linha_ascii(arquivo));
  } catch (const std::exception&) {
    // The next read of the laboratory tries again.
  }
}

}  // namespace vorelian::sync
