// Automatic publishing of what the laboratory lacks (see publicacao_automatica.h).
#include "sync/publicacao_automatica.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <map>
#include <system_error>
#include <thread>

#include "dados/gerenciador.h"
#include "fundacao/base.h"
#include "sync/cripto.h"
#include "sync/estados_conhecidos.h"
#include "sync/indice.h"
#include "sync/renomeacao.h"
#include "sync/versoes_locais.h"

namespace vorelian::sync {

namespace {

using Trabalho = std::function<bool()>;  // true on success

// Runs every job on at most TRABALHADORES_PUBLICACAO threads and returns once
// all are done, with whether every one succeeded. What cannot get a thread
// of its own runs on the caller's.
bool executar_todos(const std::vector<Trabalho>& trabalhos) {
  std::atomic<std::size_t> proximo{0};
  std::atomic<bool> todos{true};
  const auto trabalhar = [&] {
    for (std::size_t i = proximo++; i < trabalhos.size(); i = proximo++)
      if (!trabalhos[i]()) todos = false;
  };
  std::vector<std::jthread> trabalhadores;
  const std::size_t n = std::min(TRABALHADORES_PUBLICACAO, trabalhos.size());
  try {
    for (std::size_t i = 0; i < n; ++i) trabalhadores.emplace_back(trabalhar);
  } catch (const std::system_error&) {
    trabalhar();
  }
  for (std::jthread& t : trabalhadores) t.join();
  return todos;
}

// The states of the index rows, kept as the last known ones.
ListaStatus estados_lidos(const std::string& grupo, const std::string& ambiente,
                          const std::vector<Json>& index) {
  ListaStatus status = status_das_linhas(grupo, index);
  gravar_estados_conhecidos(grupo, ambiente, status);
  return status;
}

// Whether the local record is the row's version, unchanged: this machine
// published or received it and has not changed it since (a copy from before
// that was recorded: it carries the row's stamp).
bool copia_da_versao(const Json& registro, const std::map<std::string, VersaoLocal>& versoes,
                     const Json& linha) {
  const auto entrada = versoes.find(campo_texto(registro, "id"));
  const std::optional<VersaoLocal> versao =
      entrada == versoes.end() ? std::nullopt : std::optional(entrada->second);
  if (versao && !mesma_versao(*versao, linha)) return false;
  return !alterado_desde_versao(registro, versao, campo_texto(linha, "modificado_em"));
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

EstadoLaboratorio publicar_pendentes(const std::string& grupo_pedido, const std::string& ambiente) {
  aguardar_setup_k1();
  EstadoLaboratorio estado;
  // Under the group's new name when it was renamed elsewhere: an empty index
  // under the old one would have everything published there again.
  std::string grupo = grupo_pedido;
  const std::optional<std::vector<Json>> index = ler_index_seguindo(grupo, ambiente);
  const std::vector<Json> lista =
      dados::Gerenciador({PASTA_DADOS(), PASTA_FIGURAS()}).listar(ambiente);
  if (!index) {
    if (std::optional<ListaStatus> ultimos = ler_estados_conhecidos(grupo, ambiente)) {
      estado.status = std::move(*ultimos);
      estado.conhecido = true;
    }
    return estado;
  }
  estado.alcancado = estado.conhecido = true;
  estado.status = estados_lidos(grupo, ambiente, *index);
  if (!chave_disponivel()) {
    estado.sem_chave = true;
    return estado;
  }

  // After this machine took the group's key, the packages in the store may
  // be sealed under its old one: every version it holds goes there again.
  const bool republicar = tomar_republicacao(ambiente);
  std::map<std::string, const Json*> locais;
  for (const Json& exp : lista) locais.emplace(campo_texto(exp, "id"), &exp);
  const std::map<std::string, VersaoLocal> versoes = ler_versoes_locais();
  std::set<std::string> conhecidos;
  std::vector<Trabalho> trabalhos;
  for (const Json& linha : *index) {
    const std::string uuid = campo_texto(linha, "uuid");
    conhecidos.insert(uuid);
    const std::string storage_path = campo_texto(linha, "storage_path");
    const std::string sha256 = campo_texto(linha, "sha256");
    const auto local = locais.find(uuid);
    if (!linha_ativa(linha) || (!republicar && !storage_path.empty()) || local == locais.end() ||
        !copia_da_versao(*local->second, versoes, linha))
      continue;
    trabalhos.push_back([exp = *local->second, ambiente, grupo, sha256, storage_path] {
      return reenviar_pacote(exp, ambiente, grupo, sha256, storage_path).sucesso;
    });
  }
  for (const Json& exp : nao_publicados(lista, conhecidos))
    trabalhos.push_back([exp, ambiente, grupo] { return publicar(exp, ambiente, grupo).sucesso; });
  if (trabalhos.empty()) return estado;
  if (!executar_todos(trabalhos) && republicar) marcar_republicacao(ambiente);
  if (const std::optional<std::vector<Json>> depois = ler_index_completo(grupo, ambiente))
    estado.status = estados_lidos(grupo, ambiente, *depois);
  return estado;
}

}  // namespace vorelian::sync
