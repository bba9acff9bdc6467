// Sizes of the session screen, all derived from the screen's pixel size, the
// window mode and the aspect ratio of the session's pictures. Kept apart from
// the toolkit so the rules are tested as plain numbers.
#pragma once

#include <cstdint>
#include <string_view>

namespace vorelian::sessao {

struct MedidasTela {
  std::int64_t font_titulo = 0;
  std::int64_t font_pontos = 0;
  std::int64_t font_esc = 0;
  std::int64_t cell_pad = 0;  // padding around each cell and around its picture
  std::int64_t painel_w = 0;  // each pre-test side panel; 0 outside a pre-test
  std::int64_t figura_w = 0;  // every picture on the grid
  std::int64_t figura_h = 0;  // never below 50
  std::int64_t botao_w() const { return figura_w + 2 * cell_pad; }
  std::int64_t botao_h() const { return figura_h + 2 * cell_pad; }
};

// `sh` x `sw`: the screen; `modo`: the window mode ("tela_cheia" is borderless
// full screen, anything else the maximised window with 90 pixels less of
// height); `proporcao`: width / height of the pictures.
MedidasTela calcular_medidas(std::int64_t sh, std::int64_t sw, std::string_view modo,
                             bool pre_teste, double proporcao);

}  // namespace vorelian::sessao
