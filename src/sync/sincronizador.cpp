// Does nothing yet: see sincronizador.h.
#include "sync/sincronizador.h"

namespace vorelian::sync {

void sincronizar_em_background(const std::string& /*grupo*/, const std::string& /*ambiente*/) {}

}  // namespace vorelian::sync
