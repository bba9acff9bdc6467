// The theme table; see tema.h.
#include "plataforma/kit/tema.h"

namespace vorelian::kit {

const Tema& tema() {
  static const Tema* t = new Tema;
  return *t;
}

}  // namespace vorelian::kit
