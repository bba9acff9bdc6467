// The known-experiment lists in the per-user folder: what a damaged or odd
// file counts as, the file's exact form, a folder that cannot be written,
// and which ids count as new.
#include "telas/ids_conhecidos.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "comum/arquivo.h"
#include "suporte/pastas_teste.h"

namespace vorelian::telas {
namespace {

using Ids = std::set<std::string>;

// Saved files and hand-written ones go through the same path, built from the environment's name,
// so a case can either read what salvar_ids_conhecidos wrote or plant its own bytes for
// carregar_ids_conhecidos.
class IdsConhecidos : public teste::TesteComPastas {
 protected:
  std::filesystem::path arquivo(const char* ambiente) {
    return pastas.dados_usuario() / "Vorelian" / (std::string("exp_conhecidos_") + ambiente + ".json");
  }
  void escrever(const char* ambiente, const std::string& conteudo) {
    std::filesystem::create_directories(arquivo(ambiente).parent_path());
    // Binary mode keeps the planted bytes exactly as given, and the temporary stream closes at the
    // end of the statement, so the next load sees the whole content.
    std::ofstream(arquivo(ambiente), std::ios::binary) << conteudo;
  }
};

TEST_F(IdsConhecidos, RoundTripInOneEscapedLinePerEnvironment) {
  salvar_ids_conhecidos("aula", {"b-2", "ação"});
  salvar_ids_conhecidos("pesquisa", {});
  EXPECT_EQ(comum::ler_arquivo(arquivo("aula")), "[\"a\\u00e7\\u00e3o\", \"b-2\"]");
  EXPECT_EQ(comum::ler_arquivo(arquivo("pesquisa")), "[]");
  EXPECT_EQ(carregar_ids_conhecidos("aula"), (Ids{"b-2", "ação"}));
  EXPECT_EQ(carregar_ids_conhecidos("pesquisa"), Ids{});
}

TEST_F(IdsConhecidos, MissingDamagedOrOddFilesCountAsEmpty) {
  EXPECT_EQ(carregar_ids_conhecidos("aula"), Ids{});
  // A cut-off array, a number, a string, an object, and a good array behind a byte-order mark:
  // each counts as no list.
  for (const char* conteudo : {"[\"a\", ", "42", "\"abc\"", "{\"a\": 1}", "\xef\xbb\xbf[\"a\"]"}) {
    escrever("aula", conteudo);
    EXPECT_EQ(carregar_ids_conhecidos("aula"), Ids{}) << conteudo;
  }
  // Inside a real array only the elements that are not strings are dropped; "a" and "b" survive.
  escrever("aula", "[\"a\", 7, null, \"b\"]");
  EXPECT_EQ(carregar_ids_conhecidos("aula"), (Ids{"a", "b"}));
}

TEST_F(IdsConhecidos, AFolderThatCannotBeMadeIsIgnored) {
  const auto bloqueio = pastas.raiz() / "arquivo";
  std::ofstream(bloqueio) << "x";
  setenv("APPDATA", bloqueio.c_str(), 1);  // a file where the folder should be
  EXPECT_NO_THROW(salvar_ids_conhecidos("aula", {"a"}));
  EXPECT_EQ(carregar_ids_conhecidos("aula"), Ids{});
}

TEST(IdsNovos, PresentLessKnownLessCreatedHere) {
  const std::vector<nlohmann::ordered_json> lista = {
      {{"id", "a"}}, {{"id", "b"}}, {{"id", "c"}}, {{"nome", "sem id"}}, {{"id", 5}}};
  const Ids presentes = ids_presentes(lista);
  EXPECT_EQ(presentes, (Ids{"a", "b", "c"}));
  // {a, b, c} less the known a, less c made here, leaves b; "velho" is known but not present and
  // changes nothing.
  EXPECT_EQ(ids_novos(presentes, {"a", "velho"}, {"c"}), Ids{"b"});
  EXPECT_EQ(ids_novos(presentes, {}, {}), presentes);
}

}  // namespace
}  // namespace vorelian::telas
