// The scaling factor; see escala.h. Used on the user-interface thread only.
#include "plataforma/kit/escala.h"

#include <cassert>
#include <cmath>

namespace vorelian::kit {
namespace {
double fator = 1.0;
}

double fator_escala() {
  return fator;
}

void definir_fator_escala(double f) {
  assert(f > 0);
  if (f > 0) fator = f;
}

int escalar(double tamanho) {
  return static_cast<int>(std::lround(tamanho * fator));
}

}  // namespace vorelian::kit
