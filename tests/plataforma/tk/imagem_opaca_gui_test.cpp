// Opaque images: what they draw, read back from the screen, and their life
// through widgets that show them and go.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "plataforma/tk/apoio/tk_teste.h"
#include "plataforma/tk/comandos.h"
#include "plataforma/tk/foto.h"
#include "plataforma/tk/imagem_opaca.h"
#include "plataforma/tk/interpretador.h"

namespace vorelian::tk {
namespace {

using teste::TesteComTk;

class ImagemOpaca : public TesteComTk {};

// 5 x 3 samples: the channels' ends and values between them.
const std::vector<uint8_t> AMOSTRAS = {
    255, 0,   0,  0,   255, 0,   0,   0,   255, 255, 255, 255, 0,   0,   0,    //
    1,   2,   3,  127, 128, 129, 254, 253, 252, 17,  99,  201, 64,  32,  16,   //
    200, 100, 50, 33,  66,  99,  250, 5,   120, 8,   8,   8,   240, 240, 239,  //
};
constexpr int LARGURA = 5, ALTURA = 3;

Widget rotulo_com(const Foto& foto) {
  Widget rotulo = criar("label", raiz(), "-image", foto, "-borderwidth", 0, "-highlightthickness",
                        0, "-padx", 0, "-pady", 0);
  chamar("pack", rotulo, "-anchor", "nw");
  teste::mostrar(rotulo);
  return rotulo;
}

// The samples of columns [x0, x0 + largura) of every row.
std::vector<uint8_t> colunas(int x0, int largura) {
  std::vector<uint8_t> saida;
  for (int y = 0; y < ALTURA; ++y) {
    const auto linha = AMOSTRAS.begin() + (y * LARGURA + x0) * 3;
    saida.insert(saida.end(), linha, linha + largura * 3);
  }
  return saida;
}

TEST_F(ImagemOpaca, DrawsItsSamplesExactlyAsAPhotoDoes) {
  ASSERT_TRUE(tela_mostra_imagem_opaca());
  Foto opaca = Foto::opaca(AMOSTRAS.data(), LARGURA, ALTURA);
  Foto foto = Foto::de_rgb(AMOSTRAS.data(), LARGURA, ALTURA);
  EXPECT_EQ(chamar("image", "type", opaca).texto(), "vorelian_opaca");
  EXPECT_EQ(chamar("image", "width", opaca).inteiro(), LARGURA);
  EXPECT_EQ(chamar("image", "height", opaca).inteiro(), ALTURA);

  EXPECT_EQ(teste::pixels_da_tela(rotulo_com(opaca)), AMOSTRAS);
  EXPECT_EQ(teste::pixels_da_tela(rotulo_com(foto)), AMOSTRAS);

  // Part of the picture: a canvas that starts two columns into it.
  Widget tela = criar("canvas", raiz(), "-width", 3, "-height", ALTURA, "-borderwidth", 0,
                      "-highlightthickness", 0, "-background", "black");
  chamar(tela, "create", "image", -2, 0, "-image", opaca, "-anchor", "nw");
  chamar("pack", tela, "-anchor", "nw");
  teste::mostrar(tela);
  EXPECT_EQ(teste::pixels_da_tela(tela), colunas(2, 3));
}

TEST_F(ImagemOpaca, OutlivesTheWidgetsThatShowItAndGoesWithItsOwner) {
  Foto opaca = Foto::opaca(AMOSTRAS.data(), LARGURA, ALTURA);
  const std::string nome = opaca.nome();
  auto em_uso = [&] { return chamar("image", "inuse", nome).booleano(); };

  // The last widget that showed it gone, the next one draws it anew.
  chamar("destroy", rotulo_com(opaca));
  EXPECT_FALSE(em_uso());
  EXPECT_EQ(teste::pixels_da_tela(rotulo_com(opaca)), AMOSTRAS);

  Foto mantida = Foto::opaca(AMOSTRAS.data(), LARGURA, ALTURA);
  mantida.manter_convertida();
  EXPECT_TRUE(chamar("image", "inuse", mantida).booleano());

  const std::string nome_mantida = mantida.nome();
  opaca = Foto();
  mantida = Foto();
  const std::string nomes = chamar("image", "names").texto();
  EXPECT_EQ(nomes.find(nome), std::string::npos);
  EXPECT_EQ(nomes.find(nome_mantida), std::string::npos);

  // Only the program makes them: it holds the samples.
  EXPECT_THROW(chamar("image", "create", "vorelian_opaca"), ErroTcl);
}

}  // namespace
}  // namespace vorelian::tk
