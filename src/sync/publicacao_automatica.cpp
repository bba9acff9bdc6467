// Automatic publishing of what the laboratory lacks (see publicacao_automatica.h).
#include "sync/publicacao_automatica.h"

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>

#include "base.h"
#include "dados/gerenciador.h"
#include "sync/indice.h"

namespace vorelian::sync {

namespace {

// Publishes each of `experimentos` on at most TRABALHADORES_PUBLICACAO
// threads and returns once all are done. What cannot get a thread of its
// own runs on the caller's.
void publicar_todos(const std::vector<Json>& experimentos, const std::string& ambiente,
                    const std::string& grupo) {
  std::atomic<std::size_t> proximo{0};
  const auto trabalhar = [&] {
    for (std::size_t i = proximo++; i < experimentos.size(); i = proximo++)
      publicar(experimentos[i], ambiente, grupo);  // its result is read back in the statuses
  };
  std::vector<std::jthread> trabalhadores;
  const std::size_t n = std::min(TRABALHADORES_PUBLICACAO, experimentos.size());
  try {
    for (std::size_t i = 0; i < n; ++i) trabalhadores.emplace_back(trabalhar);
  } catch (const std::system_error&) {
    trabalhar();
  }
}

}  // namespace

std::vector<Json> nao_publicados(const std::vector<Json>& lista,
                                 const std::set<std::string>& conhecidos) {
  std::vector<Json> resultado;
  for (const Json& exp : lista) {
    const std::string id = campo_texto(exp, "id");
    if (!id.empty() && !conhecidos.contains(id)) resultado.push_back(exp);
  }
  return resultado;
}

ListaStatus publicar_pendentes(const std::string& grupo, const std::string& ambiente) {
  ListaStatus status = status_publicados(grupo, ambiente);
  const std::optional<std::vector<Json>> index = ler_index_completo(grupo, ambiente);
  const std::vector<Json> lista =
      dados::Gerenciador({PASTA_DADOS(), PASTA_FIGURAS()}).listar(ambiente);
  if (!index) return status;

  std::set<std::string> conhecidos;
  for (const auto& [id, _] : status) conhecidos.insert(id);
  for (const Json& linha : *index) {
    const std::string uuid = campo_texto(linha, "uuid");
    if (!uuid.empty()) conhecidos.insert(uuid);
  }
  const std::vector<Json> pendentes = nao_publicados(lista, conhecidos);
  if (pendentes.empty()) return status;
  publicar_todos(pendentes, ambiente, grupo);
  return status_publicados(grupo, ambiente);
}

}  // namespace vorelian::sync
