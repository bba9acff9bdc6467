// Text measured through the fonts held open: widths summed from the kept
// character widths are the ones Tk gives the whole text, in each font.
#include <gtest/gtest.h>

#include "plataforma/tk/apoio/tk_teste.h"
#include "plataforma/tk/fonte.h"

namespace vorelian::tk {
namespace {

using teste::TesteComTk;

class LarguraTexto : public TesteComTk {};

TEST_F(LarguraTexto, GuardadaEADaPropriaFonte) {
  const std::string pequena = "{DejaVu Sans} -12";
  const std::string grande = "{DejaVu Sans} -30 bold";
  for (const std::string texto : {"min", "Tempo de exibição", "ação 😀", "min ",
                                  "AVATAR To. Wa", "Pontos: 1234567890"}) {
    SCOPED_TRACE(texto);
    for (const std::string& fonte : {pequena, grande}) {
      const int esperada = static_cast<int>(chamar("font", "measure", fonte, texto).inteiro());
      EXPECT_EQ(largura_texto(fonte, texto), esperada);
      EXPECT_EQ(largura_texto(fonte, texto), esperada);  // the kept width
    }
    EXPECT_LT(largura_texto(pequena, texto), largura_texto(grande, texto));
  }
  EXPECT_LT(largura_texto(pequena, "min"), largura_texto(pequena, "min "));
}

}  // namespace
}  // namespace vorelian::tk
