// Font values and the default family; see fonte.h.
#include "plataforma/kit/fonte.h"

#include <algorithm>

#include "plataforma/kit/escala.h"

namespace vorelian::kit {
namespace {
// Holds the default family in a string that is never freed, and turns font values into Tk
// descriptions.
std::string& familia_global() {
  static std::string* f = new std::string;
  return *f;
}
}  // namespace

const std::string& familia_padrao() {
  return familia_global();
}

void definir_familia_padrao(std::string familia) {
  familia_global() = std::move(familia);
}

std::vector<std::string> descricao_tk(const Fonte& f) {
  // The minus sign makes Tk read pixels, not points: size 13 at factor 1.5 gives "-20". At least
  // one pixel is kept, since 0 would mean Tk's default size.
  std::vector<std::string> d{f.familia, std::to_string(-std::max(1, escalar(f.tamanho))),
                             f.peso == Peso::negrito ? "bold" : "normal",
                             f.inclinacao == Inclinacao::italico ? "italic" : "roman"};
  if (f.sublinhado) d.push_back("underline");
  if (f.riscado) d.push_back("overstrike");
  return d;
}

}  // namespace vorelian::kit
