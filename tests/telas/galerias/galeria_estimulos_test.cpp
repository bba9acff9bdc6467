// The picture gallery's sizes, column count and short names, and the square
// fit of its thumbnails: pure functions, checked against worked cases.
#include <gtest/gtest.h>

#include "telas/galerias/galeria_estimulos.h"

namespace vorelian::telas {
namespace {

TEST(GaleriaMedidas, SizesDeriveFromTheScreenHeight) {
  EXPECT_EQ(medidas_galeria(768), (MedidasGaleria{110, 86, 200, 147, 24, 90, 20, 18}));
  EXPECT_EQ(medidas_galeria(1080), (MedidasGaleria{154, 108, 270, 180, 27, 108, 24, 20}));
  EXPECT_EQ(medidas_galeria(1440), (MedidasGaleria{205, 144, 360, 240, 36, 144, 32, 26}));
}

TEST(GaleriaMedidas, ColumnsFromTheCanvasWidth) {
  struct Caso {
    int largura, tam;
    double escala;
    int colunas;
  };
  for (const Caso& c : {Caso{900, 154, 1.0, 5},    // cell 172
                        Caso{900, 154, 1.25, 4},   // cell 213
                        Caso{240, 110, 1.0, 2},    // 240 // 128 = 1, at least 2
                        Caso{320, 112, 1.25, 2},   // 152.5 rounds to 152: cell 160
                        Caso{480, 112, 1.25, 3},   // exactly three cells of 160
                        Caso{570, 111, 1.5, 3},   // 181.5 rounds to 182: cell 190
                        Caso{569, 111, 1.5, 2}}) {
    EXPECT_EQ(colunas_grid(c.largura, c.tam, c.escala), c.colunas) << c.largura << " " << c.escala;
  }
}

TEST(GaleriaMedidas, ShortNamesCountCharacters) {
  EXPECT_EQ(nome_curto("abcdefghijklmnop", 16), "abcdefghijklmnop");
  EXPECT_EQ(nome_curto("abcdefghijklmnopqrstu", 16), "abcdefghijklmnop…");
  EXPECT_EQ(nome_curto("ééééééééééééé.png", 12), "éééééééééééé…");
}

TEST(GaleriaMedidas, FitSquareCentresOnGrey) {
  const imagem::Rgb cinza{38, 38, 38}, vermelho{200, 0, 0};
  const auto largo = GaleriaEstimulos::fit_square(
      imagem::ImagemRgb::preenchida({220, 110}, vermelho), {110, 110});
  EXPECT_EQ(largo.tamanho(), (imagem::Tamanho{110, 110}));
  EXPECT_EQ(largo.pixel(55, 26), cinza);     // 27 grey rows above
  EXPECT_EQ(largo.pixel(55, 27), vermelho);
  EXPECT_EQ(largo.pixel(55, 81), vermelho);  // 55 rows of picture
  EXPECT_EQ(largo.pixel(55, 82), cinza);     // 28 below
  const auto pequeno = GaleriaEstimulos::fit_square(
      imagem::ImagemRgb::preenchida({50, 40}, vermelho), {110, 110});
  EXPECT_EQ(pequeno.pixel(29, 50), cinza);  // never enlarged: pasted at (30, 35)
  EXPECT_EQ(pequeno.pixel(30, 35), vermelho);
  EXPECT_EQ(pequeno.pixel(79, 74), vermelho);
  EXPECT_EQ(pequeno.pixel(80, 74), cinza);
  EXPECT_EQ(pequeno.pixel(79, 75), cinza);
}

}  // namespace
}  // namespace vorelian::telas
