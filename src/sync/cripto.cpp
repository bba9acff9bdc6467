#include "sync/cripto.h"

namespace vorelian::sync {

void setup_k1(const std::string& /*senha*/, const std::string& /*grupo*/) {}

}  // namespace vorelian::sync
