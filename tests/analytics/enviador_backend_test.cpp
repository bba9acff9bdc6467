// Sending the usage-event queue to the stand-in backend: one ASCII array, the queue
// removed only on success, kept when the backend fails or is slow, each event sent once.
#include "analytics/enviador.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "analytics/coletor.h"
#include "analytics/fila.h"
#include "comum/arquivo.h"
#include "fundacao/backend_instalado_teste.h"

namespace vorelian::analytics {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using comum::escrever_atomico;
using comum::ler_arquivo;
using nlohmann::ordered_json;

// The path the send posts to. The fault injections match on it too, so a fault reaches the very
// request whose path the first test checks.
constexpr const char* ROTA = "/rest/v1/eventos_uso";

// Polls `condicao` for up to 10 s: what never happens fails the test instead
// of hanging it.
bool ate(const std::function<bool()>& condicao) {
  const auto fim = std::chrono::steady_clock::now() + 10s;
  // The condition is tested before the deadline, so one that already holds returns true without
  // sleeping, and one that turns true during the last sleep still counts.
  while (!condicao()) {
    if (std::chrono::steady_clock::now() > fim) return false;
    std::this_thread::sleep_for(5ms);
  }
  return true;
}

class Enviador : public teste::TesteComBackendInstalado {
 protected:
  size_t requisicoes() { return backend.servidor().requisicoes().size(); }
  // Sorting by id gives the rows a fixed order, which the comparison with a JSON array depends on.
  ordered_json linhas_guardadas() {
    return backend.ler("eventos_uso?select=evento,dados&order=id");
  }
};

TEST_F(Enviador, PostsTheQueueAsOneAsciiArrayAndRemovesItOnSuccess) {
  coletor::registrar("app_aberto");
  coletor::registrar("sessao_iniciada", {{"perfil", "técnico"}});
  coletor::registrar("app_fechado", {{"duracao_segundos", 12.5}});
  EXPECT_NE(ler_arquivo(fila::ARQUIVO_FILA()).find("técnico"), std::string::npos);

  enviador::enviar();

  // Copied before linhas_guardadas() queries the backend, so that read cannot add to the single
  // request expected below.
  const auto log = backend.servidor().requisicoes();
  EXPECT_FALSE(fs::exists(fila::ARQUIVO_FILA()));
  EXPECT_EQ(linhas_guardadas(), ordered_json::parse(R"([
      {"evento": "app_aberto", "dados": {}},
      {"evento": "sessao_iniciada", "dados": {"perfil": "técnico"}},
      {"evento": "app_fechado", "dados": {"duracao_segundos": 12.5}}])"));
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].metodo, "POST");
  EXPECT_EQ(log[0].caminho, ROTA);
  EXPECT_NE(log[0].corpo.find(R"("perfil": "t\u00e9cnico")"), std::string::npos);
  // Taken as unsigned on purpose: in a signed char the UTF-8 byte 0xC3 is -61 and would pass as
  // below 0x80.
  for (unsigned char c : log[0].corpo) EXPECT_LT(c, 0x80);
  auto cabecalho = [&](const std::string& nome) {
    for (const auto& [n, v] : log[0].cabecalhos)
      if (n == nome) return v;
    return std::string("(none)");
  };
  EXPECT_EQ(cabecalho("Prefer"), "return=minimal");
  EXPECT_EQ(cabecalho("Content-Type"), "application/json");
  EXPECT_EQ(cabecalho("apikey"), teste::BackendTeste::CHAVE_ANONIMA);
}

TEST_F(Enviador, OnlyStatus200Or201RemovesTheQueue) {
  // 204 is a success status too, yet it keeps the queue. The file is written again in each round
  // because the 200 round removes it.
  for (int status : {200, 204, 400, 500}) {
    SCOPED_TRACE(status);
    escrever_atomico(fila::ARQUIVO_FILA(), "{\"evento\": \"app_aberto\"}\r\n");
    backend.servidor().injetar_falha("POST", ROTA, {.status = status});
    enviador::enviar();
    EXPECT_EQ(fs::exists(fila::ARQUIVO_FILA()), status != 200);
  }
  // Left by the 500 round. The CR LF is still there, so a refused send leaves the bytes alone
  // instead of rewriting the lines.
  EXPECT_EQ(ler_arquivo(fila::ARQUIVO_FILA()), "{\"evento\": \"app_aberto\"}\r\n");
}

TEST_F(Enviador, NothingIsSentWhenOffUnconfiguredOrEmpty) {
  const std::string fila_antes = "{\"evento\": \"app_aberto\"}\n";
  escrever_atomico(fila::ARQUIVO_FILA(), fila_antes);
  coletor::definir_ativo(false);
  enviador::enviar();
  EXPECT_EQ(ler_arquivo(fila::ARQUIVO_FILA()), fila_antes);

  coletor::definir_ativo(true);
  // An address with an empty key still counts as unconfigured.
  instalar_backend(backend.url(), "");
  enviador::enviar();
  EXPECT_EQ(ler_arquivo(fila::ARQUIVO_FILA()), fila_antes);

  instalar_backend(backend.url(), teste::BackendTeste::CHAVE_ANONIMA);
  escrever_atomico(fila::ARQUIVO_FILA(), "\n \n");
  enviador::enviar();
  // One count at the end covers all three calls: switched off, no key, and a queue of blank lines.
  EXPECT_EQ(requisicoes(), 0u);
}

TEST_F(Enviador, AnUnreachableBackendLeavesTheQueue) {
  coletor::registrar("app_aberto");
  const std::string fila_antes = ler_arquivo(fila::ARQUIVO_FILA());
  backend.servidor().parar();
  enviador::enviar();
  EXPECT_EQ(ler_arquivo(fila::ARQUIVO_FILA()), fila_antes);
}

TEST_F(Enviador, EventsRecordedDuringASlowSendStayQueued) {
  coletor::registrar("app_aberto");
  backend.servidor().injetar_falha("POST", ROTA, {.atraso = 700ms});
  std::thread envio(enviador::enviar);
  // Once the request is logged, the queue has already been read, so the event recorded next cannot
  // be part of it. The 700 ms delay keeps the answer pending meanwhile.
  const bool chegou = ate([&] { return requisicoes() > 0; });
  coletor::registrar("sessao_iniciada");
  // Joined before the assertion: ASSERT_TRUE returns on failure, and destroying a thread that is
  // still joinable ends the whole program.
  envio.join();
  ASSERT_TRUE(chegou) << "the send never reached the backend";

  const fila::Leitura restantes = fila::ler_todos();
  ASSERT_EQ(restantes.registros.size(), 1u);
  EXPECT_EQ(restantes.registros[0]["evento"], "sessao_iniciada");
  enviador::enviar();
  EXPECT_FALSE(fs::exists(fila::ARQUIVO_FILA()));
  EXPECT_EQ(linhas_guardadas().size(), 2u);
}

TEST_F(Enviador, SendsAskedForTogetherPostEachEventOnce) {
  coletor::registrar("crash", {{"tipo", "RuntimeError"}});
  backend.servidor().injetar_falha("POST", ROTA, {.atraso = 300ms});
  enviador::tentar_envio();
  std::thread outro(enviador::enviar);
  outro.join();
  ASSERT_TRUE(ate([] { return !fs::exists(fila::ARQUIVO_FILA()); })) << "the queue was never sent";
  enviador::enviar();  // waits for the detached send to let go
  // Three sends were asked for, but one request was made: the later ones found the queue already
  // emptied.
  EXPECT_EQ(requisicoes(), 1u);
  EXPECT_EQ(linhas_guardadas().size(), 1u);
}

}  // namespace
}  // namespace vorelian::analytics
