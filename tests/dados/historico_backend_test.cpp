// The history client against the stand-in backend.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <thread>

#include "comum/arquivo.h"
#include "dados/historico.h"
#include "suporte/servidor_teste.h"

namespace vorelian::dados {
namespace {

using namespace std::chrono_literals;
using servidor::Falha;

class HistoricoBackend : public teste::TesteComBackend {
 protected:
  RegistroHistorico registro(std::string sujeito) {
    RegistroHistorico r;
    r.instituicao = "Escola Á & B";
    r.machine_id = "m-1";
    r.hostname = "lab01";
    r.numero_maquina = 3;
    r.experimento_nome = "Treino";
    r.ambiente = "pesquisa";
    r.sujeito = std::move(sujeito);
    r.finalizado_em = RelogioParede::now();
    r.iniciado_em = r.finalizado_em - 90s;
    r.total_respostas = 40;
    r.concluido = true;
    return r;
  }
  // The table's rows once `n` have arrived (the sending is in the background).
  Json esperar_linhas(std::size_t n) {
    for (int i = 0; i < 200; ++i) {
      Json linhas = backend.ler("historico_experimentos?order=id");
      if (linhas.size() >= n) return linhas;
      std::this_thread::sleep_for(25ms);
    }
    return backend.ler("historico_experimentos?order=id");
  }
  std::vector<std::string> sujeitos() {
    std::vector<std::string> r;
    for (const Json& l : backend.ler("historico_experimentos?order=id")) r.push_back(l["sujeito"]);
    return r;
  }
  // Queues records as a session end does while the backend cannot be reached.
  void guardar_sem_backend(std::initializer_list<const char*> nomes) {
    for (const char* nome : nomes) registrar({"http://127.0.0.1:1", "x"}, registro(nome), pasta);
  }
  std::filesystem::path pasta = pastas.raiz();
};

TEST_F(HistoricoBackend, RegistrarSendsTheRecordAndListarReadsItBack) {
  registrar(backend.config(), registro("Ana"), pasta);
  const Json linhas = esperar_linhas(1);
  ASSERT_EQ(linhas.size(), 1u);
  EXPECT_EQ(linhas[0]["sujeito"], "Ana");
  EXPECT_EQ(linhas[0]["instituicao"], "Escola Á & B");
  EXPECT_EQ(linhas[0]["duracao_segundos"], 90);
  EXPECT_EQ(linhas[0]["concluido"], true);

  const auto pedidos = backend.servidor().requisicoes();
  const auto envio_it = std::find_if(pedidos.begin(), pedidos.end(), [](const auto& p) {
    return p.caminho == "/rest/v1/rpc/registrar_historico";
  });
  ASSERT_NE(envio_it, pedidos.end());
  const auto& envio = *envio_it;
  EXPECT_NE(envio.corpo.find("\\u00c1"), std::string::npos) << envio.corpo;  // ASCII body
  for (const char* nome : {"apikey", "Authorization", "Content-Type", "Accept"})
    EXPECT_TRUE(std::any_of(envio.cabecalhos.begin(), envio.cabecalhos.end(), [&](const auto& c) {
      return c.first == nome;
    })) << nome;

  const Json lista =
      listar(backend.config(), {.instituicao = "Escola Á & B", .ambiente = "pesquisa"});
  ASSERT_EQ(lista.size(), 1u);
  EXPECT_EQ(lista[0]["machine_id"], "m-1");
  EXPECT_EQ(listar(backend.config(), {.instituicao = "Outra"}), Json::array());
  EXPECT_EQ(listar(backend.config(), {.machine_id = "m-1", .ambiente = "aula"}), Json::array());
}

TEST_F(HistoricoBackend, ListarNewestFirstWithinTheLimit) {
  for (const char* s : {"a", "b", "c"}) {
    RegistroHistorico r = registro(s);
    r.iniciado_em -= std::chrono::hours(s[0] - 'a');  // "a" newest
    r.finalizado_em = r.iniciado_em;
    const Json payload = payload_historico(r);
    Json linha;
    for (const auto& [k, v] : payload.items()) linha[k.substr(2)] = v;
    backend.inserir("historico_experimentos", linha);
  }
  const Json lista = listar(backend.config(), {.machine_id = "m-1", .limite = 2});
  ASSERT_EQ(lista.size(), 2u);
  EXPECT_EQ(lista[0]["sujeito"], "a");
  EXPECT_EQ(lista[1]["sujeito"], "b");
}

// An answer that is not rows is a failure, never an empty history, and says
// that the backend answered; no answer at all says that it could not be reached.
TEST_F(HistoricoBackend, ListarReportsFailuresAndWhetherTheBackendAnswered) {
  // 204 comes with a JSON object: readable, but no rows.
  for (const servidor::Falha& falha : {servidor::Falha{.status = 500}, servidor::Falha{.status = 204},
                                       servidor::Falha{.corpo_nao_json = true}}) {
    SCOPED_TRACE(falha.status);
    backend.servidor().limpar_falhas();
    backend.servidor().injetar_falha("GET", "/rest/v1/historico_experimentos", falha);
    EXPECT_THROW(listar(backend.config(), {}), http::ErroResposta);
  }
  try {
    listar({"http://127.0.0.1:1", "x"}, {});
    ADD_FAILURE() << "listed from nowhere";
  } catch (const http::ErroResposta&) {
    ADD_FAILURE() << "no answer came";
  } catch (const http::ErroHttp&) {
  }
}

TEST_F(HistoricoBackend, RecordsMadeWhileTheBackendIsDownAreSentInOrderOnceItIsBack) {
  guardar_sem_backend({"primeiro", "segundo"});
  EXPECT_TRUE(std::filesystem::exists(arquivo_pendentes(pasta)));

  // A failing answer stops the send: nothing is lost or skipped.
  backend.servidor().injetar_falha("POST", "/rest/v1/rpc/registrar_historico",
                                   {.status = 503, .vezes = 1});
  enviar_pendentes(backend.config(), pasta);
  EXPECT_EQ(sujeitos(), std::vector<std::string>{});

  enviar_pendentes(backend.config(), pasta);
  EXPECT_EQ(sujeitos(), (std::vector<std::string>{"primeiro", "segundo"}));
  EXPECT_FALSE(std::filesystem::exists(arquivo_pendentes(pasta)));
  enviar_pendentes(backend.config(), pasta);  // nothing twice
  EXPECT_EQ(sujeitos().size(), 2u);

}

// A record the backend refuses as such (400, or 413 for one over its size
// cap) cannot block the ones after it: it is set aside as a damaged line is,
// and the next one is sent.
TEST_F(HistoricoBackend, ARecordRefusedForGoodIsSetAsideAndTheNextSent) {
  RegistroHistorico grande = registro("grande");
  grande.experimento_nome = std::string(3 << 20, 'n');  // over the stand-in's 2 MiB
  registrar({"http://127.0.0.1:1", "x"}, grande, pasta);
  guardar_sem_backend({"recusado", "seguinte"});
  backend.servidor().injetar_falha("POST", "/rest/v1/rpc/registrar_historico",
                                   {.status = 400, .vezes = 1});
  testing::internal::CaptureStderr();
  enviar_pendentes(backend.config(), pasta);
  testing::internal::GetCapturedStderr();
  // The big one is refused by the stand-in itself; the injected 400 takes
  // the next request, "recusado".
  EXPECT_EQ(sujeitos(), (std::vector<std::string>{"seguinte"}));
  EXPECT_FALSE(std::filesystem::exists(arquivo_pendentes(pasta)));
  std::filesystem::path separadas = arquivo_pendentes(pasta);
  separadas += ".danificadas";
  const std::string afastadas = comum::ler_arquivo(separadas);
  EXPECT_EQ(std::count(afastadas.begin(), afastadas.end(), '\n'), 2);
  EXPECT_NE(afastadas.find("\"p_sujeito\": \"grande\""), std::string::npos);
  EXPECT_NE(afastadas.find("\"p_sujeito\": \"recusado\""), std::string::npos);
}

// One damaged line no longer holds every later session record: it is
// skipped, the rest are sent, and it is kept aside.
TEST_F(HistoricoBackend, ADamagedQueueLineIsSkippedAndTheRestSent) {
  guardar_sem_backend({"antes"});
  {
    std::ofstream fila(arquivo_pendentes(pasta), std::ios::app);
    fila << "{\"p_sujeito\": \"cort\n";
  }
  guardar_sem_backend({"depois"});
  testing::internal::CaptureStderr();
  enviar_pendentes(backend.config(), pasta);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(sujeitos(), (std::vector<std::string>{"antes", "depois"}));
  EXPECT_FALSE(std::filesystem::exists(arquivo_pendentes(pasta)));
  std::filesystem::path separadas = arquivo_pendentes(pasta);
  separadas += ".danificadas";
  EXPECT_EQ(comum::ler_arquivo(separadas), "{\"p_sujeito\": \"cort\n");
}

TEST_F(HistoricoBackend, EmptyAnswerOfTheProcedureIsAnEmptyObject) {
  // The procedure answers 204 with no body.
  EXPECT_EQ(
      req(backend.config(), "POST", "rpc/registrar_historico", payload_historico(registro("x"))),
      Json::object());
}

}  // namespace
}  // namespace vorelian::dados
