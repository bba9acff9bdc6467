// Stands in for a screen that is not built yet: says which screen it is and
// offers the way back to the profile screen.
#pragma once

#include <string>

#include "telas/tela.h"

namespace vorelian::telas {

class TelaProvisoria : public Tela {
 public:
  TelaProvisoria(Contexto& app, std::string nome);
};

}  // namespace vorelian::telas
