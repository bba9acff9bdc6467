// What a message box of an update shows of a value: a name of thousands of
// bytes would grow the box past the screen's height.
#include <gtest/gtest.h>

#include <string>

#include "comum/python.h"
#include "telas/configuracoes/atualizacao_programa.h"

namespace vorelian::telas {
namespace {

TEST(EncurtarParaCaixa, AnOverLongValueKeepsItsStartAndItsEndWholeCodePoints) {
  const std::string curto(LIMITE_VALOR_CAIXA, 'x');
  EXPECT_EQ(encurtar_para_caixa(curto), curto);
  const std::string nome = "manual/" + std::string(4200, 'x') + "ção-fim";
  const std::string visto = encurtar_para_caixa(nome);
  EXPECT_TRUE(visto.starts_with("manual/")) << visto;
  EXPECT_TRUE(visto.ends_with("ção-fim")) << visto;
  EXPECT_NE(visto.find("…"), std::string::npos);
  EXPECT_EQ(comum::py_len(visto), LIMITE_VALOR_CAIXA + 1);
}

}  // namespace
}  // namespace vorelian::telas
