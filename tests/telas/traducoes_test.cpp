// The shipped translation files against the source: every key the code looks
// up must have a text in every language, every file must read as a flat
// object of texts, and a text's placeholders must be the same in every
// language (a renamed placeholder would leave that language's text unfilled).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "comum/json.h"
#include "telas/i18n.h"

namespace vorelian::telas {
namespace {

namespace fs = std::filesystem;

const fs::path FONTES = VORELIAN_FONTES;

std::string ler(const fs::path& caminho) {
  std::ifstream entrada(caminho, std::ios::binary);
  std::ostringstream conteudo;
  conteudo << entrada.rdbuf();
  return conteudo.str();
}

// Keys written as the first argument of t("...") anywhere under src/.
std::map<std::string, fs::path> chaves_usadas() {
  static const std::regex chamada(R"((?:^|[^A-Za-z0-9_])t\(\s*"([^"\\]+)\")");
  std::map<std::string, fs::path> chaves;
  for (const auto& item : fs::recursive_directory_iterator(FONTES / "src")) {
    const auto extensao = item.path().extension();
    if (!item.is_regular_file() || (extensao != ".cpp" && extensao != ".h")) continue;
    const std::string codigo = ler(item.path());
    for (std::sregex_iterator it(codigo.begin(), codigo.end(), chamada), fim; it != fim; ++it) {
      chaves.emplace((*it)[1].str(), item.path());
    }
  }
  return chaves;
}

using Tabela = std::map<std::string, std::string>;

Tabela tabela(std::string_view codigo) {
  const fs::path arquivo = FONTES / "recursos/dados/idiomas" / (std::string(codigo) + ".json");
  const comum::LeituraJson leitura = comum::ler_json(arquivo);
  Tabela textos;
  EXPECT_EQ(leitura.estado, comum::EstadoLeitura::ok) << arquivo << ": " << leitura.erro;
  if (!leitura.valor.is_object()) {
    ADD_FAILURE() << arquivo << " does not hold an object";
    return textos;
  }
  for (const auto& [chave, valor] : leitura.valor.items()) {
    EXPECT_TRUE(valor.is_string()) << arquivo << ": " << chave;
    if (valor.is_string()) textos.emplace(chave, valor.get<std::string>());
  }
  return textos;
}

TEST(Traducoes, EveryLanguageHasEveryKeyWithTheSamePlaceholders) {
  std::map<std::string_view, Tabela> tabelas;
  for (const auto& idioma : IDIOMAS) tabelas[idioma.codigo] = tabela(idioma.codigo);
  const Tabela& referencia = tabelas.at("pt");

  for (const auto& [chave, arquivo] : chaves_usadas()) {
    for (const auto& [codigo, textos] : tabelas) {
      EXPECT_TRUE(textos.count(chave)) << chave << " (used in " << arquivo.filename().string()
                                       << ") has no text in " << codigo << ".json";
    }
  }
  for (const auto& [codigo, textos] : tabelas) {
    for (const auto& [chave, texto] : textos) {
      const auto campos = campos_do_texto(texto);
      EXPECT_TRUE(campos) << codigo << ".json: malformed braces in " << chave;
      const auto pt = referencia.find(chave);
      if (pt == referencia.end()) {
        ADD_FAILURE() << codigo << ".json: " << chave << " is not in pt.json";
        continue;
      }
      EXPECT_EQ(campos, campos_do_texto(pt->second))
          << codigo << ".json: placeholders of " << chave;
    }
    EXPECT_EQ(textos.size(), referencia.size()) << codigo << ".json lacks keys of pt.json";
  }
}

}  // namespace
}  // namespace vorelian::telas
