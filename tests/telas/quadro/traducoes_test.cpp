// The shipped translation files against the source: every key the code looks
// up, directly or as a translated drop-down's prefix and normalised key, must
// have a text in every language, every file must read as a flat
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
#include <string_view>
#include <vector>

#include "comum/json.h"
#include "telas/quadro/i18n.h"
#include "telas/quadro/utils.h"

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

// Where the string literal starting at `inicio` (its opening quote) ends,
// just past its closing quote.
size_t fim_do_literal(std::string_view codigo, size_t inicio) {
  size_t i = inicio + 1;
  while (i < codigo.size() && codigo[i] != '"') i += codigo[i] == '\\' ? 2 : 1;
  return std::min(i + 1, codigo.size());
}

std::vector<std::string> literais(std::string_view codigo) {
  std::vector<std::string> encontrados;
  for (size_t i = codigo.find('"'); i != std::string_view::npos; i = codigo.find('"', i)) {
    const size_t fim = fim_do_literal(codigo, i);
    encontrados.emplace_back(codigo.substr(i + 1, fim - i - 2));
    i = fim;
  }
  return encontrados;
}

// The bracketed text opening at `inicio` ("(" or "{"), without its brackets,
// split at its top-level commas.
std::vector<std::string_view> argumentos(std::string_view codigo, size_t inicio) {
  std::vector<std::string_view> partes;
  int profundidade = 0;
  size_t comeco = inicio + 1;
  for (size_t i = inicio; i < codigo.size(); ++i) {
    const char c = codigo[i];
    if (c == '"') {
      i = fim_do_literal(codigo, i) - 1;
    } else if (c == '(' || c == '{' || c == '[') {
      ++profundidade;
    } else if (c == ')' || c == '}' || c == ']') {
      if (--profundidade == 0) {
        partes.push_back(codigo.substr(comeco, i - comeco));
        return partes;
      }
    } else if (c == ',' && profundidade == 1) {
      partes.push_back(codigo.substr(comeco, i - comeco));
      comeco = i + 1;
    }
  }
  return partes;  // unbalanced: what was read
}

// The literals of the expression `texto`, or, when it holds none, of the
// initialisers of the names it uses that are defined in `codigo`
// (NAME = {...}, NAME{...}, NAME = "...").
std::vector<std::string> literais_resolvidos(std::string_view texto, const std::string& codigo) {
  std::vector<std::string> encontrados = literais(texto);
  if (!encontrados.empty()) return encontrados;
  static const std::regex nome(R"([A-Za-z_][A-Za-z0-9_]*)");
  const std::string expressao(texto);
  for (std::sregex_iterator it(expressao.begin(), expressao.end(), nome), fim; it != fim; ++it) {
    const std::regex definicao("\\b" + it->str() + R"(\s*(=(?!=)\s*)?[{"])");
    std::smatch m;
    if (!std::regex_search(codigo, m, definicao)) continue;
    const size_t abre = static_cast<size_t>(m.position(0) + m.length(0) - 1);
    const std::vector<std::string> achados =
        codigo[abre] == '"'
            ? literais(std::string_view(codigo).substr(abre, fim_do_literal(codigo, abre) - abre))
            : literais(std::string_view(codigo).substr(
                  abre, std::string_view(codigo).find('}', abre) - abre));
    encontrados.insert(encontrados.end(), achados.begin(), achados.end());
  }
  return encontrados;
}

// The translation keys of the drop-downs built in `codigo`
// (criar<DropdownI18n>(pai, keys, prefix, ...)); a drop-down whose keys or
// prefix cannot be read goes to `ilegiveis` by its position.
std::vector<std::string> chaves_de_dropdowns(const std::string& codigo,
                                             std::vector<size_t>& ilegiveis) {
  static const std::regex construcao(R"(DropdownI18n\s*>\s*\()");
  std::vector<std::string> chaves;
  for (std::sregex_iterator it(codigo.begin(), codigo.end(), construcao), fim; it != fim; ++it) {
    const size_t abre = static_cast<size_t>(it->position(0) + it->length(0) - 1);
    const auto args = argumentos(codigo, abre);
    const auto valores =
        args.size() > 2 ? literais_resolvidos(args[1], codigo) : std::vector<std::string>{};
    const auto prefixo =
        args.size() > 2 ? literais_resolvidos(args[2], codigo) : std::vector<std::string>{};
    if (valores.empty() || prefixo.size() != 1) {
      ilegiveis.push_back(abre);
      continue;
    }
    for (const std::string& valor : valores) chaves.push_back(prefixo[0] + normalizar_chave(valor));
  }
  return chaves;
}

// Keys written as the first argument of t("...") anywhere under src/, and
// those the translated drop-downs look up.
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
    std::vector<size_t> ilegiveis;
    for (const std::string& chave : chaves_de_dropdowns(codigo, ilegiveis)) {
      chaves.emplace(chave, item.path());
    }
    for (size_t posicao : ilegiveis) {
      ADD_FAILURE() << item.path() << " at offset " << posicao
                    << ": a drop-down whose keys or prefix this test cannot read (write them as "
                       "literals, or as a named list and constant in the same file)";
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

TEST(Traducoes, DropDownKeysAreReadFromTheirConstruction) {
  const std::string codigo = R"(
    const std::vector<std::string> PRIMEIRA = {"Sorteada", "Fixa"};
    const std::vector<std::string> DEMAIS{"Sorteada", "Manter da fase anterior"};
    constexpr const char* PREFIXO_TIPO = "editor.tipo_";
    const bool primeira = indice == 0;
    kit::criar<DropdownI18n>(pai, primeira ? PRIMEIRA : DEMAIS, "editor.alvo_", var.nome(),
        [this](const std::string& c) { f(c, "x"); }, kit::OpcoesMenuOpcoes{.largura = 140});
    kit::criar<telas::DropdownI18n>(pai, std::vector<std::string>{"Sem texto", "Só texto"},
                                    PREFIXO_TIPO);
    kit::criar<DropdownI18n>(pai, chaves_da_fase(), "editor.x_");
  )";
  std::vector<size_t> ilegiveis;
  EXPECT_EQ(chaves_de_dropdowns(codigo, ilegiveis),
            (std::vector<std::string>{"editor.alvo_sorteada", "editor.alvo_fixa",
                                      "editor.alvo_sorteada", "editor.alvo_manter_da_fase_anterior",
                                      "editor.tipo_sem_texto", "editor.tipo_so_texto"}));
  EXPECT_EQ(ilegiveis.size(), 1u);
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
