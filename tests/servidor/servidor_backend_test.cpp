// The local stand-in backend over HTTP: queries and writes, keys and rights, its
// procedures, objects, injected faults, and the limits that keep it up under bad
// or slow clients.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <thread>
#include <vector>

#include "comum/json.h"
#include "plataforma/http/codificacao.h"
#include "servidor/antessala.h"
#include "servidor/conexao.h"
#include "suporte/servidor_teste.h"

namespace vorelian::servidor {
namespace {

using Json = nlohmann::ordered_json;
using http::RaizBackend;

class Servidor : public teste::TesteComBackend {
 protected:
  http::Resposta pedir(const http::ConfigBackend& config, std::string metodo, std::string caminho,
                       std::string corpo = "", http::Cabecalhos cabecalhos = {},
                       RaizBackend raiz = RaizBackend::rest) {
    // A JSON body unless the caller says otherwise.
    http::Cabecalhos todos;
    if (!corpo.empty()) todos.emplace_back("Content-Type", "application/json");
    for (auto& [nome, valor] : cabecalhos) http::definir_cabecalho(todos, nome, valor);
    return http::chamar_backend(config, {.metodo = std::move(metodo),
                                         .raiz = raiz,
                                         .caminho = std::move(caminho),
                                         .cabecalhos = std::move(todos),
                                         .corpo = std::move(corpo)});
  }
  http::Resposta anonimo(std::string metodo, std::string caminho, std::string corpo = "",
                         http::Cabecalhos cabecalhos = {}, RaizBackend raiz = RaizBackend::rest) {
    return pedir(backend.config(), std::move(metodo), std::move(caminho), std::move(corpo),
                 std::move(cabecalhos), raiz);
  }
  // The `uuid`s of the rows a query answers, in order.
  std::vector<std::string> uuids(const std::string& consulta) {
    auto resposta = anonimo("GET", "experimentos_index?" + consulta);
    EXPECT_EQ(resposta.status, 200) << consulta << ": " << resposta.corpo;
    std::vector<std::string> saida;
    for (const auto& linha : Json::parse(resposta.corpo)) saida.push_back(linha["uuid"]);
    return saida;
  }
};

// Every error answer is a JSON object.
void espera_erro(const http::Resposta& resposta, long status) {
  EXPECT_EQ(resposta.status, status) << resposta.corpo;
  EXPECT_TRUE(Json::parse(resposta.corpo, nullptr, false).is_object()) << resposta.corpo;
}

TEST_F(Servidor, FiltersOrderAndLimitSelectTheRightRows) {
  backend.inserir("experimentos_index",
                  Json::array({
                      {{"uuid", "a"},
                       {"grupo", "Escola X"},
                       {"status", "ativo_visivel"},
                       {"modificado_em", "2026-12-16T10:00:00+00:00"}},
                      {{"uuid", "b"},
                       {"grupo", "Escola X"},
                       {"status", "deletado"},
                       {"modificado_em", "2026-12-16T09:30:00-03:00"}},  // 12:30 UTC
                      {{"uuid", "c"},
                       {"grupo", "Outra"},
                       {"status", "lixeira"},
                       {"modificado_em", "2026-12-16T11:00:00.5Z"}},
                      {{"uuid", "d"},
                       {"grupo", "São Paulo & Cia/2"},
                       {"status", nullptr},
                       {"modificado_em", "2026-12-15"}},
                  }));
  struct Caso {
    std::string consulta;
    std::vector<std::string> esperado;
  };
  const std::vector<Caso> casos = {
      {"grupo=eq.Escola+X&order=uuid", {"a", "b"}},
      {"grupo=eq.Escola%20X&status=neq.deletado", {"a"}},
      {"grupo=eq." + http::codificar_caminho("São Paulo & Cia/2"), {"d"}},
      {"grupo=eq." + http::codificar_formulario("São Paulo & Cia/2"), {"d"}},
      // Instants, not texts: 10:00Z < 11:00:00.5Z < 09:30-03:00.
      {"modificado_em=gte.2026-12-16T11:00:00%2B00:00&order=modificado_em.desc", {"b", "c"}},
      {"modificado_em=gte.2026-12-16T08:00:00-03:00&order=modificado_em", {"c", "b"}},
      {"modificado_em=eq.2026-12-16T12:30:00Z", {"b"}},
      {"order=modificado_em.asc&limit=2", {"d", "a"}},
      {"order=grupo.desc,uuid.desc&limit=3", {"d", "c", "b"}},
      {"order=status.asc.nullsfirst,uuid&limit=2", {"d", "a"}},
      {"order=status.desc&limit=1", {"d"}},
      {"order=status&limit=1", {"a"}},
      {"limit=0", {}},
      {"order=uuid&limit=2&offset=1", {"b", "c"}},
      {"order=uuid&offset=3", {"d"}},
      {"order=uuid&offset=9", {}},
  };
  for (const auto& caso : casos) EXPECT_EQ(uuids(caso.consulta), caso.esperado) << caso.consulta;

  auto selecao = anonimo("GET", "experimentos_index?uuid=eq.a&select=status,uuid");
  EXPECT_EQ(selecao.corpo, R"([{"status":"ativo_visivel","uuid":"a"}])");

  for (const std::string ruim : {"uuid=like.a", "nada=eq.1", "select=nada", "order=uuid.up",
                                 "limit=x", "offset=-1", "modificado_em=gte.ontem"}) {
    espera_erro(anonimo("GET", "experimentos_index?" + ruim), 400);
  }
  espera_erro(anonimo("GET", "tabela_que_nao_existe"), 404);
}

TEST_F(Servidor, ValuesComeBackWithTheirJsonTypesAndAsWritten) {
  backend.inserir("config_sistema", {{"id", 1},
                                     {"versao_atual", "1.10"},
                                     {"obrigatorio", false},
                                     {"url_download", "https://x/y.exe"}});
  backend.inserir("pacotes_conteudo",
                  Json::array({{{"nome", "p1"}, {"versao", 2}, {"ativo", true}},
                               {{"nome", "p2"}, {"versao", "2.0"}, {"ativo", false}},
                               {{"nome", "p3"}, {"versao", "1"}, {"ativo", true}}}));
  auto versao = anonimo("GET", "config_sistema?id=eq.1&select=versao_atual,obrigatorio");
  EXPECT_EQ(versao.corpo, R"([{"versao_atual":"1.10","obrigatorio":false}])");

  auto ativos = anonimo("GET", "pacotes_conteudo?ativo=eq.true&select=id,nome,versao&order=id");
  EXPECT_EQ(ativos.corpo, R"([{"id":1,"nome":"p1","versao":2},{"id":3,"nome":"p3","versao":"1"}])");

  anonimo("POST", "maquinas_ativas",
          R"({"fingerprint":"g","machine_id":"m","ultimo_acesso":"2026-12-16","hostname":"h"})");
  anonimo(
      "POST", "experimentos_acks",
      R"({"uuid":"u","grupo":"g","machine_id":"m","modificado_em":"2026-12-16T10:00:00.120000+00:00"})");
  EXPECT_EQ(anonimo("GET", "experimentos_acks?select=modificado_em").corpo,
            R"([{"modificado_em":"2026-12-16T10:00:00.120000+00:00"}])");
  EXPECT_EQ(
      anonimo("GET", "maquinas_ativas?ultimo_acesso=gte.2026-12-16&select=ultimo_acesso").corpo,
      R"([{"ultimo_acesso":"2026-12-16"}])");
  espera_erro(anonimo("POST", "maquinas_ativas",
                      R"({"fingerprint":"g","machine_id":"n","ultimo_acesso":"amanhã"})"),
              400);
}

TEST_F(Servidor, InsertRefusesDuplicatesWhileMergeDuplicatesUpserts) {
  const std::string linha =
      R"({"uuid":"u","grupo":"g","machine_id":"m","modificado_em":"2026-01-01T00:00:00+00:00"})";
  auto primeira = anonimo("POST", "experimentos_acks", linha, {{"Prefer", "return=minimal"}});
  EXPECT_EQ(primeira.status, 201);
  EXPECT_EQ(primeira.corpo, "");
  espera_erro(anonimo("POST", "experimentos_acks", linha), 409);

  // An array with one duplicate inserts nothing.
  espera_erro(anonimo("POST", "experimentos_acks",
                      R"([{"uuid":"u","grupo":"g","machine_id":"novo"},)" + linha + "]"),
              409);
  EXPECT_EQ(backend.ler("experimentos_acks").size(), 1u);

  for (const std::string prefer : {"resolution=merge-duplicates,return=representation",
                                   "return=representation, resolution=merge-duplicates"}) {
    auto upsert = anonimo(
        "POST", "experimentos_acks",
        R"({"uuid":"u","grupo":"g","machine_id":"m","modificado_em":"2026-02-02T00:00:00+00:00"})",
        {{"Prefer", prefer}});
    EXPECT_EQ(upsert.status, 201);
    EXPECT_EQ(Json::parse(upsert.corpo)[0]["modificado_em"], "2026-02-02T00:00:00+00:00");
  }
  EXPECT_EQ(backend.ler("experimentos_acks").size(), 1u);
  auto projetada = anonimo("POST", "experimentos_acks?select=machine_id",
                           R"({"uuid":"u","grupo":"g","machine_id":"outra"})",
                           {{"Prefer", "return=representation"}});
  EXPECT_EQ(projetada.corpo, R"([{"machine_id":"outra"}])");

  auto com_alvo = anonimo(
      "POST", "experimentos_acks?on_conflict=uuid,grupo,machine_id&columns=uuid,grupo,machine_id",
      R"({"uuid":"u","grupo":"g","machine_id":"m","modificado_em":"ignorado"})",
      {{"Prefer", "resolution=merge-duplicates"}});
  EXPECT_EQ(com_alvo.status, 201) << com_alvo.corpo;
  espera_erro(anonimo("POST", "experimentos_acks?on_conflict=uuid", linha,
                      {{"Prefer", "resolution=merge-duplicates"}}),
              400);
  espera_erro(anonimo("POST", "experimentos_acks", "{nao e json"), 400);
}

TEST_F(Servidor, PatchAndDeleteActOnFiltersOnly) {
  backend.inserir("experimentos_index",
                  Json::array({{{"uuid", "a"}, {"grupo", "g"}, {"status", "ativo_visivel"}},
                               {{"uuid", "b"}, {"grupo", "g"}, {"status", "ativo_visivel"}}}));
  auto patch =
      anonimo("PATCH", "experimentos_index?uuid=eq.a&grupo=eq.g",
              R"({"status":"lixeira","storage_path":null})", {{"Prefer", "return=minimal"}});
  EXPECT_EQ(patch.status, 204);
  EXPECT_EQ(uuids("status=eq.lixeira"), std::vector<std::string>{"a"});

  // Nothing matched: success, and no row is created.
  EXPECT_EQ(anonimo("PATCH", "experimentos_index?uuid=eq.z&grupo=eq.g", R"({"status":"x"})").status,
            204);
  EXPECT_EQ(backend.ler("experimentos_index").size(), 2u);

  auto representacao = anonimo("PATCH", "experimentos_index?uuid=eq.b&grupo=eq.g",
                               R"({"nome":"N"})", {{"Prefer", "return=representation"}});
  EXPECT_EQ(representacao.status, 200);
  EXPECT_EQ(Json::parse(representacao.corpo)[0]["nome"], "N");

  espera_erro(anonimo("PATCH", "experimentos_index", R"({"status":"x"})"), 400);
  // Every installation holds the anonymous key: it changes a group's rows
  // only by naming that one group.
  for (const char* sem_grupo : {"experimentos_index?uuid=eq.b", "experimentos_index?grupo=neq.x"})
    espera_erro(anonimo("PATCH", sem_grupo, R"({"status":"deletado"})"), 400);
  espera_erro(anonimo("DELETE", "experimentos_acks?uuid=eq.b"), 400);
  EXPECT_EQ(uuids("status=eq.deletado"), std::vector<std::string>{});
  espera_erro(anonimo("DELETE", "experimentos_index"), 400);
  EXPECT_EQ(anonimo("DELETE", "experimentos_index?uuid=eq.a&grupo=eq.g").status, 204);
  EXPECT_EQ(anonimo("DELETE", "experimentos_index?uuid=eq.a&grupo=eq.g").status, 204);
  EXPECT_EQ(uuids(""), std::vector<std::string>{"b"});
}

// Inserts and upserts with the anonymous key write one group's rows at a
// time, as changes do: one request cannot mark every institution's
// experiments deleted or replace every group's key backup.
TEST_F(Servidor, AnonymousInsertsAndUpsertsNameOneGroup) {
  backend.inserir("experimentos_index",
                  Json::array({{{"uuid", "a"}, {"grupo", "g1"}, {"status", "ativo_visivel"}},
                               {{"uuid", "b"}, {"grupo", "g2"}, {"status", "ativo_visivel"}}}));
  backend.inserir("chaves_criptografia",
                  Json::array({{{"fingerprint", "g1"}, {"chave_cifrada", "k1"}},
                               {{"fingerprint", "g2"}, {"chave_cifrada", "k2"}}}));
  const http::Cabecalhos upsert = {{"Prefer", "resolution=merge-duplicates"}};
  struct Caso {
    const char* tabela;
    std::string corpo;
    http::Cabecalhos cabecalhos;
  };
  const Caso recusados[] = {
      {"experimentos_index",
       R"([{"uuid":"a","grupo":"g1","status":"deletado"},{"uuid":"b","grupo":"g2","status":"deletado"}])",
       upsert},
      {"chaves_criptografia",
       R"([{"fingerprint":"g1","chave_cifrada":"x"},{"fingerprint":"g2","chave_cifrada":"x"}])",
       upsert},
      {"experimentos_acks",
       R"([{"uuid":"n","grupo":"g1","machine_id":"m"},{"uuid":"n","grupo":"g2","machine_id":"m"}])",
       {}},
      // A row that names no group, or not as text.
      {"maquinas_ativas", R"([{"fingerprint":"g1","machine_id":"m"},{"machine_id":"m2"}])", {}},
      {"maquinas_ativas", R"({"fingerprint":null,"machine_id":"m"})", {}},
      {"experimentos_acks", R"({"uuid":"n","grupo":["g1","g2"],"machine_id":"m"})", {}},
  };
  for (const Caso& caso : recusados) {
    SCOPED_TRACE(caso.corpo);
    espera_erro(anonimo("POST", caso.tabela, caso.corpo, caso.cabecalhos), 400);
  }
  // The group column left out of `columns` names no group either.
  espera_erro(anonimo("POST", "experimentos_acks?columns=uuid,machine_id",
                      R"({"uuid":"n","grupo":"g1","machine_id":"m"})"),
              400);
  EXPECT_EQ(uuids("status=eq.deletado"), std::vector<std::string>{});
  EXPECT_EQ(backend.ler("chaves_criptografia?select=chave_cifrada&order=fingerprint").dump(),
            R"([{"chave_cifrada":"k1"},{"chave_cifrada":"k2"}])");
  EXPECT_TRUE(backend.ler("experimentos_acks").empty());
  EXPECT_TRUE(backend.ler("maquinas_ativas").empty());

  // Several rows of one group, and what the program writes, still go in.
  EXPECT_EQ(
      anonimo(
          "POST", "experimentos_acks",
          R"([{"uuid":"n","grupo":"g1","machine_id":"m1"},{"uuid":"n","grupo":"g1","machine_id":"m2"}])")
          .status,
      201);
  EXPECT_EQ(anonimo("POST", "experimentos_index", R"({"uuid":"a","grupo":"g1","status":"lixeira"})",
                    upsert)
                .status,
            201);
  EXPECT_EQ(uuids("status=eq.lixeira"), std::vector<std::string>{"a"});
  // The service key is not bound to a group.
  EXPECT_EQ(
      pedir(backend.config_servico(), "POST", "experimentos_index", recusados[0].corpo, upsert)
          .status,
      201);
}

TEST_F(Servidor, KeysDecideWhoMayDoWhat) {
  const http::ConfigBackend estranho{backend.url(), "outra-chave"};
  espera_erro(pedir(estranho, "GET", "config_sistema"), 401);
  // One header with a known key is not enough: both must carry one.
  for (const auto& [nome, valor] : http::Cabecalhos{{"apikey", ""}, {"Authorization", ""}}) {
    http::Requisicao req{.url = backend.url() + "/rest/v1/config_sistema",
                         .cabecalhos = http::cabecalhos_backend(backend.config())};
    std::erase_if(req.cabecalhos, [&nome = nome](const auto& c) { return c.first == nome; });
    espera_erro(http::enviar(req), 401);
  }

  // What every installation may not do.
  for (const std::string tabela :
       {"config_sistema", "pacotes_conteudo", "senhas_institucionais", "historico_experimentos"}) {
    espera_erro(anonimo("POST", tabela, "{}"), 401);
  }
  espera_erro(anonimo("PATCH", "config_sistema?id=eq.1", R"({"versao_atual":"9"})"), 401);
  espera_erro(anonimo("DELETE", "pacotes_conteudo?id=eq.1"), 401);
  espera_erro(anonimo("POST", "releases/Vorelian_latest.exe", "x", {}, RaizBackend::objetos), 403);

  // Usage events go in but never come back out.
  EXPECT_EQ(anonimo("POST", "eventos_uso", R"([{"evento":"a","dados":{"x":[1]}},{"evento":"b"}])",
                    {{"Prefer", "return=minimal"}})
                .status,
            201);
  espera_erro(anonimo("GET", "eventos_uso"), 401);
  espera_erro(
      anonimo("POST", "eventos_uso", R"({"evento":"c"})", {{"Prefer", "return=representation"}}),
      401);
  EXPECT_EQ(backend.ler("eventos_uso?select=evento,dados&order=id").dump(),
            R"([{"evento":"a","dados":{"x":[1]}},{"evento":"b","dados":null}])");

  EXPECT_EQ(
      pedir(backend.config_servico(), "PATCH", "config_sistema?id=eq.1", R"({"versao_atual":"9"})")
          .status,
      204);
}

TEST_F(Servidor, HistoryProcedureStoresOneRowFromItsArguments) {
  Json argumentos = {{"p_instituicao", "Escola"},
                     {"p_machine_id", "m"},
                     {"p_hostname", "h"},
                     {"p_numero_maquina", 1},
                     {"p_experimento_nome", "E"},
                     {"p_ambiente", "aula"},
                     {"p_sujeito", "S"},
                     {"p_iniciado_em", "2026-12-16T10:00:00.900000+00:00"},
                     {"p_finalizado_em", "2026-12-16T10:00:59.800000+00:00"},
                     {"p_duracao_segundos", 58},
                     {"p_total_respostas", 0},
                     {"p_total_erros", 0},
                     {"p_total_reforcos", 0},
                     {"p_fase_final", 1},
                     {"p_total_fases", 1},
                     {"p_concluido", false}};
  EXPECT_EQ(anonimo("POST", "rpc/registrar_historico", argumentos.dump()).status, 204);
  auto linhas =
      Json::parse(anonimo("GET", "historico_experimentos?select=*&instituicao=eq.Escola").corpo);
  ASSERT_EQ(linhas.size(), 1u);
  EXPECT_EQ(linhas[0]["concluido"], false);
  EXPECT_EQ(linhas[0]["duracao_segundos"], 58);
  EXPECT_EQ(linhas[0]["iniciado_em"], "2026-12-16T10:00:00.900000+00:00");

  argumentos.erase("p_sujeito");
  espera_erro(anonimo("POST", "rpc/registrar_historico", argumentos.dump()), 400);
  espera_erro(anonimo("POST", "rpc/nao_existe", "{}"), 404);
}

TEST_F(Servidor, PasswordProcedureChangesADigestOnlyForWhoKnowsTheCurrentOne) {
  auto alterar = [&](const std::string& perfil, const std::string& atual, const std::string& novo) {
    return anonimo("POST", "rpc/alterar_senha_inst",
                   Json{{"p_instituicao", "Instituto Paraná"},
                        {"p_perfil", perfil},
                        {"p_hash_atual", atual},
                        {"p_hash_novo", novo}}
                       .dump());
  };
  auto digestos = [&] {
    return anonimo("GET", "senhas_institucionais?instituicao=eq." +
                              http::codificar_caminho("Instituto Paraná") +
                              "&select=hash_professor,hash_pesquisador,hash_tecnico")
        .corpo;
  };
  // No row yet: it is created, whatever the current digest sent.
  EXPECT_EQ(alterar("tecnico", "qualquer", "t1").status, 204);
  EXPECT_EQ(digestos(), R"([{"hash_professor":null,"hash_pesquisador":null,"hash_tecnico":"t1"}])");
  EXPECT_EQ(alterar("professor", "", "p1").status, 204);

  espera_erro(alterar("tecnico", "errado", "t2"), 400);
  espera_erro(alterar("aluno", "", "x"), 400);
  EXPECT_EQ(digestos(), R"([{"hash_professor":"p1","hash_pesquisador":null,"hash_tecnico":"t1"}])");

  EXPECT_EQ(alterar("tecnico", "t1", "t2").status, 204);
  EXPECT_EQ(digestos(), R"([{"hash_professor":"p1","hash_pesquisador":null,"hash_tecnico":"t2"}])");
}

TEST_F(Servidor, InstitutionRenameMovesRowsAndNeverMergesTwoInstitutions) {
  auto renomear = [&](const std::string& fingerprint, const std::string& atual,
                      const std::string& nova) {
    return anonimo(
        "POST", "rpc/alterar_nome_instituicao",
        Json{{"p_fingerprint", fingerprint}, {"p_inst_atual", atual}, {"p_inst_nova", nova}}
            .dump());
  };
  backend.inserir("senhas_institucionais",
                  Json::array({{{"instituicao", "A"}, {"hash_tecnico", "ta"}},
                               {{"instituicao", "B"}, {"hash_tecnico", "tb"}}}));
  backend.inserir(
      "maquinas_ativas",
      Json::array({{{"fingerprint", "A"}, {"machine_id", "m1"}, {"hostname", "a1"}},
                   {{"fingerprint", "fp"}, {"machine_id", "m1"}, {"hostname", "solo"}},
                   {{"fingerprint", "fp"}, {"machine_id", "m2"}, {"hostname", "solo"}}}));
  backend.inserir("experimentos_index", {{"uuid", "x"}, {"grupo", "A"}});

  espera_erro(renomear("", "A", "B"), 409);
  EXPECT_EQ(backend.ler("senhas_institucionais?instituicao=eq.A&select=hash_tecnico").dump(),
            R"([{"hash_tecnico":"ta"}])");

  // A machine without an institution joins A: answered, and nothing lands on
  // A's rows. Any text may come as the fingerprint, another institution's
  // name too, which must not be merged into A either.
  const std::string antes = backend.ler("maquinas_ativas?order=fingerprint,machine_id").dump();
  EXPECT_EQ(renomear("fp", "", "A").status, 204);
  EXPECT_EQ(renomear("B", "", "A").status, 204);
  EXPECT_EQ(backend.ler("maquinas_ativas?order=fingerprint,machine_id").dump(), antes);
  EXPECT_EQ(backend.ler("senhas_institucionais?select=instituicao&order=instituicao").dump(),
            R"([{"instituicao":"A"},{"instituicao":"B"}])");

  // Onto a name without data, the fingerprint's rows move.
  EXPECT_EQ(renomear("fp", "", "D").status, 204);
  EXPECT_EQ(backend.ler("maquinas_ativas?fingerprint=eq.D&select=machine_id").size(), 2u);

  EXPECT_EQ(renomear("fp", "A", "C").status, 204);
  EXPECT_EQ(backend.ler("senhas_institucionais?select=instituicao&order=instituicao").dump(),
            R"([{"instituicao":"B"},{"instituicao":"C"}])");
  EXPECT_EQ(backend.ler("experimentos_index?select=grupo").dump(), R"([{"grupo":"C"}])");
  EXPECT_EQ(backend.ler("maquinas_ativas?fingerprint=eq.C&select=machine_id").size(), 1u);
}

// Each rename is recorded by the procedure alone: the record reads with the
// anonymous key, and no route of that key writes, changes or deletes it.
// Two renames at once from one name: one goes through, the other is told
// the name was left. A name another institution left is in use; a name the
// institution itself went by may be taken back.
TEST_F(Servidor, RenamesAreRecordedByTheProcedureAloneAndNeverRaced) {
  auto renomear = [&](const std::string& atual, const std::string& nova) {
    return anonimo(
        "POST", "rpc/alterar_nome_instituicao",
        Json{{"p_fingerprint", "fp"}, {"p_inst_atual", atual}, {"p_inst_nova", nova}}.dump());
  };
  const auto registros = [&] {
    const http::Resposta r =
        anonimo("GET", "renomeacoes_instituicao?select=nome_anterior,nome_novo&order=id");
    EXPECT_EQ(r.status, 200);
    return r.corpo;
  };
  backend.inserir("experimentos_index", Json::array({{{"uuid", "x"}, {"grupo", "A"}},
                                                     {{"uuid", "y"}, {"grupo", "Z"}}}));

  std::vector<std::thread> ao_mesmo_tempo;
  std::vector<long> status(2);
  for (int i = 0; i < 2; ++i)
    ao_mesmo_tempo.emplace_back([&, i] { status[i] = renomear("A", i ? "C" : "B").status; });
  for (auto& t : ao_mesmo_tempo) t.join();
  std::sort(status.begin(), status.end());
  EXPECT_EQ(status, (std::vector<long>{204, 412}));
  const std::string para = backend.ler("experimentos_index?uuid=eq.x&select=grupo")[0]["grupo"];
  EXPECT_EQ(registros(), R"([{"nome_anterior":"A","nome_novo":")" + para + R"("}])");
  espera_erro(renomear("A", "D"), 412);  // and later still

  // Forged records, changes and deletions are refused, whatever the route.
  const std::string forjado = R"({"nome_anterior":"Z","nome_novo":"A"})";
  espera_erro(anonimo("POST", "renomeacoes_instituicao", forjado), 401);
  espera_erro(anonimo("POST", "renomeacoes_instituicao", "[" + forjado + "]",
                      {{"Prefer", "resolution=merge-duplicates"}}),
              401);
  espera_erro(anonimo("PATCH", "renomeacoes_instituicao?nome_anterior=eq.A", R"({"nome_novo":"Z"})"),
              401);
  espera_erro(anonimo("DELETE", "renomeacoes_instituicao?nome_anterior=eq.A"), 401);
  EXPECT_EQ(registros(), R"([{"nome_anterior":"A","nome_novo":")" + para + R"("}])");

  espera_erro(renomear("Z", "A"), 409);
  EXPECT_EQ(renomear(para, "A").status, 204);
  EXPECT_EQ(backend.ler("experimentos_index?uuid=eq.x&select=grupo").dump(), R"([{"grupo":"A"}])");
}

// The routes besides inserts that could reach two institutions with the
// anonymous key: a change whose body refiles rows under another group, and
// one object deletion naming two groups' objects. Refused, nothing changed;
// the service key is not bound by it.
TEST_F(Servidor, NoAnonymousChangeOrDeletionReachesTwoGroups) {
  backend.inserir("experimentos_index",
                  Json::array({{{"uuid", "x"}, {"grupo", "A"}, {"status", "ativo_visivel"}}}));
  for (const char* corpo : {R"({"grupo":"B"})", R"({"status":"lixeira","grupo":"B"})",
                            R"({"grupo":null})", R"({"grupo":["A"]})"}) {
    SCOPED_TRACE(corpo);
    espera_erro(anonimo("PATCH", "experimentos_index?grupo=eq.A&uuid=eq.x", corpo), 400);
  }
  espera_erro(anonimo("PATCH", "experimentos_acks?grupo=eq.A&grupo=eq.B", R"({"grupo":"B"})"),
              400);
  EXPECT_EQ(backend.ler("experimentos_index?select=grupo,status").dump(),
            R"([{"grupo":"A","status":"ativo_visivel"}])");
  EXPECT_EQ(anonimo("PATCH", "experimentos_index?grupo=eq.A&uuid=eq.x",
                    R"({"grupo":"A","status":"ativo_oculto"})")
                .status,
            204);

  const auto apagar = [&](const Json& prefixos) {
    return anonimo("DELETE", "experimentos-lab", Json{{"prefixes", prefixos}}.dump(), {},
                   RaizBackend::objetos);
  };
  for (const char* caminho : {"A/aula/1.vorx", "A/pesquisa/2.vorx", "B/aula/3.vorx",
                              "A/B/aula/4.vorx"})
    backend.enviar_objeto(std::string("experimentos-lab/") + caminho, "pacote");
  for (const Json& prefixos : {Json{"A/aula/1.vorx", "B/aula/3.vorx"},
                               Json{"A/aula/1.vorx", "A/B/aula/4.vorx"}, Json{"solto.vorx"},
                               Json{"aula/1.vorx"}}) {
    SCOPED_TRACE(prefixos.dump());
    espera_erro(apagar(prefixos), 400);
  }
  EXPECT_EQ(Json::parse(apagar({"A/aula/1.vorx", "A/pesquisa/2.vorx"}).corpo).size(), 2u);
  EXPECT_EQ(anonimo("GET", "experimentos-lab/B/aula/3.vorx", "", {}, RaizBackend::objetos).status,
            200);
  const http::Resposta servico = pedir(
      backend.config_servico(), "DELETE", "experimentos-lab",
      Json{{"prefixes", {"B/aula/3.vorx", "A/B/aula/4.vorx"}}}.dump(), {}, RaizBackend::objetos);
  EXPECT_EQ(Json::parse(servico.corpo).size(), 2u);
}

TEST_F(Servidor, ObjectsUploadReadDeleteAndPublicReleases) {
  const std::string caminho = "experimentos-lab/" + http::codificar_caminho("Inst+ Paraná/sub") +
                              "/aula/" + http::codificar_caminho("u.vorx");
  auto envio = anonimo("POST", caminho, "",
                       {{"Content-Type", "application/octet-stream"}, {"x-upsert", "true"}},
                       RaizBackend::objetos);
  EXPECT_EQ(envio.status, 200);
  EXPECT_EQ(Json::parse(envio.corpo)["Key"], "experimentos-lab/Inst+ Paraná/sub/aula/u.vorx");

  http::ChamadaBackend upload{.metodo = "POST",
                              .raiz = RaizBackend::objetos,
                              .caminho = caminho,
                              .cabecalhos = {{"Content-Type", "application/octet-stream"}},
                              .corpo = std::string("\x00\x01pacote", 8)};
  espera_erro(http::chamar_backend(backend.config(), upload), 409);
  upload.cabecalhos.emplace_back("x-upsert", "true");
  EXPECT_EQ(http::chamar_backend(backend.config(), upload).status, 200);
  EXPECT_EQ(anonimo("GET", caminho, "", {}, RaizBackend::objetos).corpo, upload.corpo);

  auto remocao = anonimo("DELETE", "experimentos-lab",
                         R"({"prefixes":["Inst+ Paraná/sub/aula/u.vorx","Inst+ Paraná/sub/aula/nao.vorx"]})", {},
                         RaizBackend::objetos);
  EXPECT_EQ(remocao.status, 200);
  auto removidos = Json::parse(remocao.corpo);
  ASSERT_EQ(removidos.size(), 1u);
  EXPECT_EQ(removidos[0]["name"], "Inst+ Paraná/sub/aula/u.vorx");
  espera_erro(anonimo("GET", caminho, "", {}, RaizBackend::objetos), 404);

  // Browser clients upload the object as the file part of a form.
  const std::string formulario =
      "--XyZ\r\nContent-Disposition: form-data; name=\"cacheControl\"\r\n\r\n3600\r\n"
      "--XyZ\r\nContent-Disposition: form-data; name=\"\"; filename=\"f.vorx\"\r\n"
      "Content-Type: application/zip\r\n\r\nconteudo\r\n--XyZ--\r\n";
  EXPECT_EQ(anonimo("POST", "experimentos-lab/g/aula/f.vorx", formulario,
                    {{"Content-Type", "multipart/form-data; boundary=XyZ"}}, RaizBackend::objetos)
                .status,
            200);
  auto lido = anonimo("GET", "experimentos-lab/g/aula/f.vorx", "", {}, RaizBackend::objetos);
  EXPECT_EQ(lido.corpo, "conteudo");
  EXPECT_EQ(lido.cabecalho("Content-Type"), "application/zip");

  // Public objects need no key; private ones do.
  backend.enviar_objeto("releases/Vorelian_latest.exe", "MZ");
  backend.enviar_objeto("experimentos-lab/g/aula/p.vorx", "segredo");
  EXPECT_EQ(http::enviar(
                {.url = backend.url() + "/storage/v1/object/public/releases/Vorelian_latest.exe"})
                .corpo,
            "MZ");
  espera_erro(http::enviar({.url = backend.url() +
                                   "/storage/v1/object/public/experimentos-lab/g/aula/p.vorx"}),
              400);
  espera_erro(
      http::enviar({.url = backend.url() + "/storage/v1/object/experimentos-lab/g/aula/p.vorx"}),
      401);
}

TEST_F(Servidor, InjectedFaultsHitTheirRouteAndTheLogKeepsEachRequest) {
  backend.servidor().injetar_falha("GET", "/rest/v1/config_sistema", {.status = 503, .vezes = 1});
  backend.servidor().injetar_falha("", "/rest/v1/pacotes_conteudo", {.corpo_nao_json = true});
  espera_erro(anonimo("GET", "config_sistema?id=eq.1"), 503);
  EXPECT_EQ(anonimo("GET", "config_sistema?id=eq.1").corpo, "[]");
  auto html = anonimo("GET", "pacotes_conteudo");
  EXPECT_EQ(html.status, 200);
  EXPECT_TRUE(Json::parse(html.corpo, nullptr, false).is_discarded());
  EXPECT_EQ(anonimo("POST", "eventos_uso", R"({"evento":"x"})").status, 201);

  auto log = backend.servidor().requisicoes();
  ASSERT_EQ(log.size(), 4u);
  EXPECT_EQ(log[0].metodo, "GET");
  EXPECT_EQ(log[0].caminho, "/rest/v1/config_sistema");
  EXPECT_EQ(log[0].consulta, "id=eq.1");
  EXPECT_EQ(log[3].corpo, R"({"evento":"x"})");
}

// Copying or writing a value recurses once per level of nesting: a deep body
// is refused before anything walks it, and the server stays up.
TEST_F(Servidor, DeeplyNestedBodiesAreRefusedAndTheServerStaysUp) {
  const auto aninhado = [](size_t niveis) {
    return std::string(niveis, '[') + std::string(niveis, ']');
  };
  const std::string fundo = aninhado(70000);
  const std::vector<std::pair<std::string, std::string>> pedidos = {
      {"eventos_uso", fundo},
      {"eventos_uso", R"({"evento":"e","dados":)" + fundo + "}"},
      {"chaves_criptografia", R"({"fingerprint":"f","chave_cifrada":)" + fundo + "}"},
      {"rpc/registrar_historico", R"({"p_instituicao":)" + fundo + "}"},
  };
  for (const auto& [rota, corpo] : pedidos) espera_erro(anonimo("POST", rota, corpo), 400);
  espera_erro(pedir(backend.config(), "DELETE", "experimentos-lab", R"({"prefixes":)" + fundo + "}",
                    {}, RaizBackend::objetos),
              400);

  const std::string no_limite = aninhado(comum::PROFUNDIDADE_MAXIMA_JSON - 1);
  EXPECT_EQ(anonimo("POST", "eventos_uso", R"({"evento":"e","dados":)" + no_limite + "}").status,
            201);
  EXPECT_EQ(backend.ler("eventos_uso?select=dados").at(0).at("dados").dump(), no_limite);
}

// The backend's clients quote every column name they send; quotes only
// delimit, and the name inside is still checked against the table.
TEST_F(Servidor, QuotedColumnNamesAreAcceptedAndStillChecked) {
  // Quotes and blanks travel percent-encoded, as the clients send them.
  const auto codificada = [](std::string consulta) {
    for (size_t i = 0; (i = consulta.find_first_of("\" ", i)) != std::string::npos;)
      consulta.replace(i, 1, consulta[i] == '"' ? "%22" : "%20");
    return consulta;
  };
  auto inserir = [&](const std::string& consulta, const Json& linhas, http::Cabecalhos extras = {}) {
    return anonimo("POST", "chaves_criptografia?" + codificada(consulta), linhas.dump(),
                   std::move(extras));
  };
  EXPECT_EQ(inserir(R"(columns="fingerprint","chave_cifrada")",
                    Json::array({{{"fingerprint", "f1"}, {"chave_cifrada", "k1"}, {"outra", 1}}}))
                .status,
            201);
  EXPECT_EQ(inserir(R"(on_conflict="fingerprint"&columns="fingerprint", "chave_cifrada")",
                    Json::array({{{"fingerprint", "f1"}, {"chave_cifrada", "k2"}}}),
                    {{"Prefer", "resolution=merge-duplicates"}})
                .status,
            201);
  auto lidas = anonimo("GET", "chaves_criptografia?" + codificada(R"(select="fingerprint",)"
                                                                  R"(chave_cifrada&"chave_cifrada")"
                                                                  R"(=neq.k3&order="fingerprint".desc)"));
  EXPECT_EQ(lidas.corpo, R"([{"fingerprint":"f1","chave_cifrada":"k2"}])");

  for (const std::string ruim : {R"(select="nada")", R"(select="fingerprint)",
                                 R"(select="finger,print")", R"(select="")", R"("nada"=eq.1)",
                                 R"(order="nada".desc)"}) {
    espera_erro(anonimo("GET", "chaves_criptografia?" + codificada(ruim)), 400);
  }
  espera_erro(inserir(R"(columns="fingerprint","nada")", Json::array({{{"fingerprint", "f3"}}})),
              400);
}

// Object names are text: a NUL byte or bytes that are not UTF-8 are refused
// and nothing is stored under them.
TEST_F(Servidor, ObjectNamesWithNulOrInvalidUtf8AreRefused) {
  for (const std::string& nome : {std::string("a\0b.vorx", 8), std::string("a\xFF.vorx"),
                                 std::string("\xC0\xAF.vorx"), std::string("\xED\xA0\x80.vorx")}) {
    const std::string caminho = "experimentos-lab/g/" + http::codificar_caminho(nome);
    espera_erro(anonimo("POST", caminho, "", {{"x-upsert", "true"}}, RaizBackend::objetos), 400);
    espera_erro(anonimo("GET", caminho, "", {}, RaizBackend::objetos), 404);
  }
  EXPECT_EQ(anonimo("POST", "experimentos-lab/g/" + http::codificar_caminho("é ok.vorx"), "x", {},
                    RaizBackend::objetos)
                .status,
            200);
}

http::Resposta pedir_sem_chave(const std::string& url) {
  return http::enviar({.url = url, .prazo = http::Prazo::total(std::chrono::seconds(20))});
}

// The program's server keeps no request log; the tests' log keeps only the
// latest requests, each body cut, whatever arrives (keyless ones included).
TEST(ServidorRegistro, ProgramKeepsNoLogAndTheTestsLogIsBounded) {
  OpcoesServidor opcoes{.chave_anonima = "a", .chave_servico = "s"};
  {
    ::vorelian::servidor::Servidor programa(opcoes);
    const std::string url = "http://127.0.0.1:" + std::to_string(programa.iniciar());
    EXPECT_EQ(pedir_sem_chave(url + "/rest/v1/eventos_uso").status, 401);
    EXPECT_EQ(pedir_sem_chave(url + "/nada").status, 404);
    EXPECT_TRUE(programa.requisicoes().empty());
  }
  opcoes.requisicoes_registradas = 3;
  ::vorelian::servidor::Servidor testes(opcoes);
  const std::string url = "http://127.0.0.1:" + std::to_string(testes.iniciar());
  const std::string grande(CORPO_REGISTRADO_MAXIMO * 3, 'x');
  EXPECT_EQ(http::enviar({.metodo = "POST", .url = url + "/rest/v1/eventos_uso", .corpo = grande})
                .status,
            401);
  for (int i = 0; i < 5; ++i) pedir_sem_chave(url + "/nada?i=" + std::to_string(i));
  auto log = testes.requisicoes();
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[0].consulta, "i=2");
  EXPECT_EQ(log[2].consulta, "i=4");
  testes.limpar_requisicoes();
  EXPECT_EQ(http::enviar({.metodo = "POST", .url = url + "/rest/v1/eventos_uso", .corpo = grande})
                .status,
            401);
  log = testes.requisicoes();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].corpo, grande.substr(0, CORPO_REGISTRADO_MAXIMO));
  EXPECT_EQ(log[0].tamanho_corpo, grande.size());
}

constexpr std::chrono::seconds ESPERA_MAXIMA{20};

// A socket connected to the server on `porta` within `prazo`, or -1. Its
// reads and writes give up after ESPERA_MAXIMA, so no test waits unbounded.
int conectar(int porta, std::chrono::milliseconds prazo = ESPERA_MAXIMA) {
  const int sock = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
  sockaddr_in endereco{};
  endereco.sin_family = AF_INET;
  endereco.sin_port = htons(static_cast<uint16_t>(porta));
  endereco.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  int erro = ::connect(sock, reinterpret_cast<sockaddr*>(&endereco), sizeof endereco) == 0
                 ? 0
                 : errno;
  if (erro == EINPROGRESS) {
    pollfd espera{sock, POLLOUT, 0};
    socklen_t tamanho = sizeof erro;
    erro = ::poll(&espera, 1, static_cast<int>(prazo.count())) == 1 &&
                   ::getsockopt(sock, SOL_SOCKET, SO_ERROR, &erro, &tamanho) == 0
               ? erro
               : ETIMEDOUT;
  }
  const timeval limite{.tv_sec = ESPERA_MAXIMA.count(), .tv_usec = 0};
  if (erro != 0 || ::fcntl(sock, F_SETFL, 0) != 0 ||
      ::setsockopt(sock, SOL_SOCKET, SO_RCVTIMEO, &limite, sizeof limite) != 0 ||
      ::setsockopt(sock, SOL_SOCKET, SO_SNDTIMEO, &limite, sizeof limite) != 0) {
    ::close(sock);
    return -1;
  }
  return sock;
}

// Room for `quantos` more open files in this process; fails when the hard
// limit allows fewer.
void abrir_espaco_para_arquivos(rlim_t quantos) {
  rlimit limite{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &limite), 0);
  if (limite.rlim_cur < quantos + 256) limite.rlim_cur = std::min(limite.rlim_max, quantos + 256);
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &limite), 0);
  ASSERT_GE(limite.rlim_cur, quantos + 256);
}

const std::string CABECA_POR_ACABAR = "GET /rest/v1/config_sistema HTTP/1.1\r\nHost: x\r\n";

// Clients that each send `inicio`, connected one after the other (each
// within 5 s, or it and the rest count as failed), then send the rest a byte
// every 100 ms, for up to 30 s, from one thread, until the server hangs up;
// `cortados` counts those it hung up on.
struct ClientesLentos {
  std::atomic<bool> parar = false;
  std::atomic<int> cortados = 0;
  int falhas = 0;
  std::vector<int> socks;
  std::thread gotejar;

  ClientesLentos(int porta, int quantos, const std::string& inicio = CABECA_POR_ACABAR) {
    for (int i = 0; i < quantos; ++i) {
      const int sock = conectar(porta, std::chrono::seconds(5));
      if (sock < 0 || ::send(sock, inicio.data(), inicio.size(), MSG_NOSIGNAL) < 0) {
        falhas = quantos - i;  // the rest would wait as long each
        if (sock >= 0) ::close(sock);
        break;
      }
      socks.push_back(sock);
    }
    gotejar = std::thread([this] {
      std::vector<bool> vivo(socks.size(), true);
      for (int n = 0; n < 300 && !parar; ++n) {
        for (size_t i = 0; i < socks.size(); ++i)
          if (vivo[i] && ::send(socks[i], "X", 1, MSG_NOSIGNAL | MSG_DONTWAIT) < 0) {
            vivo[i] = false;
            ++cortados;
          }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
      }
    });
  }
  ~ClientesLentos() {
    parar = true;
    gotejar.join();
    for (const int sock : socks) ::close(sock);
  }
};

// The status a normal request gets within 10 s, far less than any slow
// client's deadline here.
int status_de_pedido_normal(int porta) {
  return http::enviar({.url = "http://127.0.0.1:" + std::to_string(porta) + "/nada",
                       .prazo = http::Prazo::total(std::chrono::seconds(10))})
      .status;
}

// Waits up to 20 s for the server to hang up on `quantos` of `lentos`.
void esperar_cortados(const ClientesLentos& lentos, int quantos) {
  const auto inicio = std::chrono::steady_clock::now();
  while (lentos.cortados < quantos &&
         std::chrono::steady_clock::now() - inicio < std::chrono::seconds(20)) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

// A server whose requests may take `prazo` to arrive, and `quantos` slow
// clients on it sending `inicio` (see ClientesLentos).
struct ServidorComLentos {
  static OpcoesServidor opcoes(std::chrono::seconds prazo) {
    OpcoesServidor opcoes{.chave_anonima = "a", .chave_servico = "s"};
    opcoes.prazo_leitura = prazo;
    return opcoes;
  }
  ServidorComLentos(std::chrono::seconds prazo, int quantos,
                    const std::string& inicio = CABECA_POR_ACABAR)
      : servidor(opcoes(prazo)), porta(servidor.iniciar()), lentos(porta, quantos, inicio) {}

  ::vorelian::servidor::Servidor servidor;
  const int porta;
  ClientesLentos lentos;
};

// Slow clients, more than any pool of threads would hold, never keep a
// normal request waiting: it comes after all of them (so they were taken
// first) and is answered while every one of them is still connected,
// within a time-out far shorter than their deadline.
TEST(ServidorConexoes, SlowClientsHoldNoOtherRequest) {
  constexpr int LENTOS = 400;
  abrir_espaco_para_arquivos(2 * LENTOS);
  ServidorComLentos com(std::chrono::seconds(60), LENTOS);
  ASSERT_EQ(com.lentos.falhas, 0);
  EXPECT_EQ(status_de_pedido_normal(com.porta), 404);
  EXPECT_EQ(com.lentos.cortados, 0);
}

// Clients whose headers are in but whose large body trickles hold only a
// share of the workers: a normal request after them is answered at once,
// not once their read deadline frees a worker.
TEST(ServidorConexoes, SlowBodiesHoldNoOtherRequest) {
  constexpr int LENTOS = 200;
  abrir_espaco_para_arquivos(2 * LENTOS);
  ServidorComLentos com(std::chrono::seconds(30), LENTOS,
                        "POST /rest/v1/eventos_uso HTTP/1.1\r\nHost: x\r\napikey: a\r\n"
                        "Content-Length: 100000\r\n\r\n");
  ASSERT_EQ(com.lentos.falhas, 0);
  EXPECT_EQ(status_de_pedido_normal(com.porta), 404);
  // Those beyond the share are answered 503 and closed, or take the place
  // of one slower still: never more than the share is kept.
  constexpr int COM_CORPO = 16;
  esperar_cortados(com.lentos, LENTOS - COM_CORPO);
  EXPECT_EQ(com.lentos.cortados, LENTOS - COM_CORPO);
}

// A client that sends its headers a byte at a time is cut off at the
// request's read deadline, however long it would go on.
TEST(ServidorConexoes, SlowClientsAreCutOffAtTheReadDeadline) {
  ServidorComLentos com(std::chrono::seconds(1), 20);
  ASSERT_EQ(com.lentos.falhas, 0);
  // Their own 30 s would fail this.
  esperar_cortados(com.lentos, 20);
  EXPECT_EQ(com.lentos.cortados, 20);
}

size_t memoria_residente() {
  std::ifstream statm("/proc/self/statm");
  size_t total = 0, residente = 0;
  statm >> total >> residente;
  return residente * static_cast<size_t>(::sysconf(_SC_PAGESIZE));
}

// Sends `cabecalhos` and then declared-but-endless body bytes until the
// server answers; returns the answer's status line.
std::string enviar_corpo_enorme(int porta, const std::string& cabecalhos) {
  const int sock = conectar(porta);
  EXPECT_GE(sock, 0);
  ::send(sock, cabecalhos.data(), cabecalhos.size(), MSG_NOSIGNAL);
  const std::string bloco(64 * 1024, 'x');
  std::string resposta;
  for (size_t enviados = 0; enviados < (100u << 20);) {
    pollfd espera{sock, POLLIN, 0};
    if (::poll(&espera, 1, 0) > 0) break;
    const ssize_t n = ::send(sock, bloco.data(), bloco.size(), MSG_NOSIGNAL);
    if (n <= 0) break;
    enviados += static_cast<size_t>(n);
  }
  char buffer[4096];
  ssize_t n;
  while ((n = ::recv(sock, buffer, sizeof buffer, 0)) > 0) resposta.append(buffer, n);
  ::close(sock);
  return resposta.substr(0, resposta.find("\r\n"));
}

// A body over its route's cap is refused from its declared length, unread,
// so the server's memory does not grow by it; a body within the cap works.
TEST_F(Servidor, BodiesOverTheirRoutesCapAreRefusedUnread) {
  const int porta = backend.servidor().porta();
  const std::string chaves = "apikey: " + backend.config().chave +
                             "\r\nAuthorization: Bearer " + backend.config().chave + "\r\n";
  const size_t antes = memoria_residente();
  using namespace std::string_literals;
  for (const std::string& rota :
       {"/rest/v1/eventos_uso"s, "/storage/v1/object/experimentos-lab/x"s}) {
    // A chunked body announces no length: it is refused as one over the cap.
    for (const std::string& cabecalho :
         {"Content-Length: 60000000\r\n"s, "Expect: 100-continue\r\nContent-Length: 60000000\r\n"s,
          "Transfer-Encoding: chunked\r\n"s}) {
      SCOPED_TRACE(rota + " " + cabecalho);
      EXPECT_EQ(enviar_corpo_enorme(porta, "POST " + rota + " HTTP/1.1\r\nHost: x\r\n" + chaves +
                                               cabecalho + "\r\n"),
                "HTTP/1.1 413 Payload Too Large");
    }
  }
  EXPECT_LT(memoria_residente(), antes + (16u << 20));

  // The caps leave room for what the routes take.
  const std::string eventos = Json(std::vector<Json>(
      500, Json{{"evento", "e"}, {"dados", std::string(1000, 'd')}})).dump();
  EXPECT_EQ(anonimo("POST", "eventos_uso", eventos).status, 201);
  EXPECT_EQ(pedir(backend.config(), "POST", "experimentos-lab/g/pacote.bin",
                  std::string(15 << 20, 'p'), {{"Content-Type", "application/octet-stream"}},
                  RaizBackend::objetos)
                .status,
            200);
}

// Sends `pedido` on a connection of its own and returns everything the server
// answered until it closed the connection.
std::string trocar(int porta, const std::string& pedido) {
  const int sock = conectar(porta);
  EXPECT_GE(sock, 0);
  for (size_t enviados = 0; enviados < pedido.size();) {
    const ssize_t n =
        ::send(sock, pedido.data() + enviados, pedido.size() - enviados, MSG_NOSIGNAL);
    if (n <= 0) break;  // the server stopped reading: its answer is waiting
    enviados += static_cast<size_t>(n);
  }
  std::string resposta;
  char buffer[4096];
  ssize_t n;
  while ((n = ::recv(sock, buffer, sizeof buffer, 0)) > 0) resposta.append(buffer, n);
  ::close(sock);
  return resposta;
}

std::string linha_de_status(const std::string& resposta) {
  return resposta.substr(0, resposta.find("\r\n"));
}

// A request without body whose line and headers take exactly `tamanho`
// bytes: headers of a kilobyte, the rest in the query.
std::string cabeca_de(size_t tamanho) {
  const std::string linha_minima = "GET /nada? HTTP/1.1\r\n";
  const std::string cabecalho = "Y: " + std::string(1000, 'v') + "\r\n";
  const std::string fim = "Connection: close\r\n\r\n";
  std::string cabecalhos;
  while (linha_minima.size() + cabecalhos.size() + cabecalho.size() + fim.size() <= tamanho)
    cabecalhos += cabecalho;
  const size_t resto = tamanho - linha_minima.size() - cabecalhos.size() - fim.size();
  return "GET /nada?" + std::string(resto, 'q') + " HTTP/1.1\r\n" + cabecalhos + fim;
}

// The request line and headers together are capped: many small headers are
// answered 431 as soon as the cap is passed, without the server holding
// them, while a request just under the cap is served.
TEST_F(Servidor, HeadersOverTheCapAreRefusedUnheld) {
  const int porta = backend.servidor().porta();
  const std::string inicio = "GET /nada HTTP/1.1\r\nHost: x\r\n";
  std::string cabecalhos;
  while (cabecalhos.size() < 4 * ServidorHttp::CABECA_MAXIMA)
    cabecalhos += "X-" + std::to_string(cabecalhos.size()) + ": v\r\n";
  const std::string recusa = trocar(porta, inicio + cabecalhos + "Connection: close\r\n\r\n");
  EXPECT_EQ(linha_de_status(recusa), "HTTP/1.1 431 Request Header Fields Too Large");
  EXPECT_TRUE(Json::parse(recusa.substr(recusa.find("\r\n\r\n") + 4), nullptr, false).is_object())
      << recusa;

  EXPECT_EQ(linha_de_status(trocar(porta, cabeca_de(ServidorHttp::CABECA_MAXIMA))),
            "HTTP/1.1 404 Not Found");
  EXPECT_EQ(linha_de_status(trocar(porta, cabeca_de(ServidorHttp::CABECA_MAXIMA + 1))),
            "HTTP/1.1 431 Request Header Fields Too Large");
}

// Line ends and header lines that parsers read apart are refused at once:
// a bare LF (held until its deadline before), and a Transfer-Encoding with
// a blank before its colon or folded onto a second line, which was ignored
// while the body was read by its Content-Length.
TEST_F(Servidor, RequestsReadApartByOtherParsersAreRefused) {
  const int porta = backend.servidor().porta();
  const std::string corpo = "0\r\n\r\nGET /escondido HTTP/1.1\r\nHost: x\r\n\r\n";
  const std::string tamanho = "Content-Length: " + std::to_string(corpo.size()) + "\r\n";
  for (const std::string& pedido :
       {std::string("GET /nada HTTP/1.1\nHost: x\n\n"),
        std::string("GET /nada HTTP/1.1\r\nHost: x\nConnection: close\r\n\r\n"),
        "POST /nada HTTP/1.1\r\nHost: x\r\nTransfer-Encoding : chunked\r\n" + tamanho +
            "\r\n" + corpo,
        "POST /nada HTTP/1.1\r\nHost: x\r\nTransfer-Encoding:\r\n chunked\r\n" + tamanho +
            "\r\n" + corpo}) {
    SCOPED_TRACE(pedido);
    const auto inicio = std::chrono::steady_clock::now();
    const std::string resposta = trocar(porta, pedido);
    EXPECT_EQ(linha_de_status(resposta), "HTTP/1.1 400 Bad Request");
    EXPECT_EQ(resposta.find("HTTP/1.1", 1), std::string::npos) << resposta;
    EXPECT_LT(std::chrono::steady_clock::now() - inicio, ESPERA_MAXIMA);
  }
  EXPECT_EQ(linha_de_status(trocar(porta, "GET /nada HTTP/1.1\r\nHost: x\r\n"
                                          "Connection: close\r\n\r\n")),
            "HTTP/1.1 404 Not Found");
}

// A client may close its side once its request is sent: it is answered all
// the same.
TEST_F(Servidor, ARequestSentWholeBeforeTheClientClosesItsSideIsAnswered) {
  const int sock = conectar(backend.servidor().porta());
  ASSERT_GE(sock, 0);
  const std::string pedido = "GET /nada HTTP/1.1\r\nHost: x\r\n\r\n";
  ASSERT_EQ(::send(sock, pedido.data(), pedido.size(), MSG_NOSIGNAL),
            static_cast<ssize_t>(pedido.size()));
  ::shutdown(sock, SHUT_WR);
  std::string resposta;
  char buffer[4096];
  ssize_t n;
  while ((n = ::recv(sock, buffer, sizeof buffer, 0)) > 0) resposta.append(buffer, n);
  ::close(sock);
  EXPECT_EQ(linha_de_status(resposta), "HTTP/1.1 404 Not Found");
}

// Two lengths that disagree leave the body's end in doubt: the request is
// refused, and what follows it is never read as a request of its own.
TEST_F(Servidor, ConflictingContentLengthsAreRefused) {
  const int porta = backend.servidor().porta();
  const std::string chaves = "apikey: " + backend.config().chave + "\r\nAuthorization: Bearer " +
                             backend.config().chave + "\r\n";
  const std::string escondido =
      "POST /rest/v1/eventos_uso HTTP/1.1\r\nHost: x\r\n" + chaves +
      "Content-Type: application/json\r\nContent-Length: 14\r\n\r\n{\"evento\":\"x\"}";
  for (const std::string& comprimentos :
       {"Content-Length: 2\r\nContent-Length: " + std::to_string(2 + escondido.size()) + "\r\n",
        std::string("Content-Length: 2, 2\r\n"), std::string("Content-Length: -2\r\n")}) {
    SCOPED_TRACE(comprimentos);
    const std::string resposta = trocar(porta, "POST /rest/v1/eventos_uso HTTP/1.1\r\nHost: x\r\n" +
                                                   chaves + "Content-Type: application/json\r\n" +
                                                   comprimentos + "\r\n{}" + escondido);
    EXPECT_EQ(linha_de_status(resposta), "HTTP/1.1 400 Bad Request");
    EXPECT_EQ(resposta.find("HTTP/1.1", 1), std::string::npos) << resposta;
  }
  EXPECT_TRUE(backend.ler("eventos_uso").empty());

  // The same length twice is one length.
  EXPECT_EQ(linha_de_status(trocar(
                porta, "POST /rest/v1/eventos_uso HTTP/1.1\r\nHost: x\r\nConnection: close\r\n" +
                           chaves + "Content-Type: application/json\r\nContent-Length: 14\r\n" +
                           "Content-Length: 14\r\n\r\n{\"evento\":\"x\"}")),
            "HTTP/1.1 201 Created");
}

TEST_F(Servidor, ConcurrentBurstLosesNothing) {
  constexpr int THREADS = 8, POR_THREAD = 25;
  std::atomic<int> falhas = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < THREADS; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < POR_THREAD; ++i) {
        try {
          Json evento = {
              {"evento", "e"}, {"versao", std::to_string(t)}, {"fingerprint", std::to_string(i)}};
          if (anonimo("POST", "eventos_uso", evento.dump()).status != 201) ++falhas;
        } catch (const std::exception&) {
          ++falhas;
        }
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(falhas, 0);
  EXPECT_EQ(backend.ler("eventos_uso?select=id").size(), static_cast<size_t>(THREADS * POR_THREAD));
}


// Bodies whose headers are in and whose bytes trickle, as many as `quantos`
// at once: each sends `cabeca` and then a byte every 250 ms, and opens again
// at once when the server cuts it, for up to 30 s or until stopped.
struct CorposGotejantes {
  std::atomic<bool> parar = false;
  std::atomic<int> reabertos = 0;
  std::thread gotejar;

  CorposGotejantes(int porta, int quantos, std::string cabeca) {
    gotejar = std::thread([this, porta, quantos, cabeca] {
      std::vector<int> socks(static_cast<size_t>(quantos), -1);
      const auto abrir = [&] {
        const int sock = conectar(porta, std::chrono::seconds(2));
        if (sock >= 0 && ::send(sock, cabeca.data(), cabeca.size(), MSG_NOSIGNAL) < 0) {
          ::close(sock);
          return -1;
        }
        return sock;
      };
      const auto fim = std::chrono::steady_clock::now() + std::chrono::seconds(30);
      while (!parar && std::chrono::steady_clock::now() < fim) {
        for (int& sock : socks) {
          if (sock >= 0 && ::send(sock, "x", 1, MSG_NOSIGNAL | MSG_DONTWAIT) == 1) continue;
          if (sock >= 0) {
            ::close(sock);
            ++reabertos;
          }
          sock = abrir();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
      }
      for (const int sock : socks)
        if (sock >= 0) ::close(sock);
    });
  }
  ~CorposGotejantes() {
    parar = true;
    gotejar.join();
  }
};

// Strangers that trickle bodies, far more than the workers kept for bodies,
// never have a package upload at a normal rate refused: the slowest body
// makes way for it.
TEST_F(Servidor, UploadsAreAnsweredWhileStrangersTrickleBodies) {
  abrir_espaco_para_arquivos(200);
  const std::string chaves = "apikey: " + backend.config().chave +
                             "\r\nAuthorization: Bearer " + backend.config().chave + "\r\n";
  CorposGotejantes gotejantes(backend.servidor().porta(), 40,
                              "POST /storage/v1/object/experimentos-lab/g/lento.bin HTTP/1.1\r\n"
                              "Host: x\r\n" + chaves + "Content-Length: 1000000\r\n\r\n");
  // Every slot for bodies is taken, and the strangers are cut and back.
  const auto inicio = std::chrono::steady_clock::now();
  while (gotejantes.reabertos < 40 &&
         std::chrono::steady_clock::now() - inicio < std::chrono::seconds(15))
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  const std::string pacote(4 << 20, 'p');
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(pedir(backend.config(), "POST", "experimentos-lab/g/pacote" + std::to_string(i),
                    pacote, {{"Content-Type", "application/octet-stream"}}, RaizBackend::objetos)
                  .status,
              200);
  }
}

// The two slow bodies reach the workers at once, one of them already idle:
// the thread woken for the first must not count as free for the second, or
// the normal request after them waits for a body's deadline.
TEST(ServidorConexoes, ARequestAfterTwoSlowBodiesIsServedAtOnce) {
  const std::string cabeca =
      "POST /rest/v1/eventos_uso HTTP/1.1\r\nHost: x\r\nContent-Length: 100000\r\n\r\n";
  for (int rodada = 0; rodada < 3; ++rodada) {
    SCOPED_TRACE(rodada);
    ServidorComLentos com(std::chrono::seconds(60), 0);
    ASSERT_EQ(status_de_pedido_normal(com.porta), 404);  // one worker, idle now
    const int a = conectar(com.porta), b = conectar(com.porta);
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));  // both in the room
    ::send(a, cabeca.data(), cabeca.size(), MSG_NOSIGNAL);
    ::send(b, cabeca.data(), cabeca.size(), MSG_NOSIGNAL);
    EXPECT_EQ(status_de_pedido_normal(com.porta), 404);
    ::close(a);
    ::close(b);
  }
}

// Refused requests whose clients go on sending are read and dropped by the
// waiting room: they hold no worker, so a normal request is answered long
// before a worker each for their discard would have let it through.
TEST(ServidorConexoes, RefusedRequestsThatKeepSendingHoldNoWorker) {
  constexpr int RECUSADOS = 1000;
  abrir_espaco_para_arquivos(2 * RECUSADOS);
  ServidorComLentos com(std::chrono::seconds(60), RECUSADOS, "GET /nada HTTP/1.1\nHost: x\n\n");
  ASSERT_EQ(com.lentos.falhas, 0);
  EXPECT_EQ(status_de_pedido_normal(com.porta), 404);
}

// The program's own server, run apart with its standard output read for
// its address; stopped with SIGTERM.
class ServidorFilho {
 public:
  // `descritores`: the soft limit of open files it is started with.
  explicit ServidorFilho(rlim_t descritores) {
    const char* build = std::getenv("VORELIAN_TESTE_BUILD");
    if (!build) throw std::runtime_error("VORELIAN_TESTE_BUILD is not set");
    const std::string programa = std::string(build) + "/servidor/vorelian-servidor";
    std::vector<std::string> ambiente = {
        std::string("VORELIAN_SERVIDOR_CHAVE_ANONIMA=") + teste::BackendTeste::CHAVE_ANONIMA,
        std::string("VORELIAN_SERVIDOR_CHAVE_SERVICO=") + teste::BackendTeste::CHAVE_SERVICO};
    // A sanitizer build holds freed blocks back for a while: that is not
    // the server's memory.
    std::string asan = "ASAN_OPTIONS=quarantine_size_mb=16";
    for (char** v = environ; *v; ++v) {
      const std::string_view variavel(*v);
      if (variavel.starts_with("ASAN_OPTIONS="))
        asan = std::string(variavel) + ":quarantine_size_mb=16";
      else if (variavel.starts_with("LSAN_") || variavel.starts_with("UBSAN_"))
        ambiente.emplace_back(variavel);
    }
    ambiente.push_back(asan);
    std::vector<char*> envp;
    for (std::string& v : ambiente) envp.push_back(v.data());
    envp.push_back(nullptr);
    char* argv[] = {const_cast<char*>(programa.c_str()), nullptr};
    int tubo[2];
    if (::pipe2(tubo, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    pid_ = ::fork();
    if (pid_ == 0) {
      rlimit limite{};
      ::getrlimit(RLIMIT_NOFILE, &limite);
      limite.rlim_cur = std::min(descritores, limite.rlim_max);
      ::setrlimit(RLIMIT_NOFILE, &limite);
      ::dup2(tubo[1], STDOUT_FILENO);
      ::execve(programa.c_str(), argv, envp.data());
      ::_exit(127);
    }
    ::close(tubo[1]);
    std::string saida;
    char bloco[256];
    pollfd espera{tubo[0], POLLIN, 0};
    while (saida.find('\n') == std::string::npos && ::poll(&espera, 1, 20000) == 1) {
      const ssize_t n = ::read(tubo[0], bloco, sizeof bloco);
      if (n <= 0) break;
      saida.append(bloco, static_cast<size_t>(n));
    }
    ::close(tubo[0]);
    const size_t dois_pontos = saida.rfind(':');
    if (pid_ < 0 || saida.find('\n') == std::string::npos || dois_pontos == std::string::npos)
      throw std::runtime_error("the server did not start: " + saida);
    porta_ = std::atoi(saida.c_str() + dois_pontos + 1);
  }
  ~ServidorFilho() {
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
  }
  int porta() const { return porta_; }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(porta_); }

  // A line of /proc/<pid>/`arquivo` that starts with `inicio`.
  std::string linha(const std::string& arquivo, const std::string& inicio) const {
    std::ifstream entrada("/proc/" + std::to_string(pid_) + "/" + arquivo);
    for (std::string linha; std::getline(entrada, linha);)
      if (linha.starts_with(inicio)) return linha;
    return "";
  }
  size_t memoria_residente() const {
    return std::stoull(linha("status", "VmRSS:").substr(6)) * 1024;
  }

 private:
  pid_t pid_ = -1;
  int porta_ = 0;
};

// Started under the usual soft limit of 1,024 open files, the server raises
// it to what it watches; when the room is full, its oldest connections make
// way, so a normal client is never turned away by thousands of strangers
// that each sent a byte.
TEST(ServidorConexoes, ThousandsOfOneByteConnectionsTurnNoNormalClientAway) {
  constexpr int LENTAS = 5000;
  abrir_espaco_para_arquivos(LENTAS + 100);
  ServidorFilho filho(1024);
  const std::string limite = filho.linha("limits", "Max open files");
  ASSERT_FALSE(limite.empty());
  EXPECT_GE(std::stoull(limite.substr(std::string("Max open files").size())),
            Antessala::CONEXOES_MAXIMAS)
      << limite;

  // Each slow connection sends one byte; they are opened while normal
  // requests go on, and kept open until the last of them.
  std::atomic<bool> abertas = false, parar = false;
  std::atomic<int> falhas = 0;
  std::thread abrir([&] {
    std::vector<int> socks;
    for (int i = 0; i < LENTAS; ++i) {
      const int sock = conectar(filho.porta(), std::chrono::seconds(5));
      if (sock < 0 || ::send(sock, "G", 1, MSG_NOSIGNAL) != 1) ++falhas;
      if (sock >= 0) socks.push_back(sock);
    }
    abertas = true;
    while (!parar) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    for (const int sock : socks) ::close(sock);
  });
  int pedidos = 0;
  while (!abertas || pedidos < 5) {
    EXPECT_EQ(status_de_pedido_normal(filho.porta()), 404) << "request " << pedidos;
    ++pedidos;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  parar = true;
  abrir.join();
  EXPECT_EQ(falhas, 0);
}

// Clients that ask for a large answer and never read it hold neither
// workers nor memory: the room keeps a bounded part of their answers and
// cuts them off, and a normal request is answered meanwhile.
TEST(ServidorConexoes, ClientsThatNeverReadALargeAnswerHoldNoMemory) {
  ServidorFilho filho(1024);
  const http::ConfigBackend servico{filho.url(), teste::BackendTeste::CHAVE_SERVICO};
  ASSERT_EQ(http::chamar_backend(servico, {.metodo = "POST",
                                           .raiz = RaizBackend::objetos,
                                           .caminho = "releases/grande.bin",
                                           .cabecalhos = {{"Content-Type", "application/zip"}},
                                           .corpo = std::string(22 << 20, 'g'),
                                           .prazo = http::Prazo::total(std::chrono::seconds(60))})
                .status,
            200);
  const std::string pedido =
      "GET /storage/v1/object/public/releases/grande.bin HTTP/1.1\r\nHost: x\r\n\r\n";
  std::vector<int> surdos;
  for (int i = 0; i < 16; ++i) {
    const int sock = conectar(filho.porta());
    ASSERT_GE(sock, 0);
    const int pequeno = 4096;  // keeps what the kernel holds for it small
    ::setsockopt(sock, SOL_SOCKET, SO_RCVBUF, &pequeno, sizeof pequeno);
    ::send(sock, pedido.data(), pedido.size(), MSG_NOSIGNAL);
    surdos.push_back(sock);
  }
  EXPECT_EQ(status_de_pedido_normal(filho.porta()), 404);
  std::this_thread::sleep_for(std::chrono::seconds(1));
  const size_t residente = filho.memoria_residente();
  EXPECT_LT(residente, size_t{300} << 20) << (residente >> 20) << " MiB";
  for (const int sock : surdos) ::close(sock);
}
}  // namespace
}  // namespace vorelian::servidor
