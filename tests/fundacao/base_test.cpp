// The installation folder and its derived folders, and the version's form.
#include "fundacao/base.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <regex>
#include <string>

#include "fundacao/versao.h"

namespace vorelian {
namespace {

namespace fs = std::filesystem;

// Checks that detectar_base finds the folder of the running test program, that the data and
// figures folders follow definir_pasta_base, and that VERSION has a strict three-number form.
TEST(Base, IsTheExecutablesFolderWhateverTheWorkingFolder) {
  const fs::path antes = fs::current_path();
  fs::current_path("/");
  const fs::path base = detectar_base();
  fs::current_path(antes);
  EXPECT_TRUE(base.is_absolute());
  EXPECT_TRUE(fs::is_regular_file(base / program_invocation_short_name)) << base;
}

TEST(Base, DerivedFoldersKeepAccentsAndSpaces) {
  const fs::path anterior = PASTA_BASE();
  const fs::path pasta = "/tmp/Instalação do Laboratório/Vorelian 1";
  definir_pasta_base(pasta);
  EXPECT_EQ(PASTA_DADOS().string(), "/tmp/Instalação do Laboratório/Vorelian 1/dados");
  EXPECT_EQ(PASTA_FIGURAS().string(), "/tmp/Instalação do Laboratório/Vorelian 1/figuras");
  EXPECT_FALSE(fs::exists(pasta)) << "setting the folders creates nothing";
  // The base folder is shared by the whole process, so the earlier one is put back for later
  // tests.
  definir_pasta_base(anterior);
}

TEST(Versao, IsThreeDecimalNumbersJoinedByPoints) {
  // Leading zeros are refused: "1.0.10" matches, "1.02.3" and "1.2" do not.
  const std::regex tres_numeros("(0|[1-9][0-9]*)(\\.(0|[1-9][0-9]*)){2}");
  EXPECT_TRUE(std::regex_match(std::string(VERSION), tres_numeros)) << VERSION;
}

}  // namespace
}  // namespace vorelian
