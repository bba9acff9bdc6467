// Failures worded for the user: a file operation's failure gives its reason
// and its path apart, whichever layer threw it.
#include "telas/quadro/motivos.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "comum/arquivo.h"
#include "telas/quadro/i18n.h"

namespace vorelian::telas {
namespace {

namespace fs = std::filesystem;

TEST(Motivos, AFileFailureGivesItsReasonAndItsPathApart) {
  const comum::FalhaArquivo temporario(EPERM, "cannot create a temporary file beside", "/r/a.csv");
  EXPECT_EQ(motivo_do_erro(temporario), t("editor.motivo_permissao"));
  EXPECT_EQ(caminho_do_erro(temporario), fs::path("/r/a.csv"));
  EXPECT_NE(std::string(temporario.what()).find("\"/r/a.csv\""), std::string::npos);

  const fs::filesystem_error pasta("x", fs::path("/r"), std::make_error_code(std::errc::not_a_directory));
  EXPECT_EQ(motivo_do_erro(pasta), t("editor.motivo_nao_pasta"));
  EXPECT_EQ(caminho_do_erro(pasta), fs::path("/r"));

  EXPECT_EQ(caminho_do_erro(std::system_error(ENOSPC, std::generic_category())), fs::path());
  EXPECT_EQ(caminho_do_erro(std::runtime_error("x")), fs::path());
}

}  // namespace
}  // namespace vorelian::telas
