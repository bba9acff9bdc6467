#include "comum/arquivo.h"

#include "suporte/disco_cheio.h"
#include "suporte/pastas_teste.h"

#include <algorithm>

#include <system_error>

namespace vorelian::comum {
namespace {

namespace fs = std::filesystem;

class Arquivo : public teste::TesteComPastas {
 protected:
  fs::path pasta = pastas.raiz();
  fs::path arquivo = pasta / "dados.json";

  std::vector<fs::path> conteudo_da_pasta() const {
    std::vector<fs::path> nomes;
    for (const auto& e : fs::directory_iterator(pasta)) nomes.push_back(e.path().filename());
    std::sort(nomes.begin(), nomes.end());
    return nomes;
  }
};

TEST_F(Arquivo, RewritesWholeFileAndLeavesNoTemporary) {
  escrever_atomico(arquivo, "primeiro conteúdo, mais longo");
  escrever_atomico(arquivo, "curto");
  EXPECT_EQ(ler_arquivo(arquivo), "curto");
  escrever_atomico(arquivo, std::string("a\0b", 3));
  EXPECT_EQ(ler_arquivo(arquivo), std::string("a\0b", 3));
  const auto antes = conteudo_da_pasta();
  EXPECT_EQ(antes.size(), 4u);  // instalacao, appdata, home and the file
}

TEST_F(Arquivo, RewriteKeepsPermissions) {
  escrever_atomico(arquivo, "x");
  fs::permissions(arquivo, fs::perms::owner_read | fs::perms::owner_write);
  escrever_atomico(arquivo, "y");
  EXPECT_EQ(fs::status(arquivo).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(Arquivo, FailureLeavesOldFileIntactAndNamesThePath) {
  escrever_atomico(arquivo, "antigo");
  // The rename cannot replace a non-empty folder: everything before it has
  // happened, so this is the latest point a rewrite can fail at.
  const fs::path ocupado = pasta / "ocupado";
  fs::create_directories(ocupado / "dentro");
  const auto antes = conteudo_da_pasta();
  try {
    escrever_atomico(ocupado, "novo");
    FAIL() << "no error";
  } catch (const std::system_error& e) {
    EXPECT_NE(std::string(e.what()).find(ocupado.string()), std::string::npos) << e.what();
  }
  EXPECT_EQ(conteudo_da_pasta(), antes);
  EXPECT_EQ(ler_arquivo(arquivo), "antigo");
}

TEST_F(Arquivo, FullDiskMidWriteLeavesOldFileIntact) {
  escrever_atomico(arquivo, "antigo");
  const auto antes = conteudo_da_pasta();
  {
    teste::DiscoCheio disco(3);
    EXPECT_THROW(escrever_atomico(arquivo, "conteudo novo bem maior"), std::system_error);
  }
  EXPECT_EQ(ler_arquivo(arquivo), "antigo");
  EXPECT_EQ(conteudo_da_pasta(), antes);
}

TEST_F(Arquivo, NewFileNeverReplacesOne) {
  escrever_novo(arquivo, "primeiro");
  const auto antes = conteudo_da_pasta();
  try {
    escrever_novo(arquivo, "segundo");
    FAIL() << "replaced";
  } catch (const std::system_error& e) {
    EXPECT_EQ(e.code(), std::errc::file_exists);
  }
  EXPECT_EQ(ler_arquivo(arquivo), "primeiro");
  EXPECT_EQ(conteudo_da_pasta(), antes);  // no temporary left behind
}

TEST_F(Arquivo, MissingFolderFailsWithoutCreatingIt) {
  EXPECT_THROW(escrever_atomico(pasta / "nao_existe" / "a.json", "x"), std::system_error);
  EXPECT_FALSE(fs::exists(pasta / "nao_existe"));
}

TEST_F(Arquivo, ReadingMissingOrFolderThrows) {
  EXPECT_THROW(ler_arquivo(pasta / "nao_existe"), std::system_error);
  EXPECT_THROW(ler_arquivo(pasta), std::system_error);
}

}  // namespace
}  // namespace vorelian::comum
