// The pre-test panels' stand-in until the panels are built: a pre-test runs
// without them, and the engine's pre-test calls go nowhere.
#include "telas/tela_execucao.h"

namespace vorelian::telas {

std::unique_ptr<PainelPreTeste> criar_paineis_pre_teste(kit::Quadro&, const ContextoPaineis&) {
  return std::make_unique<PainelPreTeste>();
}

}  // namespace vorelian::telas
