// A synchronisation pass over many experiments that have not changed, as a
// laboratory machine runs it every few minutes: 500 published experiments,
// all held and acknowledged by this machine, which recorded the version it
// received of each, against the stand-in backend on loopback. Prints the requests the pass made and its time, beside the time
// of one read of the same index (the least a pass can do) in the same run.
//
// Usage: bench_passe [experiments]   (default 500)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <thread>

#include "comum/arquivo.h"
#include "comum/json.h"
#include "comum/resumo.h"
#include "dados/gerenciador.h"
#include "fundacao/base.h"
#include "fundacao/config_backend.h"
#include "servidor/servidor.h"
#include "sync/indice.h"
#include "sync/maquina.h"
#include "sync/sincronizador.h"
#include "sync/versoes_locais.h"

namespace fs = std::filesystem;
using Relogio = std::chrono::steady_clock;
using Json = nlohmann::ordered_json;
using namespace vorelian;

namespace {

constexpr const char* CHAVE = "chave-anonima-bench";
constexpr const char* SERVICO = "chave-servico-bench";
const std::string GRUPO = "Laboratório de Bench";

double ms_desde(Relogio::time_point inicio) {
  return std::chrono::duration<double, std::milli>(Relogio::now() - inicio).count();
}

void semear(const http::ConfigBackend& servico, const std::string& tabela, const Json& linhas) {
  http::exigir_sucesso(http::chamar_backend(
      servico, {.metodo = "POST",
                .caminho = tabela,
                .cabecalhos = {{"Content-Type", "application/json"}},
                .corpo = linhas.dump()}));
}

}  // namespace

int main(int argc, char** argv) {
  const int quantidade = argc > 1 ? std::atoi(argv[1]) : 500;
  std::string modelo = (fs::temp_directory_path() / "bench-passe-XXXXXX").string();
  if (!mkdtemp(modelo.data())) return 1;
  const fs::path raiz = modelo;
  fs::create_directories(raiz / "instalacao" / "dados");
  setenv("APPDATA", (raiz / "usuario").c_str(), 1);

  servidor::Servidor backend(
      {.chave_anonima = CHAVE, .chave_servico = SERVICO, .requisicoes_registradas = 1000});
  const std::string url = "http://127.0.0.1:" + std::to_string(backend.iniciar());
  definir_pasta_base(raiz / "instalacao");
  comum::escrever_atomico(caminho_configuracao_instalacao(),
                          Json{{"supabase_url", url}, {"supabase_key", CHAVE}}.dump());
  recarregar_configuracao_instalacao();

  // Local experiments, their index rows and this machine's acknowledgements.
  const std::string maquina = sync::obter_machine_id();
  const std::string versao = "2025-03-01T10:00:00+00:00";
  dados::Gerenciador loja({PASTA_DADOS(), PASTA_FIGURAS()});
  Json lista = Json::array(), index = Json::array(), acks = Json::array();
  std::map<std::string, sync::VersaoLocal> recebidas;
  for (int i = 0; i < quantidade; ++i) {
    const std::string id = "exp-" + std::to_string(i);
    const std::string sha256 = comum::sha256_hex(id);
    lista.push_back({{"id", id}, {"nome", "Experimento " + std::to_string(i)}, {"fases", Json::array()},
                     {"modificado_em", versao}, {"disponivel", true}});
    recebidas[id] = {sha256, sync::resumo_documento(lista.back())};
    index.push_back({{"uuid", id}, {"grupo", GRUPO}, {"ambiente", "aula"},
                     {"nome", "Experimento " + std::to_string(i)}, {"modificado_em", versao},
                     {"status", "ativo_visivel"}, {"status_em", versao}, {"sha256", sha256},
                     {"storage_path", GRUPO + "/aula/" + id + ".vorx"}});
    acks.push_back({{"uuid", id}, {"grupo", GRUPO}, {"machine_id", maquina}, {"modificado_em", versao}});
  }
  comum::escrever_atomico(PASTA_DADOS() / "experimentos_aula.json", comum::json_indentado(lista));
  sync::gravar_versoes_locais(recebidas);
  const http::ConfigBackend servico{url, SERVICO};
  semear(servico, "experimentos_index", index);
  semear(servico, "experimentos_acks", acks);
  if (loja.listar("aula").size() != static_cast<std::size_t>(quantidade)) {
    std::fprintf(stderr, "the local list was not read back\n");
    return 1;
  }

  double carga[3] = {};
  getloadavg(carga, 3);
  std::printf("%d unchanged experiments; load average %.1f\n", quantidade, carga[0]);

  // Anchor: one read of the index.
  auto inicio = Relogio::now();
  const std::size_t linhas = sync::ler_index_completo(GRUPO, "aula").value_or(std::vector<sync::Json>{}).size();
  const double ancora = ms_desde(inicio);

  backend.limpar_requisicoes();
  inicio = Relogio::now();
  sync::sincronizar_em_background(GRUPO, "aula");
  std::optional<sync::ResultadoSync> resultado;
  while (!(resultado = sync::obter_resultado())) std::this_thread::sleep_for(std::chrono::microseconds(200));
  const double passe = ms_desde(inicio);
  const std::size_t pedidos = backend.requisicoes().size();

  std::printf("pass:        %8.1f ms, %zu requests (%d new, %d updated)\n", passe, pedidos,
              resultado->novos, resultado->atualizados);
  std::printf("index read:  %8.1f ms (%zu rows)\n", ancora, linhas);
  std::printf("ratio:       %.2f\n", passe / ancora);
  backend.parar();
  fs::remove_all(raiz);
  return 0;
}
