// The plain-window size the root window takes when restored from maximised.
#include "shell/geometria_janela.h"

#include <gtest/gtest.h>

namespace vorelian {
namespace {

TEST(GeometriaNormal, FourFifthsOfTheScreenAtLeastTheMinimumAtMostTheScreenCentred) {
  struct Caso {
    int sw, sh, min_w, min_h;
    const char* geometria;
  } casos[] = {
      {1920, 1080, 1070, 446, "1536x864+192+108"},
      {1366, 768, 1200, 700, "1200x700+83+34"},   // the minimum wins
      {1024, 768, 1641, 900, "1024x768+0+0"},      // never beyond the screen
      {1920, 1080, 0, 0, "1536x864+192+108"},
  };
  for (const Caso& c : casos) EXPECT_EQ(geometria_normal(c.sw, c.sh, c.min_w, c.min_h), c.geometria);
}

}  // namespace
}  // namespace vorelian
