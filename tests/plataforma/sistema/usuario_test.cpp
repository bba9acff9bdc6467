// The per-user folder: where it is looked for, that it is private, and the failure
// when it cannot be made.
#include "plataforma/sistema/usuario.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>

#include "suporte/pastas_teste.h"

namespace vorelian::sistema {
namespace {

namespace fs = std::filesystem;

class PastaUsuario : public teste::TesteComPastas {};

TEST_F(PastaUsuario, FollowsAppdataThenXdgThenHomeAndIsPrivate) {
  const fs::path appdata = pastas.dados_usuario();
  const fs::path xdg = pastas.raiz() / "xdg dados ç";
  struct Caso {
    const char* appdata;  // nullptr: unset
    const char* xdg;
    fs::path esperado;
  } casos[] = {
      {appdata.c_str(), xdg.c_str(), appdata / "Vorelian"},
      {"", xdg.c_str(), xdg / "Vorelian"},
      {nullptr, xdg.c_str(), xdg / "Vorelian"},
      {nullptr, "relativo", pastas.home() / ".local/share/Vorelian"},
      {nullptr, nullptr, pastas.home() / ".local/share/Vorelian"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.esperado);
    c.appdata ? setenv("APPDATA", c.appdata, 1) : unsetenv("APPDATA");
    c.xdg ? setenv("XDG_DATA_HOME", c.xdg, 1) : unsetenv("XDG_DATA_HOME");
    fs::path pasta = pasta_usuario();
    EXPECT_EQ(pasta, c.esperado);
    struct stat info {};
    ASSERT_EQ(stat(pasta.c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_EQ(pasta_usuario(), pasta) << "an existing folder is reused";
  }
}

TEST_F(PastaUsuario, FailsWhenTheFolderCannotBeMade) {
  // A file where the folder should be: refused even for the administrator.
  std::ofstream(pastas.dados_usuario() / "Vorelian") << "x";
  EXPECT_THROW(pasta_usuario(), std::system_error);
}

}  // namespace
}  // namespace vorelian::sistema
