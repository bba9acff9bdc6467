// The usage-data choice and consent as the settings hold them, the five keys of a
// recorded event, nothing recorded with the choice off, and the anonymous tag.
#include "analytics/coletor.h"

#include <gtest/gtest.h>

#include <regex>
#include <stdexcept>

#include "analytics/fila.h"
#include "comum/arquivo.h"
#include "fundacao/configuracao.h"
#include "fundacao/instalacao_teste.h"

namespace vorelian::analytics {
namespace {

namespace fs = std::filesystem;
using comum::escrever_atomico;
using comum::ler_arquivo;
using nlohmann::ordered_json;

class Coletor : public teste::TesteComInstalacao {};

TEST_F(Coletor, ChoiceAndConsentDefaultsAndWrites) {
  EXPECT_TRUE(coletor::analytics_ativo());
  EXPECT_FALSE(coletor::consent_mostrado());
  coletor::definir_ativo(false);
  // The whole text is compared: only the key that was set is written, indented by two spaces, with
  // no newline at the end.
  EXPECT_EQ(ler_arquivo(caminho_config()), "{\n  \"analytics\": false\n}");
  EXPECT_FALSE(coletor::analytics_ativo());

  alterar_config("idioma", "es");
  coletor::marcar_consent_mostrado();
  coletor::definir_ativo(true);
  // ordered_json compares objects in key order, so this also shows that turning the choice back on
  // changes "analytics" in its first place and keeps the other keys.
  EXPECT_EQ(ler_config(), ordered_json::parse(R"({"analytics": true, "idioma": "es",
                                                 "analytics_consent_shown": true})"));
  EXPECT_TRUE(coletor::consent_mostrado());
}

TEST_F(Coletor, DamagedSettingsReadAsOnAndNotShown) {
  // The text breaks off inside `false`, so it is not valid JSON. Both reads must fall back to
  // their defaults instead of throwing.
  escrever_atomico(caminho_config(), "{\"analytics\": fal");
  EXPECT_TRUE(coletor::analytics_ativo());
  EXPECT_FALSE(coletor::consent_mostrado());
}

TEST_F(Coletor, ChoiceNotStoredWithoutDataFolder) {
  // Without the folder the write must neither throw nor create it again, and the next read gives
  // the default, on.
  fs::remove_all(PASTA_DADOS());
  coletor::definir_ativo(false);
  EXPECT_FALSE(fs::exists(PASTA_DADOS()));
  EXPECT_TRUE(coletor::analytics_ativo());
}

TEST_F(Coletor, RecordHasItsFiveKeysInOrder) {
  coletor::registrar("sessao_iniciada", {{"perfil", "aluno"}, {"idioma", "pt"}, {"num_fases", 3}});
  // Recorded without data, to show below that "dados" is then an empty object rather than absent.
  coletor::registrar("app_aberto");
  const fila::Leitura lidos = fila::ler_todos();
  ASSERT_EQ(lidos.registros.size(), 2u);

  const ordered_json& sessao = lidos.registros[0];
  std::vector<std::string> chaves;
  // items() walks an ordered_json in insertion order, so the vector checks the order of the keys
  // as well as their names.
  for (const auto& [chave, valor] : sessao.items()) chaves.push_back(chave);
  EXPECT_EQ(chaves, (std::vector<std::string>{"evento", "versao", "fingerprint", "timestamp_utc",
                                              "dados"}));
  EXPECT_EQ(sessao["evento"], "sessao_iniciada");
  EXPECT_EQ(sessao["versao"], "1.4.2");
  EXPECT_EQ(sessao["fingerprint"], coletor::fingerprint_anonimo());
  EXPECT_EQ(sessao["fingerprint"].get<std::string>().size(), 8u);
  // regex_match must cover the whole string, so a zone suffix would fail. The fraction may be
  // absent, but if present it has exactly six digits.
  EXPECT_TRUE(std::regex_match(sessao["timestamp_utc"].get<std::string>(),
                               std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d(\.\d{6})?)")));
  // Comparing the dumped text also fixes the order of the caller's own keys and keeps 3 a number.
  EXPECT_EQ(sessao["dados"].dump(), R"({"perfil":"aluno","idioma":"pt","num_fases":3})");
  EXPECT_EQ(lidos.registros[1]["dados"], ordered_json::object());
}

TEST_F(Coletor, NothingIsRecordedWithTheChoiceOff) {
  // Queue content placed beforehand must stay byte for byte the same when an event is dropped. The
  // second half removes the file and shows that a dropped event does not create one either.
  escrever_atomico(fila::ARQUIVO_FILA(), "{\"a\": 1}");
  coletor::definir_ativo(false);
  coletor::registrar("app_aberto");
  EXPECT_EQ(ler_arquivo(fila::ARQUIVO_FILA()), "{\"a\": 1}");

  fs::remove(fila::ARQUIVO_FILA());
  coletor::registrar("app_aberto");
  EXPECT_FALSE(fs::exists(fila::ARQUIVO_FILA()));
}

// The fingerprint source is passed in, so each case picks its own: 65 characters are cut to eight,
// three are kept whole, and a source that throws gives the fixed word.
TEST(TagAnonima, FirstEightCharactersOrUnknown) {
  EXPECT_EQ(coletor::tag_anonima([] { return std::string(64, 'a') + "b"; }), "aaaaaaaa");
  EXPECT_EQ(coletor::tag_anonima([] { return std::string("abc"); }), "abc");
  EXPECT_EQ(coletor::tag_anonima([]() -> std::string { throw std::runtime_error("x"); }),
            "desconhecido");
}

}  // namespace
}  // namespace vorelian::analytics
