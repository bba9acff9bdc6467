// The version check against the stand-in backend: what is offered and remembered,
// what a failure or a slow backend does, and one callback per check.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <map>
#include <thread>

#include "atualizacao/verificar.h"
#include "fundacao/backend_instalado_teste.h"

namespace vorelian::atualizacao {
namespace {

using namespace std::chrono_literals;
using nlohmann::ordered_json;

// Runs the version check against the test backend and compares two results: the value a check
// hands its callback, and the offer obter_info() still remembers afterwards. Each test first calls
// oferecer() to put a row in the backend, then starts checks through verificar_async(), mostly by
// way of the blocking verificar(). The remembered offer outlives a single check, so several tests
// first make a successful check and then see whether a later one clears or keeps it.
constexpr const char* ROTA = "/rest/v1/config_sistema";

const ordered_json LINHA_NOVA = {{"versao_atual", "1.4.3"},
                                 {"url_download", "https://exemplo.test/vorelian-1.4.3"},
                                 {"descricao_atualizacao", "Correções"},
                                 {"notas_versao", "Notas"},
                                 {"obrigatorio", true}};

class Verificacao : public teste::TesteComBackendInstalado {
 protected:
  // Runs one check and waits for its callback.
  Oferta verificar() {
    // The promise is shared because it cannot be copied and must live until the callback has run.
    auto prometida = std::make_shared<std::promise<Oferta>>();
    std::future<Oferta> oferta = prometida->get_future();
    verificar_async([prometida](const Oferta& o) { prometida->set_value(o); });
    return oferta.get();
  }

  // Row 1 with `versao` in place of the offered version, and an empty request log.
  void oferecer(const ordered_json& versao) {
    // Without this, a second oferecer() in one test would insert id 1 while the earlier row is
    // still there.
    retirar_oferta();
    ordered_json linha = LINHA_NOVA;
    linha["versao_atual"] = versao;
    linha["id"] = 1;
    backend.inserir("config_sistema", linha);
    // Drops the requests made by this setup, so that a test can expect exactly one entry for its
    // own check.
    backend.servidor().limpar_requisicoes();
  }

  void retirar_oferta() {
    http::chamar_backend(backend.config_servico(),
                         {.metodo = "DELETE", .caminho = "config_sistema?id=eq.1"});
  }
};

TEST_F(Verificacao, ANewerVersionIsPassedOnAsReceivedAndRemembered) {
  oferecer("1.4.3");
  EXPECT_EQ(verificar(), LINHA_NOVA);
  EXPECT_EQ(obter_info(), LINHA_NOVA);

  const auto log = backend.servidor().requisicoes();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].metodo, "GET");
  EXPECT_EQ(log[0].caminho, ROTA);
  // The select names the five keys of LINHA_NOVA but not id, so the received row can equal
  // LINHA_NOVA.
  EXPECT_EQ(log[0].consulta,
            "id=eq.1&select=versao_atual,url_download,descricao_atualizacao,notas_versao,"
            "obrigatorio");
  std::map<std::string, std::string> cabecalhos(log[0].cabecalhos.begin(), log[0].cabecalhos.end());
  EXPECT_EQ(cabecalhos["apikey"], teste::BackendTeste::CHAVE_ANONIMA);
  EXPECT_EQ(cabecalhos["Authorization"],
            std::string("Bearer ") + teste::BackendTeste::CHAVE_ANONIMA);
  EXPECT_EQ(cabecalhos.count("Content-Type"), 0u);
}

TEST_F(Verificacao, NoOfferClearsTheRememberedOne) {
  struct Caso {
    const char* nome;
    std::optional<ordered_json> versao;  // nullopt: no row at all
  };
  // "missing" holds a JSON null, not nullopt, so a row is still inserted, with a null version.
  for (const Caso& caso :
       {Caso{"no row", std::nullopt}, Caso{"same version", "1.4.2"}, Caso{"older", "1.3"},
        Caso{"not a version", "v1.5"}, Caso{"missing", nullptr}}) {
    SCOPED_TRACE(caso.nome);
    // Every case starts from a remembered offer; otherwise an empty obter_info() would not show
    // that anything was cleared.
    oferecer("1.4.3");
    ASSERT_EQ(verificar(), LINHA_NOVA);
    retirar_oferta();
    if (caso.versao) oferecer(*caso.versao);
    EXPECT_EQ(verificar(), std::nullopt);
    EXPECT_EQ(obter_info(), std::nullopt);
  }
}

TEST_F(Verificacao, AFailedCheckKeepsTheEarlierOffer) {
  oferecer("1.4.3");
  ASSERT_EQ(verificar(), LINHA_NOVA);
  for (const servidor::Falha& falha :
       {servidor::Falha{.status = 401}, servidor::Falha{.corpo_nao_json = true},
        servidor::Falha{.corpo_truncado = true}}) {
    backend.servidor().injetar_falha("GET", ROTA, falha);
    // The callback gets the same nullopt as when there is no offer; only obter_info() tells the
    // two apart.
    EXPECT_EQ(verificar(), std::nullopt);
    EXPECT_EQ(obter_info(), LINHA_NOVA);
  }
  backend.servidor().limpar_falhas();
  backend.servidor().parar();
  EXPECT_EQ(verificar(), std::nullopt);
  EXPECT_EQ(obter_info(), LINHA_NOVA);
}

TEST_F(Verificacao, ASlowBackendTimesOutAfterEightSeconds) {
  oferecer("1.4.3");
  // The delay exceeds the 20s limit below, so finishing in time means the check gave up by itself.
  backend.servidor().injetar_falha("GET", ROTA, {.atraso = 30s});
  const auto inicio = std::chrono::steady_clock::now();
  EXPECT_EQ(verificar(), std::nullopt);
  const auto duracao = std::chrono::steady_clock::now() - inicio;
  EXPECT_GE(duracao, 7900ms);
  EXPECT_LT(duracao, 20s);
}

TEST_F(Verificacao, EveryCheckCallsItsOwnCallbackOnce) {
  oferecer("2.0");
  std::atomic<int> chamadas[3] = {0, 0, 0};
  std::promise<void> todas;
  std::atomic<int> restantes = 3;
  for (auto& contador : chamadas) {
    verificar_async([&](const Oferta& oferta) {
      EXPECT_TRUE(oferta.has_value());
      // Only a check's first call lowers restantes, so a repeated call can neither stand in for
      // another check nor set the promise twice.
      if (++contador == 1 && --restantes == 0) todas.set_value();
    });
  }
  todas.get_future().wait();
  std::this_thread::sleep_for(200ms);  // room for a second call, should there be one
  for (auto& contador : chamadas) EXPECT_EQ(contador, 1);
}

}  // namespace
}  // namespace vorelian::atualizacao
