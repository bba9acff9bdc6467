// The machine identifier: made once, read back, taken over from the older
// copy in the installation's data folder, and returned even when it cannot
// be stored.
#include "sync/maquina.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <regex>

#include "comum/arquivo.h"
#include "fundacao/instalacao_teste.h"

namespace vorelian::sync {
namespace {

namespace fs = std::filesystem;

// Exercises obter_machine_id on real files in a private installation. Two places matter: the
// per-user file, where the identifier is kept, and the older copy in the installation folder,
// which supplies it when the first is absent. The tests prepare these places, call the function
// and compare its answer with what was stored.
class IdMaquina : public teste::TesteComInstalacao {
 protected:
  fs::path arquivo() const { return pastas.dados_usuario() / "Vorelian" / "maquina_id.json"; }
  fs::path legado() const { return pastas.instalacao() / "dados" / "maquina_id.json"; }
};

TEST_F(IdMaquina, NewIdentifierIsAStoredVersion4UuidReadBackLater) {
  const std::string id = obter_machine_id();
  EXPECT_TRUE(std::regex_match(
      id, std::regex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")))
      << id;
  // The whole text is compared, so the file's layout is fixed down to the space after the colon.
  EXPECT_EQ(comum::ler_arquivo(arquivo()), "{\"machine_id\": \"" + id + "\"}");
  EXPECT_EQ(obter_machine_id(), id);
}

TEST_F(IdMaquina, OlderCopyIsTakenOverAndLeftInPlace) {
  // This value is not a UUID: an older identifier is kept as it is.
  comum::escrever_atomico(legado(), R"({"machine_id": "antigo-1"})");
  EXPECT_EQ(obter_machine_id(), "antigo-1");
  EXPECT_EQ(comum::ler_arquivo(arquivo()), R"({"machine_id": "antigo-1"})");
  EXPECT_TRUE(fs::exists(legado()));
}

TEST_F(IdMaquina, DamagedOrEmptyFilesAreReplacedByAFreshIdentifier) {
  fs::create_directories(arquivo().parent_path());
  // Broken JSON, a wrong top-level type, an empty identifier, a number, and an object without the
  // field behind a byte order mark.
  for (const char* conteudo :
       {"{", "[]", R"({"machine_id": ""})", R"({"machine_id": 7})", "\xEF\xBB\xBF{}"}) {
    comum::escrever_atomico(arquivo(), conteudo);
    const std::string id = obter_machine_id();
    EXPECT_EQ(id.size(), 36u) << conteudo;
    EXPECT_EQ(comum::ler_arquivo(arquivo()), "{\"machine_id\": \"" + id + "\"}") << conteudo;
  }
}

TEST_F(IdMaquina, UnwritableFolderStillGivesAnIdentifier) {
  if (geteuid() == 0) {
    // root writes anywhere: make the per-user folder a file instead
    fs::create_directories(pastas.dados_usuario());
    std::ofstream(pastas.dados_usuario() / "Vorelian") << "x";
  } else {
    // Without write permission the Vorelian folder cannot be created below.
    fs::create_directories(pastas.dados_usuario());
    fs::permissions(pastas.dados_usuario(), fs::perms::owner_read | fs::perms::owner_exec);
  }
  EXPECT_EQ(obter_machine_id().size(), 36u);
}

}  // namespace
}  // namespace vorelian::sync
