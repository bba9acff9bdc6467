// Reading a table's rows from the stand-in backend: the rows as the table
// holds them, and every way an answer fails, each an ErroHttp.
#include "plataforma/http/linhas.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "suporte/servidor_teste.h"

namespace vorelian::http {
namespace {

using Json = nlohmann::ordered_json;
using ::testing::HasSubstr;

class Linhas : public teste::TesteComBackend {
 protected:
  // An answer of 200 whose body is exactly `corpo`: the object store serves
  // any bytes, which no table would.
  ChamadaBackend servindo(const std::string& corpo) {
    backend.enviar_objeto("releases/resposta.json", corpo);
    return {.raiz = RaizBackend::objetos, .caminho = "public/releases/resposta.json"};
  }
};

TEST_F(Linhas, ATableQueryAnswersItsMatchingRows) {
  backend.inserir("chaves_criptografia",
                  Json::array({{{"fingerprint", "g1"}, {"chave_cifrada", "k1"}},
                               {{"fingerprint", "g2"}, {"chave_cifrada", "k2"}}}));
  EXPECT_EQ(ler_linhas(backend.config(),
                       {.caminho = "chaves_criptografia?fingerprint=eq.g2&select=chave_cifrada"}),
            Json::parse(R"([{"chave_cifrada": "k2"}])"));
  EXPECT_EQ(ler_linhas(backend.config(), {.caminho = "chaves_criptografia?fingerprint=eq.g3"}),
            Json::array());
}

TEST_F(Linhas, EveryFailedOrUnreadableAnswerIsAnErroHttp) {
  const std::string tabela = "/rest/v1/chaves_criptografia";
  const ChamadaBackend consulta{.caminho = "chaves_criptografia"};
  const struct {
    const char* nome;
    servidor::Falha falha;
    const char* motivo;
  } casos[] = {
      {"error status", {.status = 500}, "HTTP 500"},
      {"redirect", {.redirecionar_para = "http://127.0.0.1:1/x"}, "HTTP 302"},
      {"HTML body", {.corpo_nao_json = true}, "not JSON"},
      {"body cut short", {.corpo_truncado = true}, ""},
  };
  for (const auto& c : casos) {
    backend.servidor().injetar_falha("GET", tabela, c.falha);
    try {
      ler_linhas(backend.config(), consulta);
      ADD_FAILURE() << c.nome << ": accepted";
    } catch (const ErroHttp& e) {
      EXPECT_THAT(e.what(), HasSubstr(c.motivo)) << c.nome;
    }
  }
  backend.servidor().limpar_falhas();

  // A whole answer of 200 that does not read as a list of rows.
  for (const auto& [corpo, motivo] : {std::pair{R"([{"a": 1})", "not JSON"},
                                      std::pair{"", "not JSON"},
                                      std::pair{R"({"a": 1})", "not a JSON list"},
                                      std::pair{"null", "not a JSON list"}}) {
    try {
      ler_linhas(backend.config(), servindo(corpo));
      ADD_FAILURE() << corpo << ": accepted";
    } catch (const ErroHttp& e) {
      EXPECT_THAT(e.what(), HasSubstr(motivo)) << corpo;
    }
  }

  // An answer of any size is never read whole: the call's default cap ends it.
  EXPECT_THROW(
      ler_linhas(backend.config(),
                 servindo("[" + std::string(LIMITE_RESPOSTA_BACKEND - 1, ' ') + "]")),
      ErroCorpoGrande);

  backend.servidor().limpar_requisicoes();
  EXPECT_THROW(ler_linhas({"", "k"}, consulta), ErroHttp);
  EXPECT_TRUE(backend.servidor().requisicoes().empty());
}

}  // namespace
}  // namespace vorelian::http
