// The test folders fixture points the environment at fresh folders and removes them.
#include "suporte/pastas_teste.h"

#include <cstdlib>
#include <fstream>

namespace vorelian::teste {
namespace {

namespace fs = std::filesystem;

TEST(PastasTeste, PointsTheEnvironmentAtFreshFoldersAndRemovesThem) {
  fs::path raiz;
  {
    PastasTeste pastas;
    raiz = pastas.raiz();
    EXPECT_EQ(fs::path(std::getenv("HOME")), pastas.home());
    EXPECT_EQ(fs::path(std::getenv("APPDATA")), pastas.dados_usuario());
    EXPECT_TRUE(fs::is_directory(pastas.instalacao() / "dados"));
    fs::create_directories(pastas.instalacao() / "travada");
    std::ofstream(pastas.instalacao() / "travada" / "f") << "x";
    fs::permissions(pastas.instalacao() / "travada", fs::perms::owner_read | fs::perms::owner_exec);
  }
  EXPECT_FALSE(fs::exists(raiz));
}

}  // namespace
}  // namespace vorelian::teste
