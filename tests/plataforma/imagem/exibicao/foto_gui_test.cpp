// Toolkit photos from decoded pictures: copied or resampled, and their scaled sizes.
#include "plataforma/imagem/exibicao/foto.h"

#include <gtest/gtest.h>

#include "plataforma/imagem/figuras_teste.h"
#include "plataforma/tk/apoio/tk_teste.h"
#include "plataforma/tk/interpretador.h"

namespace vorelian::imagem::teste {
namespace {

// Turns small pictures into toolkit photos and reads them back through the toolkit's own commands,
// so the checks see what would be shown. em_pixels gives the scaled size and foto_de fills a photo
// of that size, copying when it equals the picture's own.
class FotoDeImagem : public vorelian::teste::TesteComTk {
 protected:
  static Rgb cor(const tk::Foto& foto, int x, int y) {
    auto itens = tk::chamar(foto.nome(), "get", x, y).itens();
    return {static_cast<uint8_t>(itens.at(0).inteiro()),
            static_cast<uint8_t>(itens.at(1).inteiro()),
            static_cast<uint8_t>(itens.at(2).inteiro())};
  }
};

TEST_F(FotoDeImagem, CopiesThePictureWhenTheSizesMatchAndResamplesOtherwise) {
  const ImagemRgb imagem = quadrantes({8, 6});
  const tk::Foto igual = foto_de(imagem, {8, 6});
  EXPECT_EQ(tk::chamar("image", "width", igual.nome()).inteiro(), 8);
  EXPECT_EQ(tk::chamar("image", "height", igual.nome()).inteiro(), 6);
  // A plain copy must match exactly at every pixel; the first wrong one ends the test.
  for (int y = 0; y < 6; ++y) {
    for (int x = 0; x < 8; ++x) ASSERT_EQ(cor(igual, x, y), imagem.pixel(x, y)) << x << "," << y;
  }

  const tk::Foto dobro = foto_de(imagem, em_pixels({8, 6}, 2.0));
  EXPECT_EQ(tk::chamar("image", "width", dobro.nome()).inteiro(), 16);
  EXPECT_EQ(tk::chamar("image", "height", dobro.nome()).inteiro(), 12);
  // Both points lie well inside opposite quadrants, away from the borders at x 8 and y 6 where
  // resampling mixes colours.
  EXPECT_TRUE(perto(cor(dobro, 1, 1), VERMELHO, 8));
  EXPECT_TRUE(perto(cor(dobro, 14, 10), AMARELO, 8));
}

TEST_F(FotoDeImagem, ScaledSizesRoundAndKeepAtLeastOnePixel) {
  // 110 times 1.25 is 137.5 and rounds up to 138; below, 1 times 0.3 would round to 0 and is
  // raised to 1.
  EXPECT_EQ(em_pixels({110, 110}, 1.25), (Tamanho{138, 138}));
  EXPECT_EQ(em_pixels({245, 165}, 1.0), (Tamanho{245, 165}));
  EXPECT_EQ(em_pixels({1, 3}, 0.3), (Tamanho{1, 1}));
}

}  // namespace
}  // namespace vorelian::imagem::teste
