// Automatic publishing of what the laboratory lacks (see publicacao_automatica.h).
#include "sync/publicacao_automatica.h"

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>

#include "dados/gerenciador.h"
#include "shell/base.h"
#include "sync/cripto.h"
#include "sync/indice.h"

namespace vorelian::sync {

namespace {

// Publishes each of `experimentos` on at most TRABALHADORES_PUBLICACAO
// threads and returns once all are done, with whether every one succeeded.
// What cannot get a thread of its own runs on the caller's.
bool publicar_todos(const std::vector<Json>& experimentos, const std::string& ambiente,
                    const std::string& grupo) {
  std::atomic<std::size_t> proximo{0};
  std::atomic<bool> todas{true};
  const auto trabalhar = [&] {
    for (std::size_t i = proximo++; i < experimentos.size(); i = proximo++)
      if (!publicar(experimentos[i], ambiente, grupo).sucesso) todas = false;
  };
  std::vector<std::jthread> trabalhadores;
  const std::size_t n = std::min(TRABALHADORES_PUBLICACAO, experimentos.size());
  try {
    for (std::size_t i = 0; i < n; ++i) trabalhadores.emplace_back(trabalhar);
  } catch (const std::system_error&) {
    trabalhar();
  }
  for (std::jthread& t : trabalhadores) t.join();
  return todas;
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

EstadoLaboratorio publicar_pendentes(const std::string& grupo, const std::string& ambiente) {
  aguardar_setup_k1();
  EstadoLaboratorio estado{.status = status_publicados(grupo, ambiente)};
  const std::optional<std::vector<Json>> index = ler_index_completo(grupo, ambiente);
  const std::vector<Json> lista =
      dados::Gerenciador({PASTA_DADOS(), PASTA_FIGURAS()}).listar(ambiente);
  if (!index) return estado;
  estado.alcancado = true;
  if (!chave_disponivel()) {
    estado.sem_chave = true;
    return estado;
  }

  // After this machine took the group's key, what still waits in the store
  // may be sealed under its old one: it goes out again.
  const bool republicar = tomar_republicacao(ambiente);
  std::set<std::string> conhecidos, aguardando;
  for (const auto& [id, _] : estado.status) conhecidos.insert(id);
  for (const Json& linha : *index) {
    const std::string uuid = campo_texto(linha, "uuid");
    conhecidos.insert(uuid);
    if (republicar && campo_texto(linha, "status") != DELETADO &&
        !campo_texto(linha, "storage_path").empty())
      aguardando.insert(uuid);
  }
  for (const std::string& id : aguardando) conhecidos.erase(id);
  const std::vector<Json> pendentes = nao_publicados(lista, conhecidos);
  if (pendentes.empty()) return estado;
  if (!publicar_todos(pendentes, ambiente, grupo) && republicar) marcar_republicacao(ambiente);
  estado.status = status_publicados(grupo, ambiente);
  return estado;
}

}  // namespace vorelian::sync
