// A synchronisation pass over many experiments that have not changed, as a
// laboratory machine runs it every few minutes: 500 published experiments,
// all held and acknowledged by this machine, which recorded the version it
// received of each, against the stand-in backend on loopback. Then the same
// pass once every package of the group was sealed again (another machine took
// the group's key): every row holds a new digest of the same revision. Prints
// the requests each pass made and its time, beside the time of one read of
// the same index (the least a pass can do) in the same run, each time the
// median of several runs.
//
// Usage: bench_passe [experiments]   (default 500)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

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

// Inserts `linhas`, or replaces the rows of the same key.
void semear(const http::ConfigBackend& servico, const std::string& tabela, const Json& linhas) {
  http::exigir_sucesso(http::chamar_backend(
      servico, {.metodo = "POST",
                .caminho = tabela,
                .cabecalhos = {{"Content-Type", "application/json"},
                               {"Prefer", "resolution=merge-duplicates,return=minimal"}},
                .corpo = linhas.dump()}));
}

constexpr int RODADAS = 11;  // each figure is the median of this many runs

double mediana(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// One read of the index, the least a pass can do.
double ler_index() {
  const auto inicio = Relogio::now();
  if (!sync::ler_index_completo(GRUPO, "aula")) std::fprintf(stderr, "the index was not read\n");
  return ms_desde(inicio);
}

// Passes, timed (the median), with the requests the last one made, beside
// reads of the same index taken between them, so that both meet the same
// load.
void medir(servidor::Servidor& backend, const std::string& caso) {
  std::vector<double> leituras, tempos;
  std::optional<sync::ResultadoSync> resultado;
  for (int i = 0; i < RODADAS; ++i) {
    leituras.push_back(ler_index());
    backend.limpar_requisicoes();
    const auto inicio = Relogio::now();
    sync::sincronizar_em_background(GRUPO, "aula");
    while (!(resultado = sync::obter_resultado()))
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    tempos.push_back(ms_desde(inicio));
  }
  const double passe = mediana(tempos), ancora = mediana(leituras);
  std::size_t pedidos = 0, downloads = 0;
  for (const auto& r : backend.requisicoes()) {
    ++pedidos;
    if (r.caminho.starts_with("/storage/")) ++downloads;
  }
  std::printf("%-12s %8.1f ms, %zu requests, %zu downloads (%d new, %d updated); "
              "index read %.1f ms; ratio %.2f\n",
              (caso + ":").c_str(), passe, pedidos, downloads, resultado->novos,
              resultado->atualizados, ancora, passe / ancora);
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
    const std::string documento = sync::resumo_documento(lista.back());
    const std::string revisao = "1-" + documento;
    recebidas[id] = {sha256, documento, revisao, ""};
    index.push_back({{"uuid", id}, {"grupo", GRUPO}, {"ambiente", "aula"},
                     {"nome", "Experimento " + std::to_string(i)}, {"modificado_em", versao},
                     {"status", "ativo_visivel"}, {"status_em", versao}, {"sha256", sha256},
                     {"storage_path", GRUPO + "/aula/" + id + ".vorx"}, {"revisao", revisao}});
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

  medir(backend, "unchanged");

  // Every package sealed again: a new digest and path in every row, the
  // same revision.
  for (Json& linha : index) {
    const std::string id = linha["uuid"];
    linha["sha256"] = comum::sha256_hex(id + " selado de novo");
    linha["storage_path"] = GRUPO + "/aula/" + id + "-novo.vorx";
  }
  semear(servico, "experimentos_index", index);
  medir(backend, "re-sealed");
  backend.parar();
  fs::remove_all(raiz);
  return 0;
}
