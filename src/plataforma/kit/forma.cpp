// Rounded rectangle outlines; see forma.h.
#include "plataforma/kit/forma.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vorelian::kit {

std::vector<double> retangulo_arredondado(double x0, double y0, double x1, double y1, double raio) {
  if (x1 <= x0 || y1 <= y0) return {};
  raio = std::min({raio, (x1 - x0) / 2, (y1 - y0) / 2});
  if (raio <= 0) return {x0, y0, x1, y0, x1, y1, x0, y1};

  // One chord per ~2 px of arc keeps the steps invisible without flooding Tk.
  const int passos = std::clamp(static_cast<int>(raio / 2), 2, 16);
  struct Canto {
    double cx, cy, angulo_inicial;
  };
  // Clockwise on screen (y grows downwards): top-right, bottom-right,
  // bottom-left, top-left.
  const Canto cantos[] = {{x1 - raio, y0 + raio, -90},
                          {x1 - raio, y1 - raio, 0},
                          {x0 + raio, y1 - raio, 90},
                          {x0 + raio, y0 + raio, 180}};
  std::vector<double> pontos;
  pontos.reserve(4 * (passos + 1) * 2);
  for (const Canto& c : cantos) {
    for (int i = 0; i <= passos; ++i) {
      const double a = (c.angulo_inicial + 90.0 * i / passos) * std::numbers::pi / 180.0;
      pontos.push_back(c.cx + raio * std::cos(a));
      pontos.push_back(c.cy + raio * std::sin(a));
    }
  }
  return pontos;
}

}  // namespace vorelian::kit
