// The experiment lists: the exact stored form, what damaged files and failed writes
// do, and concurrent writers that lose nothing.
#include "dados/gerenciador.h"

#include <gmock/gmock.h>

#include <regex>
#include <thread>

#include "comum/json.h"
#include "loja_teste.h"

namespace vorelian::dados {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::MatchesRegex;

using Lista = LojaTeste;

// A missing list file reads as an empty list, and reading does not create it.
TEST_F(Lista, FreshInstallationListsNothingAndCreatesNoFile) {
  EXPECT_TRUE(loja.listar("aula").empty());
  EXPECT_TRUE(loja.listar_lixeira("aula").empty());
  EXPECT_TRUE(fs::is_empty(dados()));
}

TEST_F(Lista, CriarWritesTheExactForm) {
  const Registro novo = loja.criar("aula", "Atenção");

  std::vector<std::string> chaves;
  for (auto& [chave, valor] : novo.items()) chaves.push_back(chave);
  EXPECT_THAT(chaves, ElementsAre("id", "nome", "criado_em", "fases"));
  const std::string id = novo["id"];
  EXPECT_THAT(id,
              MatchesRegex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}"));
  const std::string criado = novo["criado_em"];
  EXPECT_THAT(criado, MatchesRegex("[0-9]{2}/[0-9]{2}/[0-9]{4} [0-9]{2}:[0-9]{2}"));
  EXPECT_EQ(ler(dados() / "experimentos_aula.json"),
            "[\n  {\n    \"id\": \"" + id +
                "\",\n    \"nome\": \"Atenção\",\n    \"criado_em\": \"" + criado +
                "\",\n    \"fases\": []\n  }\n]");
  EXPECT_EQ(loja.listar("aula"), std::vector<Registro>{novo});
}

TEST_F(Lista, SalvarReplacesTheFirstEntryOfTheIdWholeOrAppends) {
  // The id "a" appears twice, so the test can tell replacing the first match from replacing every
  // one.
  escrever(dados() / "experimentos_aula.json", R"([
    {"id": "a", "nome": "A", "disponivel": false, "modificado_em": "x", "extra": 1},
    {"id": "b", "nome": "B"},
    {"id": "a", "nome": "A segunda"}])");
  const Registro registro = {{"id", "a"}, {"modificado_em", "velho"}, {"nome", "A nova"}};
  loja.salvar("aula", registro);
  loja.salvar("aula", {{"id", "c"}, {"nome", "C"}});

  const std::vector<Registro> lista = loja.listar("aula");
  ASSERT_EQ(lista.size(), 4u);
  // The three keys are those of the record passed in. Nothing is merged from the stored entry.
  EXPECT_EQ(lista[0].size(), 3u);  // `disponivel` and `extra` gone: replaced whole
  EXPECT_EQ(lista[0]["nome"], "A nova");
  EXPECT_THAT(lista[0]["modificado_em"].get<std::string>(),
              MatchesRegex("[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}\\+00:00"));
  EXPECT_EQ(lista[0].begin().key(), "id");
  // Setting a key that an ordered record already has changes its value in place; for "c", which
  // came without it, the key is appended at the end.
  EXPECT_EQ(std::next(lista[0].begin()).key(), "modificado_em");  // kept its place
  EXPECT_EQ(lista[2]["nome"], "A segunda");
  EXPECT_EQ(lista[3]["nome"], "C");
  // Added last; the two saves may fall in different seconds.
  EXPECT_EQ(std::prev(lista[3].end()).key(), "modificado_em");
  EXPECT_THAT(lista[3].back().get<std::string>(),
              MatchesRegex("[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}\\+00:00"));
  EXPECT_EQ(registro["modificado_em"], "velho");  // the caller's record is untouched
}

TEST_F(Lista, SetDisponivelChangesTheFirstMatchOnlyAndAlwaysWrites) {
  // No list file exists and no id matches, yet a file is written, holding the empty list.
  loja.set_disponivel("aula", "nenhum", true);
  EXPECT_EQ(ler(dados() / "experimentos_aula.json"), "[]");

  escrever(dados() / "experimentos_aula.json", R"([{"id": "a"}, {"id": "a", "disponivel": true}])");
  loja.set_disponivel("aula", "a", false);
  // An id that matches nothing is no error, and the entries come out unchanged.
  loja.set_disponivel("aula", "outro", true);
  EXPECT_EQ(loja.listar("aula"), (std::vector<Registro>{{{"id", "a"}, {"disponivel", false}},
                                                        {{"id", "a"}, {"disponivel", true}}}));
}

// The environment's text goes into the file name as it is, space included, and any text is
// accepted, not just "aula" and "pesquisa".
TEST_F(Lista, ListedRecordsAreCopiesAndEachEnvironmentTextNamesItsOwnFile) {
  loja.criar("outro ambiente", "X");
  EXPECT_TRUE(fs::exists(dados() / "experimentos_outro ambiente.json"));
  std::vector<Registro> primeira = loja.listar("outro ambiente");
  primeira[0]["nome"] = "mudado";
  EXPECT_EQ(loja.listar("outro ambiente")[0]["nome"], "X");
  EXPECT_TRUE(loja.listar("aula").empty());
}

// Each damaged form of a list file, against every operation that reads it:
// all fail and the file keeps its bytes.
TEST_F(Lista, DamagedListFilesFailEveryOperationAndStayUnchanged) {
  const std::vector<std::string> danificados = {
      "",                                                   // zero bytes
      "\xEF\xBB\xBF[]",                                     // byte-order mark
      "[\"\xC3\x28\"]",                                     // invalid UTF-8
      "[] []",                                              // two values
      "{}",                                                 // not a list
      "[1]",                                                // not records
      "[{\"id\": \"a\", \"n\": 1e400}]",                    // beyond a double
      std::string(100000, '[') + std::string(100000, ']'),  // nested too deep
  };
  const std::vector<std::function<void()>> operacoes = {
      [&] { loja.listar("aula"); },
      [&] { loja.criar("aula", "x"); },
      [&] {
        loja.salvar("aula", {{"id", "a"}});
      },
      [&] { loja.set_disponivel("aula", "a", true); },
      [&] { loja.excluir("aula", "a"); },
      [&] {
        loja.duplicar({{"id", "a"}, {"nome", "A"}}, "aula");
      },
      [&] { loja.nome_existe("aula", "A"); },
  };
  // Eight contents against seven operations make 56 pairs. The bytes are compared after each call,
  // so a failure names the operation that touched the file and the next one still starts from the
  // damaged content.
  for (const std::string& conteudo : danificados) {
    escrever(dados() / "experimentos_aula.json", conteudo);
    for (size_t i = 0; i < operacoes.size(); ++i) {
      EXPECT_THROW(operacoes[i](), ErroLoja)
          << "operation " << i << " on " << ::testing::PrintToString(conteudo);
      EXPECT_EQ(ler(dados() / "experimentos_aula.json"), conteudo);
    }
  }
  // excluir was among the failed operations: it must read the list successfully before it writes
  // anything to the recycle bin.
  EXPECT_FALSE(fs::exists(dados() / "lixeira_aula.json"));

  // Valid JSON is not enough: a record whose `fases` is not a list makes the whole listing fail.
  escrever(dados() / "experimentos_aula.json", R"([{"id": "a", "fases": 3}])");
  EXPECT_THROW(loja.listar("aula"), ErroLoja);
}

TEST_F(Lista, ARecordTooDeepToReadBackIsNotStored) {
  escrever(dados() / "experimentos_aula.json", "[]");
  Registro fundo = Registro::array();
  // The loop wraps the first array once per allowed level, so `fundo` alone is one level too deep,
  // before the record and the list around it add two more. Stored, it would make the entire file
  // unreadable, so it is refused before the write.
  for (int i = 0; i < comum::PROFUNDIDADE_MAXIMA_JSON; ++i) fundo = Registro::array({fundo});
  EXPECT_THROW(loja.salvar("aula", {{"id", "a"}, {"x", fundo}}), ErroLoja);
  EXPECT_EQ(ler(dados() / "experimentos_aula.json"), "[]");
}

TEST_F(Lista, AnEntryWithoutIdStopsTheWalkBeforeAnyWrite) {
  // The entry without an id stands before the match, so the walk has to pass it. It is treated as
  // damage, not skipped, and the file keeps its bytes.
  const std::string conteudo = R"([{"nome": "sem id"}, {"id": "a"}])";
  escrever(dados() / "experimentos_aula.json", conteudo);
  EXPECT_THROW(loja.salvar("aula", {{"id", "a"}}), ErroLoja);
  EXPECT_THROW(loja.set_disponivel("aula", "a", false), ErroLoja);
  EXPECT_THROW(loja.excluir("aula", "a"), ErroLoja);
  EXPECT_EQ(ler(dados() / "experimentos_aula.json"), conteudo);
}

TEST_F(Lista, AFailedWriteReachesTheCaller) {
  // The store does not make its data folder again. The failure comes out as std::system_error,
  // where damaged content gives ErroLoja.
  fs::remove_all(dados());
  EXPECT_THROW(loja.criar("aula", "x"), std::system_error);
  EXPECT_FALSE(fs::exists(dados()));
}

// Two store objects on four threads: no read-modify-write may lose another's
// entry, since the lock belongs to the process, not to an object.
TEST_F(Lista, ConcurrentWritersLoseNothing) {
  Gerenciador outra{PastasLoja{dados(), figuras()}};
  std::vector<std::thread> threads;
  // Even threads write through `loja` and odd ones through `outra`, 4 x 10 = 40 records in one
  // file. `t` is captured by value because the loop goes on changing it; the rest is captured by
  // reference and outlives the threads, which are joined below.
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < 10; ++i)
        (t % 2 ? outra : loja).criar("aula", std::to_string(t) + "-" + std::to_string(i));
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(loja.listar("aula").size(), 40u);
}

// Stored paths are relative to the picture folder; every environment's list
// counts, its recycle bin and a damaged list do not.
TEST_F(Lista, ExperimentsUsingAPictureAreCountedOverEveryEnvironment) {
  // An experiment counts once however many phases show the picture, so "1" adds one for a.png, and
  // sub/a.png in "2" is another picture.
  escrever(
      dados() / "experimentos_aula.json",
      R"([{"id": "1", "fases": [{"estimulos": ["a.png", "b.png"]}, {"estimulos": ["a.png"]}]},)"
      R"( {"id": "2", "fases": [{"estimulos": ["sub/a.png"]}]},)"
      R"( {"id": "3", "fases": [{"estimulos": ["b.png"]}]}])");
  // "./a.png" names the same file as a.png, so paths are normalised before they are compared.
  // Experiment "5" has no phases and counts for nothing.
  escrever(dados() / "experimentos_pesquisa.json",
           R"([{"id": "4", "fases": [{"estimulos": ["./a.png"]}]}, {"id": "5"}])");
  escrever(dados() / "lixeira_aula.json", R"([{"id": "6", "fases": [{"estimulos": ["a.png"]}]}])");
  // Unlike the operations on a single environment, this count passes over a damaged list instead
  // of throwing.
  escrever(dados() / "experimentos_danificada.json", "[{");
  // The two are "1" from aula and "4" from pesquisa; "6" names the picture too but lies in the
  // recycle bin.
  EXPECT_EQ(loja.experimentos_com_figura(figuras() / "a.png"), 2u);
  EXPECT_EQ(loja.experimentos_com_figura(figuras() / "sub" / "a.png"), 1u);
  EXPECT_EQ(loja.experimentos_com_figura(figuras() / "c.png"), 0u);
}

}  // namespace
}  // namespace vorelian::dados
