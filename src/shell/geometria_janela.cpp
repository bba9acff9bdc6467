// The root window's plain-window size; see geometria_janela.h.
#include "shell/geometria_janela.h"

#include <algorithm>

namespace vorelian {

// Caps the minimum at the screen size, since clamp needs its lower bound within the upper: width
// 1000 with minimum 900 gives 900 at offset 50.
std::string geometria_normal(int sw, int sh, int min_largura, int min_altura) {
  const int w = std::clamp(sw * 4 / 5, std::min(min_largura, sw), sw);
  const int h = std::clamp(sh * 4 / 5, std::min(min_altura, sh), sh);
  return std::to_string(w) + "x" + std::to_string(h) + "+" + std::to_string((sw - w) / 2) + "+" +
         std::to_string((sh - h) / 2);
}

}  // namespace vorelian
