// The experiments browser's sizes follow the screen height, each with its
// minimum.
#include "telas/experimentos/tela_experimentos.h"

#include <gtest/gtest.h>

#include <array>

namespace vorelian::telas {
namespace {

TEST(MedidasExperimentos, MinimumsAtLowHeightsAndScaledAtHighOnes) {
  const struct {
    int sh;
    std::array<int, 11> valores;  // titulo item botao btn_h raio voltar sync senha novo marca barra
  } casos[] = {
      {720, {18, 14, 13, 36, 9, 90, 110, 125, 175, 25, 20}},
      {1080, {27, 18, 17, 45, 11, 108, 120, 135, 216, 38, 24}},
      {2160, {54, 37, 34, 90, 22, 216, 240, 270, 432, 77, 48}},
  };
  for (const auto& c : casos) {
    const TelaExperimentos::Medidas m = TelaExperimentos::medidas(c.sh);
    EXPECT_EQ((std::array<int, 11>{m.titulo, m.item, m.botao, m.btn_h, m.btn_h / 4,
                                   m.largura_voltar, m.largura_sync, m.largura_senha,
                                   m.largura_novo, m.marca, m.barra}),
              c.valores)
        << c.sh;
  }
}

}  // namespace
}  // namespace vorelian::telas
