// The rules behind the participant screens: which pseudonyms are accepted,
// which experiments are offered and in what order, and what the cards and
// the instructions show.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "telas/participante/nome_experimento.h"
#include "telas/participante/tela_identificacao.h"
#include "telas/participante/tela_instrucoes.h"
#include "telas/participante/tela_selecao.h"

namespace vorelian::telas {
namespace {

using Json = nlohmann::ordered_json;

// Each row pairs what is typed with the name and the error expected back. Blanks go from both ends
// while the one inside "Ana Paula" stays, and a no-break or ideographic space counts as blank just
// like a tab. Accents and dots pass, and so do 600 letters, unshortened.
TEST(Pseudonimo, TrimsEveryUnicodeBlankAndRefusesWhatIsLeftEmptyOrForbidden) {
  struct Caso {
    std::string digitado, nome;
    ErroPseudonimo erro;
  };
  const std::vector<Caso> casos = {
      {"", "", ErroPseudonimo::vazio},
      {" \t \n", "", ErroPseudonimo::vazio},
      {"\u00a0\u3000\u2003", "", ErroPseudonimo::vazio},
      {"\u00a0 Ana Paula\t\u2009", "Ana Paula", ErroPseudonimo::nenhum},
      {"joão.2024 ç", "joão.2024 ç", ErroPseudonimo::nenhum},
      {std::string(600, 'x'), std::string(600, 'x'), ErroPseudonimo::nenhum},
  };
  for (const Caso& c : casos) {
    const Pseudonimo p = validar_pseudonimo(c.digitado);
    EXPECT_EQ(p.erro, c.erro) << c.digitado;
    // A refused pseudonym is judged by its error alone, so the name column of the refused rows is
    // not compared.
    if (c.erro == ErroPseudonimo::nenhum) {
      EXPECT_EQ(p.nome, c.nome);
    }
  }
  // Placed between two letters, the character is out of reach of the trimming and has to be
  // refused for itself.
  for (char proibido : std::string("\\/:*?\"<>|")) {
    EXPECT_EQ(validar_pseudonimo(std::string("a") + proibido + "b").erro,
              ErroPseudonimo::caractere_proibido)
        << proibido;
  }
}

TEST(Selecao, OffersAvailableExperimentsSortedByLowerCasedNameStably) {
  std::vector<Json> listagem = {
      {{"id", "1"}, {"nome", "beta"}},
      {{"id", "2"}, {"nome", "Alpha"}},
      {{"id", "3"}, {"nome", "alpha"}},
      {{"id", "4"}, {"nome", "Ábaco"}},
      {{"id", "5"}, {"nome", "zebra"}},
      {{"id", "6"}, {"nome", "oculto"}, {"disponivel", false}},
      {{"id", "7"}, {"nome", "visivel"}, {"disponivel", true}},
      {{"id", "8"}},
  };
  std::vector<std::string> ids;
  for (const Json& exp : experimentos_disponiveis(listagem)) ids.push_back(exp["id"]);
  // The missing name of "8" sorts as empty, so it comes first. "Alpha" and "alpha" tie once
  // lower-cased and keep their listing order, 2 before 3. "Ábaco" lands after "zebra" because its
  // first letter is compared by code, not by alphabet. A missing "disponivel" counts as available;
  // an explicit false drops "6".
  EXPECT_EQ(ids, (std::vector<std::string>{"8", "2", "3", "1", "7", "5", "4"}));
}

TEST(Selecao, DurationLine) {
  struct Caso {
    Json exp;
    std::string texto;
  };
  // A missing "tempo_total_indefinido" acts as true, hence "≥ 7 min". Zero minutes give a dash
  // when the total is open, but "0 min" when it is fixed.
  const std::vector<Caso> casos = {
      {{{"tempo_total_indefinido", true}, {"tempo_total_min", 30}}, "≥ 30 min"},
      {{{"tempo_total_indefinido", true}, {"tempo_total_min", 0}}, "—"},
      {{{"tempo_total_indefinido", false}, {"tempo_total_min", 0}}, "0 min"},
      {{{"tempo_total_indefinido", false}, {"tempo_total_min", 12}}, "12 min"},
      {{{"tempo_total_min", 7}}, "≥ 7 min"},
      {Json::object(), "—"},
  };
  for (const Caso& c : casos) EXPECT_EQ(texto_duracao(c.exp), c.texto) << c.exp.dump();
}

TEST(NomeExperimento, DisplayNameFallsBackToNameThenToTheGivenText) {
  struct Caso {
    Json exp;
    std::string nome;
  };
  // An empty display name gives way to "nome", yet an empty "nome" is kept as it is: the given
  // text steps in where "nome" is absent.
  const std::vector<Caso> casos = {
      {{{"nome", "interno"}, {"nome_exibido", "Público"}}, "Público"},
      {{{"nome", "interno"}, {"nome_exibido", ""}}, "interno"},
      {{{"nome", ""}, {"nome_exibido", ""}}, ""},
      {{{"nome_exibido", ""}}, "Experimento"},
      {Json::object(), "Experimento"},
  };
  for (const Caso& c : casos)
    EXPECT_EQ(nome_experimento(c.exp, "Experimento"), c.nome) << c.exp.dump();
}

TEST(Instrucoes, ShownTextIsTrimmedAndCutAfterTwentyFiveLines) {
  EXPECT_EQ(texto_instrucoes(" \n\t \r\n "), "");
  EXPECT_EQ(texto_instrucoes("\n\n  Clique.\n\nEspere.  \n\n"), "Clique.\n\nEspere.");

  std::string trinta;
  for (int i = 1; i <= 30; ++i) trinta += "linha " + std::to_string(i) + "\n";
  std::string vinte_cinco;
  for (int i = 1; i <= 25; ++i) vinte_cinco += (i > 1 ? "\n" : "") + ("linha " + std::to_string(i));
  // Trimming comes before the cut. If the two leading line breaks counted, the text would stop at
  // "linha 23".
  EXPECT_EQ(texto_instrucoes("\n\n" + trinta), vinte_cinco);
}

}  // namespace
}  // namespace vorelian::telas
