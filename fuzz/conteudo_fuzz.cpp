// Any bytes as a content package the backend offers, installed as each kind
// ("figuras", "experimentos", "misto"; the first byte chooses, the rest is
// the download): an installation either succeeds and is recorded, or fails
// and leaves the pictures, both experiment lists and the installed list as
// they were; never a crash. The download comes from an in-process stand-in.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <memory>
#include <string>

#include "atualizacao/instalados.h"
#include "atualizacao/pacotes.h"
#include "comum/arquivo.h"
#include "comum/json.h"
#include "fundacao/base.h"
#include "fundacao/config_backend.h"
#include "pasta_temporaria.h"
#include "plataforma/http/backend.h"
#include "servidor/servidor.h"

using namespace vorelian;
namespace fs = std::filesystem;

namespace {

std::string url;

void enviar(const std::string& conteudo) {
  const http::Resposta resposta =
      http::chamar_backend({url, "s"}, {.metodo = "POST",
                                        .raiz = http::RaizBackend::objetos,
                                        .caminho = "pacotes/p.zip",
                                        .cabecalhos = {{"x-upsert", "true"}},
                                        .corpo = conteudo});
  http::exigir_sucesso(resposta);
}

bool vazia(const fs::path& pasta) {
  return !fs::exists(pasta) || fs::is_empty(pasta);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  static servidor::Servidor servidor({.chave_anonima = "a", .chave_servico = "s"});
  url = "http://127.0.0.1:" + std::to_string(servidor.iniciar());
  const fs::path raiz = fuzz::pasta_temporaria();
  fs::create_directories(raiz / "instalacao" / "dados");
  fs::create_directories(raiz / "usuario");
  setenv("APPDATA", (raiz / "usuario").c_str(), 1);
  definir_pasta_base(raiz / "instalacao");
  comum::escrever_atomico(caminho_configuracao_instalacao(),
                          comum::json_indentado({{"supabase_url", url}, {"supabase_key", "a"}}));
  recarregar_configuracao_instalacao();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t tamanho) {
  if (tamanho == 0) return 0;
  static const char* const TIPOS[] = {"figuras", "experimentos", "misto"};
  const char* tipo = TIPOS[bytes[0] % 3];
  enviar(std::string(reinterpret_cast<const char*>(bytes + 1), tamanho - 1));

  fs::remove_all(PASTA_FIGURAS());
  for (const char* arquivo :
       {"experimentos_aula.json", "experimentos_pesquisa.json", "pacotes_instalados.json"})
    fs::remove(PASTA_DADOS() / arquivo);

  const nlohmann::ordered_json pacote = {{"id", 1},
                                         {"nome", "P"},
                                         {"url", url + "/storage/v1/object/public/pacotes/p.zip"},
                                         {"tipo", tipo},
                                         {"versao", "1.0"},
                                         {"ambiente", "ambos"}};
  // Shared: the installing thread may still hold it once the answer is read.
  auto feito = std::make_shared<std::promise<bool>>();
  std::future<bool> resposta = feito->get_future();
  atualizacao::pacotes::instalar(pacote, "aula", {}, [feito](bool sucesso, const std::string&) {
    feito->set_value(sucesso);
  });
  const bool sucesso = resposta.get();
  const bool registrado = atualizacao::pacotes::ler_instalados().contains("1-v1.0");
  if (sucesso != registrado) std::abort();
  if (!sucesso && (!vazia(PASTA_FIGURAS()) ||
                   fs::exists(PASTA_DADOS() / "experimentos_aula.json") &&
                       comum::ler_json_ou(PASTA_DADOS() / "experimentos_aula.json", nullptr) !=
                           nlohmann::ordered_json::array() ||
                   fs::exists(PASTA_DADOS() / "experimentos_pesquisa.json") &&
                       comum::ler_json_ou(PASTA_DADOS() / "experimentos_pesquisa.json", nullptr) !=
                           nlohmann::ordered_json::array()))
    std::abort();
  return 0;
}
