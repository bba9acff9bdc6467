// What counts as a JSON body and as a first row, whatever the exchange.
#include "plataforma/http/linhas.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace vorelian::http {
namespace {

using Json = nlohmann::ordered_json;
using ::testing::HasSubstr;

// Feeds hand-made answers of status 200 to corpo_json and parsed lists to primeira_linha, with no
// server involved. Both report bad content as ErroHttp, and an empty list is no failure but simply
// gives no row.
Resposta com_corpo(std::string corpo) {
  Resposta resposta;
  resposta.status = 200;
  resposta.corpo = std::move(corpo);
  return resposta;
}

TEST(CorpoJson, RefusesEveryBodyTheOutsideJsonRulesRefuseSayingWhy) {
  EXPECT_EQ(corpo_json(com_corpo(R"([{"a": "ç"}])")), Json::parse(R"([{"a": "ç"}])"));
  EXPECT_EQ(corpo_json(com_corpo("{}")), Json::object());

  // 600 lists inside one another are well-formed JSON, so only a depth limit can refuse them.
  const std::string fundo = std::string(600, '[') + std::string(600, ']');
  const struct {
    const char* nome;
    std::string corpo;
  } casos[] = {
      {"empty", ""},
      {"cut short", R"([{"a": 1})"},
      {"two values", "[] []"},
      {"not UTF-8", "[\"\xff\"]"},
      {"nested too deep", fundo},
      {"a number beyond a double", "[1e999]"},
  };
  // Caught by hand because the message is checked too, which EXPECT_THROW alone would not do.
  for (const auto& c : casos) {
    try {
      corpo_json(com_corpo(c.corpo));
      ADD_FAILURE() << c.nome << ": accepted";
    } catch (const ErroHttp& e) {
      EXPECT_THAT(e.what(), HasSubstr("not JSON")) << c.nome;
    }
  }
}

TEST(PrimeiraLinha, IsTheFirstObjectNothingForNoRowsAndAFailureOtherwise) {
  EXPECT_EQ(primeira_linha(Json::array()), std::nullopt);
  EXPECT_EQ(primeira_linha(Json::parse(R"([{"a": 1}, {"b": 2}])")), Json::parse(R"({"a": 1})"));
  // Only the first element counts: the object in second place does not rescue a list that starts
  // with 1.
  for (const char* linhas : {"[null]", "[1, {}]", "[[{}]]", R"(["{}"])"})
    EXPECT_THROW(primeira_linha(Json::parse(linhas)), ErroHttp) << linhas;
}

}  // namespace
}  // namespace vorelian::http
