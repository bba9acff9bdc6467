// Size and place of the manual window on common screens.
#include <gtest/gtest.h>

#include "telas/manual/janela_manual.h"

namespace vorelian::telas {
namespace {

// The expected sizes match 80% of the width and 90% of the height, capped and rounded down: 1366 x
// 768 gives 1000 (1092 capped) by 691 (691.2), placed at (1366 - 1000) / 2 = 183 and (768 - 691) /
// 2 = 38.
TEST(JanelaManual, IsAtMost1000By860AndCentred) {
  const struct {
    int sw, sh;
    GeometriaManual esperada;
  } casos[] = {{1920, 1080, {1000, 860, 460, 110}},
               {1366, 768, {1000, 691, 183, 38}},
               {1024, 768, {819, 691, 102, 38}},
               {800, 600, {640, 540, 80, 30}}};
  for (const auto& c : casos) {
    SCOPED_TRACE(testing::Message() << c.sw << "x" << c.sh);
    const GeometriaManual g = geometria_manual(c.sw, c.sh);
    EXPECT_EQ(g.largura, c.esperada.largura);
    EXPECT_EQ(g.altura, c.esperada.altura);
    EXPECT_EQ(g.x, c.esperada.x);
    EXPECT_EQ(g.y, c.esperada.y);
  }
}

}  // namespace
}  // namespace vorelian::telas
