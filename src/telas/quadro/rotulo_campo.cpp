// Field labels in the user's language; see rotulo_campo.h.
#include "telas/quadro/rotulo_campo.h"

#include "sessao/parametros.h"
#include "telas/quadro/i18n.h"

namespace vorelian::telas {

std::string rotulo_campo(std::string_view chave) {
  const std::string_view rotulo = sessao::rotulo_do_campo(chave);
  return rotulo.empty() ? std::string(chave) : t(rotulo);
}

}  // namespace vorelian::telas
