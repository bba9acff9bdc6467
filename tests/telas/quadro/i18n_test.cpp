// Translations: the stored language, damaged or missing files, placeholder filling,
// and choosing a language.
#include "telas/quadro/i18n.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "fundacao/configuracao.h"
#include "fundacao/instalacao_teste.h"

namespace vorelian::telas {
namespace {

namespace fs = std::filesystem;
using nlohmann::ordered_json;

// Runs first: a fresh process has not loaded anything yet.
TEST(I18nAntesDeCarregar, LookupGivesTheKeyAndLanguageIsPortuguese) {
  // With nothing loaded, the key itself comes back and any arguments are ignored, so callers get a
  // visible text and no exception.
  EXPECT_EQ(t("comum.voltar"), "comum.voltar");
  EXPECT_EQ(t("selecao.ola", {{"nome", "P01"}}), "selecao.ola");
  EXPECT_EQ(idioma_atual(), "pt");
}

class I18n : public teste::TesteComInstalacao {
 protected:
  // The folder has to exist before SetUp writes into it: an ofstream creates no folders and would
  // fail without a word.
  I18n() { fs::create_directories(PASTA_IDIOMAS()); }

  // Binary mode keeps the bytes exactly as given, which the damaged-file cases need. The temporary
  // stream closes at the end of the statement, so the file is complete before a load reads it.
  static void escrever(const fs::path& caminho, const std::string& conteudo) {
    std::ofstream(caminho, std::ios::binary) << conteudo;
  }
  static void idioma_arquivo(const std::string& codigo, const std::string& conteudo) {
    escrever(PASTA_IDIOMAS() / (codigo + ".json"), conteudo);
  }
  void SetUp() override {
    // "so.pt" is in this table alone, and "branco" has outer spaces that must survive. No "es"
    // file is written, which the test of choosing a language relies on.
    idioma_arquivo("pt", R"({"comum.voltar": "Voltar", "selecao.ola": "Olá, {nome}!",
                           "so.pt": "só em português", "branco": "  Voltar  "})");
    idioma_arquivo("en", R"({"comum.voltar": "Back", "selecao.ola": "Hello, {nome}!"})");
  }
};

TEST_F(I18n, StoredLanguageIsLoadedWithoutACode) {
  salvar_config({{"idioma", "en"}});
  carregar();
  EXPECT_EQ(idioma_atual(), "en");
  EXPECT_EQ(t("comum.voltar"), "Back");
  // Moves away from English first, so the empty code has to read the stored "en" again; merely
  // keeping the loaded table would leave "pt".
  carregar("pt");
  carregar("");
  EXPECT_EQ(idioma_atual(), "en");
  // The English table is its own file: Portuguese texts do not stand in.
  EXPECT_EQ(t("so.pt"), "so.pt");
}

TEST_F(I18n, UnusableSettingsGivePortuguese) {
  const struct {
    const char* nome;
    const char* conteudo;  // nullptr: no settings file
  } casos[] = {
      {"missing", nullptr},
      {"not JSON", "{idioma: en"},
      {"not an object", R"(["en"])"},
      {"without the key", R"({"modo_janela": "maximizado"})"},
      {"code not a text", R"({"idioma": 7})"},
      {"unsupported code", R"({"idioma": "de"})"},
      {"code leaving the folder", R"({"idioma": "../idiomas/en"})"},
  };
  // In the last row the path ends in a supported code, yet the whole value is refused like "de".
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nome);
    fs::remove(caminho_config());
    if (caso.conteudo) escrever(caminho_config(), caso.conteudo);
    // English is loaded first so that "pt" can only come from the next load, not from the row
    // before.
    carregar("en");
    carregar();
    EXPECT_EQ(idioma_atual(), "pt");
    EXPECT_EQ(t("comum.voltar"), "Voltar");
  }
}

TEST_F(I18n, DamagedFileGivesAnEmptyTableInTheChosenLanguage) {
  // One bad spot discards the whole table, even where "comum.voltar" itself reads well: a byte
  // order mark, an invalid UTF-8 byte, a number too large for a double, or arrays nested 100000
  // deep.
  for (const std::string& conteudo :
       {std::string("{not json"), std::string("\xEF\xBB\xBF{\"comum.voltar\": \"Back\"}"),
        std::string("[\"Back\"]"), std::string("{\"comum.voltar\": \"Ba\xFF\"}"),
        std::string("{\"comum.voltar\": \"Back\", \"n\": 1e400}"),
        "{\"comum.voltar\": \"Back\", \"n\": " + std::string(100000, '[') +
            std::string(100000, ']') + "}"}) {
    SCOPED_TRACE(conteudo.substr(0, 60));
    // With Portuguese loaded, a table wrongly kept from before would show as "Voltar" instead of
    // the key.
    carregar("pt");
    idioma_arquivo("en", conteudo);
    carregar("en");
    EXPECT_EQ(idioma_atual(), "en");
    EXPECT_EQ(t("comum.voltar"), "comum.voltar");
  }
}

TEST_F(I18n, NoFileAtAllGivesAnEmptyPortugueseTable) {
  // English falls back to Portuguese for want of a file, and Portuguese has none either, so only
  // the keys are left.
  fs::remove_all(PASTA_IDIOMAS());
  carregar("en");
  EXPECT_EQ(idioma_atual(), "pt");
  EXPECT_EQ(t("comum.voltar"), "comum.voltar");
}

TEST_F(I18n, PlaceholderFilling) {
  carregar("pt");
  EXPECT_EQ(t("selecao.ola", {{"nome", "P01"}}), "Olá, P01!");
  // Arguments the text doesn't name are ignored.
  EXPECT_EQ(t("selecao.ola", {{"nome", "P01"}, {"extra", 1}}), "Olá, P01!");
  EXPECT_EQ(t("selecao.ola"), "Olá, {nome}!");
  EXPECT_EQ(t("nao.existe", {{"nome", "P01"}}), "nao.existe");
  EXPECT_EQ(t("branco"), "  Voltar  ");

  // The new texts count only after the next load, since lookups use the table in memory.
  idioma_arquivo("pt", R"({
    "duas": "{a} e {b} {{literal}}",
    "chaves": "{{x}} vale {n}",
    "sem_nome": "{} {a}",
    "aberta": "{a} {b",
    "fechada": "{a} b}",
    "aninhada": "{a{b}}",
    "formato": "{a:>5}"})");
  carregar("pt");
  const struct {
    const char* chave;
    std::string esperado;
  } casos[] = {
      {"duas", "{a} e {b} {{literal}}"},  // b missing: nothing filled, braces as written
      {"chaves", "{x} vale 2.5"},
      {"sem_nome", "{} {a}"},
      {"aberta", "{a} {b"},
      {"fechada", "{a} b}"},
      {"aninhada", "{a{b}}"},
      {"formato", "{a:>5}"},
  };
  // Filling is all or nothing. With a and n given, "chaves" turns {{x}} into {x} and {n} into 2.5,
  // but "sem_nome" keeps even its {a}, because the {} beside it is malformed.
  for (const auto& caso : casos) {
    EXPECT_EQ(t(caso.chave, {{"a", "A"}, {"n", 2.5}}), caso.esperado) << caso.chave;
  }
  // Without arguments the text isn't processed at all, so doubled braces stay doubled.
  EXPECT_EQ(t("chaves"), "{{x}} vale {n}");
  EXPECT_EQ(t("duas", {{"a", true}, {"b", 3}}), "True e 3 {literal}");
}

TEST_F(I18n, ChoosingALanguageStoresItAndReloads) {
  salvar_config({{"modo_janela", "maximizado"}, {"idioma", "pt"}, {"sessoes_total", 3}});
  definir_idioma("en");
  // Only "idioma" changes; the other settings keep their values and, as ordered_json compares
  // order too, their places.
  EXPECT_EQ(ler_config(),
            (ordered_json{{"modo_janela", "maximizado"}, {"idioma", "en"}, {"sessoes_total", 3}}));
  EXPECT_EQ(t("comum.voltar"), "Back");

  // A language without its file is stored as chosen while Portuguese shows.
  definir_idioma("es");
  EXPECT_EQ(ler_config()["idioma"], "es");
  EXPECT_EQ(idioma_atual(), "pt");

  // Settings that can't be parsed don't block the choice: they are replaced by an object holding
  // the language alone.
  escrever(caminho_config(), "{damaged");
  definir_idioma("en");
  EXPECT_EQ(ler_config(), (ordered_json{{"idioma", "en"}}));
}

TEST_F(I18n, FailedStoreLeavesLanguageAndTable) {
  carregar("pt");
  fs::create_directory(caminho_config());  // a folder in the file's place: the write fails
  // The English file exists, so a load made before the store would show here as "en". Storing has
  // to come first for a failure to change nothing.
  EXPECT_THROW(definir_idioma("en"), std::system_error);
  EXPECT_EQ(idioma_atual(), "pt");
  EXPECT_EQ(t("comum.voltar"), "Voltar");
}

// A text without fields gives an empty set, which is still a result; a malformed one gives no
// result. Doubled braces are literal, so {{x}} adds no name.
TEST(CamposDoTexto, NamesOrMalformed) {
  EXPECT_EQ(campos_do_texto("Olá, {nome}! {{x}} {n}"), (std::set<std::string>{"nome", "n"}));
  EXPECT_EQ(campos_do_texto("sem campos"), std::set<std::string>{});
  for (const char* ruim : {"{", "}", "{}", "{a", "a}", "{a{b}}"}) {
    EXPECT_FALSE(campos_do_texto(ruim)) << ruim;
  }
}

}  // namespace
}  // namespace vorelian::telas
