#include "sync/maquina.h"

namespace vorelian::sync {

void registrar_ativa(const std::string&) {}

}  // namespace vorelian::sync
