// Passwords and the institution rename against the stand-in backend: the
// lookup orders, the requests as sent, and failures and time-outs of both
// calls.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>

#include <strings.h>

#include "dados/senhas.h"
#include "dados/senhas_teste.h"
#include "plataforma/http/codificacao.h"
#include "suporte/servidor_teste.h"

namespace vorelian::dados {
namespace {

using namespace std::chrono_literals;
using nlohmann::ordered_json;

const std::string INST = "Escola São José";
const std::string LINHAS = "/rest/v1/senhas_institucionais";
const std::string TROCA = "/rest/v1/rpc/alterar_senha_inst";

struct CasoFalha {
  const char* nome;
  servidor::Falha falha;
};
// DEMORA holds its answer for 3 s, ten times the 300 ms that config_rapida() allows, so it stands
// for a time-out only when used with that configuration.
const CasoFalha RECUSA{"status 500", {.status = 500}};
const CasoFalha DEMORA{"slower than the time-out", {.atraso = 3s}};

class SenhasBackend : public SenhasTeste {
 protected:
  SenhasBackend() { definir_instituicao(INST); }

  ConfigSenhas config_rapida() const {
    ConfigSenhas c = config(backend.config());
    c.prazo_leitura = 300ms;
    c.prazo_alteracao = 300ms;
    return c;
  }

  // tec is JSON and not text so that a row can hold null. Clearing the log last keeps the
  // insertion out of the counts that tests take from requisicoes().
  void inserir_linha(const std::string& prof, const std::string& pesq, const ordered_json& tec) {
    backend.inserir("senhas_institucionais", ordered_json{{"instituicao", INST},
                                                          {"hash_professor", prof},
                                                          {"hash_pesquisador", pesq},
                                                          {"hash_tecnico", tec}});
    backend.servidor().limpar_requisicoes();
  }

  // Lifts the injected faults first, as a fault on the table's GET could hit this read too. They
  // stay lifted afterwards, and at(0) throws when the institution has no row.
  ordered_json linha() {
    backend.servidor().limpar_falhas();
    return backend.ler("senhas_institucionais?instituicao=eq." + http::codificar_caminho(INST))
        .at(0);
  }

  std::vector<servidor::RegistroRequisicao> requisicoes() {
    return backend.servidor().requisicoes();
  }

  // Gives the exact file text: ordered_json keeps insertion order, so different key order or
  // indentation fails the comparison just as a wrong digest does. The date is today's.
  std::string cache_esperado(const std::array<std::string, 3>& digests) const {
    return comum::json_indentado(ordered_json{{"instituicao", INST},
                                              {"hash_professor", digests[0]},
                                              {"hash_pesquisador", digests[1]},
                                              {"hash_tecnico", digests[2]},
                                              {"cache_data", data_local()}});
  }

  teste::BackendTeste backend;
};

// Header names are matched without regard to case, as HTTP requires. An empty optional means not
// sent, which differs from an empty value.
std::optional<std::string> cabecalho(const servidor::RegistroRequisicao& r,
                                     const std::string& nome) {
  for (const auto& [n, v] : r.cabecalhos)
    if (strcasecmp(n.c_str(), nome.c_str()) == 0) return v;
  return std::nullopt;
}

// Verification asks the backend first, and a row that is found settles the matter: neither the
// valid cache nor senhas.json is tried after a mismatch.
TEST_F(SenhasBackend, RowDecidesAloneAndRefreshesTheCache) {
  inserir_linha(sha("prof-inst"), sha("pesq-inst"), "");
  escrever_cache(INST, data_local(), {"do-cache", "do-cache", "do-cache"});
  escrever("senhas.json", ordered_json{{"hash_professor", sha("do-arquivo")}});
  const Senhas senhas(config(backend.config()));

  EXPECT_FALSE(senhas.verificar_senha("professor", "do-cache"));
  EXPECT_FALSE(senhas.verificar_senha("professor", "do-arquivo"));
  EXPECT_TRUE(senhas.verificar_senha("professor", "prof-inst"));
  EXPECT_TRUE(senhas.verificar_senha("tecnico", "padrao-tec"));  // empty digest: the default
  // The cache receives the digests in force, not the raw row: the empty hash_tecnico is stored as
  // the digest of padrao-tec.
  EXPECT_EQ(ler("senhas_cache.json"),
            cache_esperado({sha("prof-inst"), sha("pesq-inst"), sha("padrao-tec")}));

  const auto log = requisicoes();
  ASSERT_EQ(log.size(), 4u);  // one read per verification
  EXPECT_EQ(log[0].metodo, "GET");
  EXPECT_EQ(log[0].caminho, LINHAS);
  // Encoding works on UTF-8 bytes: ã becomes %C3%A3, é becomes %C3%A9, and the space becomes %20,
  // not a plus sign.
  EXPECT_EQ(log[0].consulta,
            "instituicao=eq.Escola%20S%C3%A3o%20Jos%C3%A9"
            "&select=hash_professor,hash_pesquisador,hash_tecnico");
  EXPECT_EQ(cabecalho(log[0], "apikey"), teste::BackendTeste::CHAVE_ANONIMA);
  EXPECT_EQ(cabecalho(log[0], "Authorization"),
            std::string("Bearer ") + teste::BackendTeste::CHAVE_ANONIMA);
  EXPECT_EQ(cabecalho(log[0], "Content-Type"), std::nullopt);
  EXPECT_EQ(log[0].corpo, "");
}

// A null column is handled like an empty one. The verification writes all three digests to the
// cache, so obter_senha() finds the pesquisador's default there and the request count stays at
// one.
TEST_F(SenhasBackend, NullDigestInTheRowIsTheDefault) {
  inserir_linha(sha("prof-inst"), "", nullptr);
  const Senhas senhas(config(backend.config()));
  EXPECT_TRUE(senhas.verificar_senha("tecnico", "padrao-tec"));
  EXPECT_EQ(senhas.obter_senha("pesquisador"), sha("padrao-pesq"));  // from the cache just written
  EXPECT_EQ(requisicoes().size(), 1u);
}

// The read succeeds here but finds no row. A cache 30 days old is still valid, and using it must
// not renew its date, or continued use would keep extending its life.
TEST_F(SenhasBackend, WithoutARowTheCacheAnswersAndStaysAsItWas) {
  escrever_cache(INST, data_local(-30), {"do-cache", "x", "y"});
  const std::string antes = ler("senhas_cache.json");
  const Senhas senhas(config(backend.config()));
  EXPECT_TRUE(senhas.verificar_senha("professor", "do-cache"));
  EXPECT_EQ(ler("senhas_cache.json"), antes);
  std::filesystem::remove(dados() / "senhas_cache.json");
  EXPECT_TRUE(senhas.verificar_senha("professor", "padrao-prof"));
  EXPECT_FALSE(existe("senhas_cache.json"));
}

TEST_F(SenhasBackend, FailedRowReadFallsBackToTheCache) {
  const CasoFalha casos[] = {
      RECUSA,
      DEMORA,
      {"body not JSON", {.corpo_nao_json = true}},
      {"body cut short", {.corpo_truncado = true}},
      {"redirect", {.redirecionar_para = "http://127.0.0.1:9/"}},
  };
  inserir_linha(sha("prof-inst"), sha("p"), sha("t"));
  escrever_cache(INST, data_local(), {"do-cache", "x", "y"});
  const std::string antes = ler("senhas_cache.json");
  const Senhas senhas(config_rapida());
  for (const CasoFalha& caso : casos) {
    SCOPED_TRACE(caso.nome);
    backend.servidor().injetar_falha("GET", LINHAS, caso.falha);
    const auto inicio = std::chrono::steady_clock::now();
    EXPECT_TRUE(senhas.verificar_senha("professor", "do-cache"));
    // Two seconds lies between the 300 ms deadline and the 3 s delay, so passing shows that the
    // slow call was cut off, not waited out.
    EXPECT_LT(std::chrono::steady_clock::now() - inicio, 2s);
    EXPECT_EQ(ler("senhas_cache.json"), antes);
  }
}

// obter_senha() looks in the opposite order from verificar_senha(): a valid cache answers without
// a request, even when the row differs. Without a cache the row is read, and all three of its
// digests are stored.
TEST_F(SenhasBackend, DigestInForceReadsTheCacheBeforeTheBackend) {
  inserir_linha(sha("prof-inst"), sha("p"), sha("t"));
  escrever_cache(INST, data_local(), {"do-cache", "x", "y"});
  const Senhas senhas(config(backend.config()));
  EXPECT_EQ(senhas.obter_senha("professor"), sha("do-cache"));
  EXPECT_TRUE(requisicoes().empty());
  std::filesystem::remove(dados() / "senhas_cache.json");
  EXPECT_EQ(senhas.obter_senha("professor"), sha("prof-inst"));
  EXPECT_EQ(ler("senhas_cache.json"), cache_esperado({sha("prof-inst"), sha("p"), sha("t")}));
}

TEST_F(SenhasBackend, ChangeThatReachesTheBackendCountsOfflineAndUpdatesTheKeyBackup) {
  inserir_linha(sha("velha"), sha("p"), "");
  // Shared, as the detached thread may still hold it when the test ends.
  auto atualizada = std::make_shared<std::promise<std::pair<std::string, std::string>>>();
  ConfigSenhas c = config(backend.config());
  // The callback receives the plain password, not its digest. Copying the shared pointer keeps the
  // promise alive for the thread, and set_value() works only once, so this configuration allows
  // one successful save.
  c.atualizar_chave = [atualizada](const std::string& senha, const std::string& grupo) {
    atualizada->set_value({senha, grupo});
  };
  const Senhas senhas(c);

  EXPECT_EQ(senhas.salvar_senha("professor", "nová"), SenhaSalva::na_instituicao);
  auto futuro = atualizada->get_future();
  // The callback runs on its own thread and may finish after salvar_senha() returns. The limit
  // turns a missing call into a failure instead of a hang.
  ASSERT_EQ(futuro.wait_for(5s), std::future_status::ready);
  EXPECT_EQ(futuro.get(), std::make_pair(std::string("nová"), INST));

  const auto log = requisicoes();
  ASSERT_EQ(log.size(), 2u);  // the row read fills the cache the others are taken from
  EXPECT_EQ(log[1].metodo, "POST");
  EXPECT_EQ(log[1].caminho, TROCA);
  // Both passwords travel as digests. The current one comes from the row read just before and must
  // equal the stored one for the change to be accepted.
  EXPECT_EQ(log[1].corpo, R"({"p_instituicao": "Escola São José", "p_perfil": "professor", )"
                          R"("p_hash_atual": ")" +
                              sha("velha") + R"(", "p_hash_novo": ")" + sha("nová") + R"("})");
  EXPECT_EQ(cabecalho(log[1], "Content-Type"), "application/json");
  EXPECT_EQ(cabecalho(log[1], "apikey"), teste::BackendTeste::CHAVE_ANONIMA);
  EXPECT_EQ(linha()["hash_professor"], sha("nová"));
  EXPECT_EQ(ler("senhas_cache.json"), cache_esperado({sha("nová"), sha("p"), sha("padrao-tec")}));
  EXPECT_EQ(ler_json("senhas.json")["hash_professor"], sha("nová"));

  const Senhas sem_rede(config());
  EXPECT_TRUE(sem_rede.verificar_senha("professor", "nová"));
  EXPECT_FALSE(sem_rede.verificar_senha("professor", "velha"));
}

// senhas.json takes the new digest while the cache keeps the old, since the cache stands for what
// the institution holds. The second pass therefore still sends velha's digest as the current one.
TEST_F(SenhasBackend, ChangeTheBackendDoesNotTakeIsKeptOnlyHere) {
  const CasoFalha casos[] = {RECUSA, DEMORA};
  inserir_linha(sha("velha"), sha("p"), sha("t"));
  bool chave_atualizada = false;
  ConfigSenhas c = config_rapida();
  c.atualizar_chave = [&](const std::string&, const std::string&) { chave_atualizada = true; };
  const Senhas senhas(c);
  for (const CasoFalha& caso : casos) {
    SCOPED_TRACE(caso.nome);
    backend.servidor().injetar_falha("POST", TROCA, caso.falha);
    EXPECT_EQ(senhas.salvar_senha("professor", "nova"), SenhaSalva::so_nesta_maquina);
    EXPECT_EQ(ler("senhas_cache.json"), cache_esperado({sha("velha"), sha("p"), sha("t")}));
    EXPECT_EQ(ler_json("senhas.json")["hash_professor"], sha("nova"));
  }
  EXPECT_EQ(linha()["hash_professor"], sha("velha"));
  EXPECT_FALSE(chave_atualizada);
  // linha() has lifted the faults, so this check reads the row again, and the old password still
  // counts.
  EXPECT_TRUE(senhas.verificar_senha("professor", "velha"));
}

// Yesterday's cache is valid, so salvar_senha() takes the digest of antiga as the current one
// without reading the row. The refusal keeps the change made elsewhere from being overwritten.
TEST_F(SenhasBackend, StaleCacheSendsAWrongCurrentDigestWhichTheBackendRefuses) {
  inserir_linha(sha("mudada-em-outra-maquina"), sha("p"), sha("t"));
  escrever_cache(INST, data_local(-1), {"antiga", "p", "t"});
  const Senhas senhas(config(backend.config()));
  EXPECT_EQ(senhas.salvar_senha("professor", "nova"), SenhaSalva::so_nesta_maquina);
  EXPECT_EQ(linha()["hash_professor"], sha("mudada-em-outra-maquina"));
}

// Failed reads write no cache, so each of the three digests is asked of the backend again before
// falling to its default. The fault covers GET alone, so the POST gets through.
TEST_F(SenhasBackend, ChangeWithNoRowAndNoCacheReadsOncePerProfileThenCalls) {
  backend.servidor().injetar_falha("GET", LINHAS, {.status = 503});
  const Senhas senhas(config(backend.config()));
  EXPECT_EQ(senhas.salvar_senha("pesquisador", "nova"), SenhaSalva::na_instituicao);
  std::vector<std::string> metodos;
  for (const auto& r : requisicoes()) metodos.push_back(r.metodo);
  EXPECT_EQ(metodos, (std::vector<std::string>{"GET", "GET", "GET", "POST"}));
  EXPECT_EQ(ler("senhas_cache.json"),
            cache_esperado({sha("padrao-prof"), sha("nova"), sha("padrao-tec")}));
  // No row was inserted beforehand, so finding one here shows that the call created it.
  EXPECT_EQ(linha()["hash_pesquisador"], sha("nova"));
}

class Renomear : public teste::TesteComBackend {};

// With an empty current name, the row is found by the fingerprint stored in its instituicao
// column, and that column then takes the new name.
TEST_F(Renomear, SendsTheThreeNamesAndReportsTheBackendsAnswer) {
  const std::string fingerprint(64, 'a');
  backend.inserir("senhas_institucionais",
                  ordered_json{{"instituicao", fingerprint}, {"hash_professor", sha("x")}});
  backend.servidor().limpar_requisicoes();
  EXPECT_EQ(alterar_instituicao(backend.config(), "", "Colégio Ação", fingerprint),
            RespostaRenomeacao::aceita);
  const auto log = backend.servidor().requisicoes();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].metodo, "POST");
  EXPECT_EQ(log[0].caminho, "/rest/v1/rpc/alterar_nome_instituicao");
  EXPECT_EQ(log[0].corpo, R"({"p_fingerprint": ")" + fingerprint +
                              R"(", "p_inst_atual": "", "p_inst_nova": "Colégio Ação"})");
  EXPECT_EQ(cabecalho(log[0], "Content-Type"), "application/json");
  EXPECT_EQ(backend.ler("senhas_institucionais").at(0)["instituicao"], "Colégio Ação");

  // A name already in use is refused as such.
  backend.inserir("senhas_institucionais", ordered_json{{"instituicao", "Outra"}});
  EXPECT_EQ(alterar_instituicao(backend.config(), "Colégio Ação", "Outra", fingerprint),
            RespostaRenomeacao::nome_em_uso);
}

// sem_conexao covers calls without an answer: a time-out, here after the 300 ms given as last
// argument, and a configuration with no address. Among answers, 412 has its own result, while 500
// counts as recusada.
TEST_F(Renomear, FailuresSayWhetherTheBackendAnswered) {
  const std::string rota = "/rest/v1/rpc/alterar_nome_instituicao";
  backend.servidor().injetar_falha("POST", rota, {.atraso = 3s});
  EXPECT_EQ(alterar_instituicao(backend.config(), "A", "B", "f", 300ms),
            RespostaRenomeacao::sem_conexao);
  backend.servidor().injetar_falha("POST", rota, {.status = 412});
  EXPECT_EQ(alterar_instituicao(backend.config(), "A", "B", "f"), RespostaRenomeacao::renomeada);
  backend.servidor().injetar_falha("POST", rota, {.status = 500});
  EXPECT_EQ(alterar_instituicao(backend.config(), "A", "B", "f"), RespostaRenomeacao::recusada);
  EXPECT_EQ(alterar_instituicao({}, "A", "B", "f"), RespostaRenomeacao::sem_conexao);
  EXPECT_EQ(alterar_instituicao({backend.url(), "chave-errada"}, "A", "B", "f"),
            RespostaRenomeacao::recusada);
}

}  // namespace
}  // namespace vorelian::dados
