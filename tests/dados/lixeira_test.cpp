// The recycle bin and duplication: moves that never lose an experiment, restores,
// emptying that keeps the pictures, and the name check.
#include <gmock/gmock.h>

#include "dados/gerenciador.h"
#include "loja_teste.h"

namespace vorelian::dados {
namespace {

namespace fs = std::filesystem;
using ::testing::MatchesRegex;

// Starts each test with three experiments in the "aula" list and no bin file. Only "b" names a
// picture, by its absolute path; the picture itself is not created here, so a test that needs it
// on disk writes it first.
class Lixeira : public LojaTeste {
 protected:
  void SetUp() override {
    escrever(dados() / "experimentos_aula.json", R"([
      {"id": "a", "nome": "A"},
      {"id": "b", "nome": "B", "fases": [{"estimulos": [")" +
                                                     (figuras() / "x.png").string() + R"("]}]},
      {"id": "c", "nome": "C"}])");
  }
  // A record without a name yields an empty string, so the length and order of the result still
  // match the list.
  std::vector<std::string> nomes(const std::vector<Registro>& lista) {
    std::vector<std::string> saida;
    for (const Registro& r : lista) saida.push_back(r.value("nome", ""));
    return saida;
  }
};

// MatchesRegex must match the whole string, so fractions of a second or another offset would fail.
const char* const FORMA_UTC = "[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}\\+00:00";

TEST_F(Lixeira, ExcluirMovesToTheBinWithRelativePathsAndAStamp) {
  loja.excluir("aula", "b");
  EXPECT_EQ(nomes(loja.listar("aula")), (std::vector<std::string>{"A", "C"}));
  // Read from the file itself, because listar_lixeira turns the stored relative path back into an
  // absolute one, as the last check shows.
  const Registro entrada = Registro::parse(ler(dados() / "lixeira_aula.json"))[0];
  EXPECT_EQ(entrada["fases"][0]["estimulos"][0], "x.png");
  EXPECT_EQ(std::prev(entrada.end()).key(), "_excluido_em");
  EXPECT_THAT(entrada["_excluido_em"].get<std::string>(), MatchesRegex(FORMA_UTC));
  EXPECT_EQ(loja.listar_lixeira("aula")[0]["fases"][0]["estimulos"][0],
            (figuras() / "x.png").string());
}

TEST_F(Lixeira, UnknownIdsWriteNothingExceptExcluirPermanente) {
  const std::string lista = ler(dados() / "experimentos_aula.json");
  loja.excluir("aula", "z");
  loja.restaurar("aula", "z");
  // Compares the raw text, so even a rewrite holding the same records would be noticed.
  EXPECT_EQ(ler(dados() / "experimentos_aula.json"), lista);
  EXPECT_FALSE(fs::exists(dados() / "lixeira_aula.json"));
  // This one writes the bin even when nothing matches, which creates the file with an empty list.
  loja.excluir_permanente("aula", "z");
  EXPECT_EQ(ler(dados() / "lixeira_aula.json"), "[]");
}

TEST_F(Lixeira, RestaurarAppendsToTheListKeepingTheStamp) {
  loja.excluir("aula", "a");
  loja.restaurar("aula", "a");
  const std::vector<Registro> lista = loja.listar("aula");
  // "A" was first and comes back last: its old position is not remembered.
  EXPECT_EQ(nomes(lista), (std::vector<std::string>{"B", "C", "A"}));
  EXPECT_TRUE(lista[2].contains("_excluido_em"));
  EXPECT_EQ(ler(dados() / "lixeira_aula.json"), "[]");

  // Restoring an id that the list holds again leaves both entries.
  loja.excluir("aula", "c");
  loja.salvar("aula", {{"id", "c"}, {"nome", "C de novo"}});
  loja.restaurar("aula", "c");
  // Before the restore the list is B, A, "C de novo". The restored "C" is appended without
  // replacing the entry that shares its id, so "c" now names two records.
  EXPECT_EQ(nomes(loja.listar("aula")), (std::vector<std::string>{"B", "A", "C de novo", "C"}));
}

// Deleting for good removes only the record. "b" names x.png, yet the file must survive, since
// other experiments may use the same picture.
TEST_F(Lixeira, EmptyingTheBinKeepsThePictures) {
  escrever(figuras() / "x.png", "png");
  for (const char* id : {"a", "b", "c"}) loja.excluir("aula", id);
  for (const char* id : {"a", "b", "c"}) loja.excluir_permanente("aula", id);
  EXPECT_EQ(ler(dados() / "lixeira_aula.json"), "[]");
  EXPECT_EQ(ler(dados() / "experimentos_aula.json"), "[]");
  EXPECT_TRUE(fs::exists(figuras() / "x.png"));
}

TEST_F(Lixeira, AMoveNeverLosesTheExperiment) {
  // The target is read before either file is written.
  escrever(dados() / "lixeira_aula.json", "danificado");
  // The damaged bin is the target here. Had "a" left the list before the bin was read, it would be
  // in neither file.
  EXPECT_THROW(loja.excluir("aula", "a"), ErroLoja);
  EXPECT_EQ(nomes(loja.listar("aula")), (std::vector<std::string>{"A", "B", "C"}));

  escrever(dados() / "lixeira_aula.json", R"([{"id": "d", "nome": "D"}])");
  // An empty file counts as damaged, not as an empty list, so the restore fails and "D" stays in
  // the bin.
  escrever(dados() / "experimentos_aula.json", "");
  EXPECT_THROW(loja.restaurar("aula", "d"), ErroLoja);
  EXPECT_EQ(nomes(loja.listar_lixeira("aula")), (std::vector<std::string>{"D"}));
}

TEST_F(Lixeira, DuplicarStoresACopyUnderANewIdentity) {
  const Registro fonte = {{"id", "h"},
                          {"nome", "Teste"},
                          {"nome_exibido", "Teste"},
                          {"disponivel", false},
                          {"modificado_em", "2025-03-07T17:05:09+00:00"}};
  // The source is passed as a record and need not be stored: "h" is in neither list. Its copy goes
  // only to the list named in the call.
  const Registro copia = loja.duplicar(fonte, "pesquisa");
  const Registro copia_da_copia = loja.duplicar(copia, "pesquisa");

  EXPECT_EQ(copia["nome"], "Teste (cópia)");
  EXPECT_EQ(copia_da_copia["nome"], "Teste (cópia) (cópia)");
  // Only the internal name gains the suffix; the displayed name is copied as it is.
  EXPECT_EQ(copia["nome_exibido"], "Teste");
  EXPECT_NE(copia["id"], "h");
  EXPECT_NE(copia["id"], copia_da_copia["id"]);
  EXPECT_THAT(copia["criado_em"].get<std::string>(), MatchesRegex("[0-9]{2}/[0-9]{2}/[0-9]{4}"));
  EXPECT_EQ(copia["disponivel"], false);
  EXPECT_EQ(copia["modificado_em"], fonte["modificado_em"]);
  // The source has no creation date, so the key is added at the end, while id and nome are
  // replaced in place.
  EXPECT_EQ(std::prev(copia.end()).key(), "criado_em");  // absent keys come last
  EXPECT_EQ(loja.listar("pesquisa"), (std::vector<Registro>{copia, copia_da_copia}));
  EXPECT_EQ(nomes(loja.listar("aula")), (std::vector<std::string>{"A", "B", "C"}));

  // A record without a name is refused before anything is stored, so the list still holds two.
  EXPECT_THROW(loja.duplicar({{"id", "s"}}, "pesquisa"), ErroLoja);
  EXPECT_EQ(loja.listar("pesquisa").size(), 2u);
}

TEST_F(Lixeira, NomeExisteComparesExactlyInTheListOnly) {
  // Leaves "C" only in the bin, where its name no longer counts as taken.
  loja.excluir("aula", "c");
  EXPECT_TRUE(loja.nome_existe("aula", "A"));
  EXPECT_FALSE(loja.nome_existe("aula", "a"));
  EXPECT_FALSE(loja.nome_existe("aula", "A "));
  EXPECT_FALSE(loja.nome_existe("aula", "C"));
  // Each list is checked on its own; "A" exists only in "aula".
  EXPECT_FALSE(loja.nome_existe("pesquisa", "A"));
}

}  // namespace
}  // namespace vorelian::dados
