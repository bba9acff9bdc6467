// The history client against the stand-in backend.
#include <gtest/gtest.h>

#include <thread>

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
};

TEST_F(HistoricoBackend, RegistrarSendsTheRecordAndListarReadsItBack) {
  registrar(backend.config(), registro("Ana"));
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

TEST_F(HistoricoBackend, ListarReportsFailuresButRegistrarSwallowsThem) {
  backend.servidor().injetar_falha("GET", "/rest/v1/historico_experimentos", {.status = 500});
  EXPECT_THROW(listar(backend.config(), {}), http::ErroHttp);
  backend.servidor().limpar_falhas();
  backend.servidor().injetar_falha("GET", "/rest/v1/historico_experimentos",
                                   {.corpo_nao_json = true});
  EXPECT_THROW(listar(backend.config(), {}), http::ErroHttp);
  EXPECT_THROW(listar({"http://127.0.0.1:1", "x"}, {}), http::ErroHttp);
  backend.servidor().limpar_falhas();

  // A failed upload is lost, never resent; the next one arrives.
  backend.servidor().injetar_falha("POST", "/rest/v1/rpc/registrar_historico",
                                   {.status = 500, .vezes = 1});
  registrar(backend.config(), registro("perdido"));
  std::this_thread::sleep_for(300ms);
  registrar(backend.config(), registro("enviado"));
  const Json linhas = esperar_linhas(1);
  ASSERT_EQ(linhas.size(), 1u);
  EXPECT_EQ(linhas[0]["sujeito"], "enviado");
}

TEST_F(HistoricoBackend, EmptyAnswerIsAnEmptyObjectAndAnEmptyList) {
  // The procedure answers 204 with no body.
  EXPECT_EQ(
      req(backend.config(), "POST", "rpc/registrar_historico", payload_historico(registro("x"))),
      Json::object());
  backend.servidor().injetar_falha("GET", "/rest/v1/historico_experimentos", {.status = 204});
  EXPECT_EQ(listar(backend.config(), {}), Json::array());
}

}  // namespace
}  // namespace vorelian::dados
