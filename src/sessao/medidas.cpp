// Session screen sizes; see medidas.h.
#include "sessao/medidas.h"

#include <algorithm>

#include "comum/python.h"

namespace vorelian::sessao {

using comum::div_piso;

MedidasTela calcular_medidas(std::int64_t sh, std::int64_t sw, std::string_view modo,
                             bool pre_teste, double proporcao) {
  MedidasTela m;
  m.font_titulo = std::max<std::int64_t>(14, div_piso(sh, 45));
  m.font_pontos = std::max<std::int64_t>(18, div_piso(sh, 30));
  m.font_esc = std::max<std::int64_t>(9, div_piso(sh, 90));
  m.cell_pad = std::max<std::int64_t>(5, div_piso(sh, 120));
  m.painel_w =
      pre_teste ? std::max<std::int64_t>(180, std::min<std::int64_t>(div_piso(sw, 7), 260)) : 0;
  // Three cells and six paddings take 92 % of the width the panels leave;
  // a picture takes at most 21 % of the usable height.
  const std::int64_t altura_util = modo == "tela_cheia" ? sh : sh - 90;
  const auto por_altura = static_cast<std::int64_t>(static_cast<double>(altura_util) * 0.21);
  const std::int64_t largura_util = sw - 2 * m.painel_w;
  const auto por_largura = static_cast<std::int64_t>(
      (static_cast<double>(largura_util) * 0.92 - static_cast<double>(6 * m.cell_pad)) /
      (3 * proporcao));
  m.figura_h = std::max<std::int64_t>(50, std::min(por_altura, por_largura));
  m.figura_w = static_cast<std::int64_t>(static_cast<double>(m.figura_h) * proporcao);
  return m;
}

}  // namespace vorelian::sessao
