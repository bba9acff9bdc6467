// The lock file's hold: a holder that never lets go costs a bounded wait and a
// clear error, and nothing planted under the lock's name hangs the open.
#include "comum/trava_entre_processos.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <optional>

#include "suporte/pastas_teste.h"

namespace vorelian::comum {
namespace {

using namespace std::chrono_literals;

class Trava : public teste::TesteComPastas {
 protected:
  std::filesystem::path arquivo = pastas.raiz() / "config.json.trava";
};

TEST_F(Trava, AHeldLockIsWaitedForWithinItsLimitThenRefusedByName) {
  std::optional<TravaEntreProcessos> outro(std::in_place, arquivo);  // its own open file: another holder
  const auto inicio = std::chrono::steady_clock::now();
  try {
    TravaEntreProcessos trava(arquivo, 200ms);
    ADD_FAILURE() << "a held lock was taken";
  } catch (const std::system_error& e) {
    EXPECT_EQ(e.code(), std::errc::timed_out);
    EXPECT_NE(std::string(e.what()).find(arquivo.string()), std::string::npos) << e.what();
  }
  EXPECT_GE(std::chrono::steady_clock::now() - inicio, 200ms);
  outro.reset();
  EXPECT_NO_THROW(TravaEntreProcessos(arquivo, 200ms));
}

TEST_F(Trava, AFifoUnderTheLocksNameDoesNotHangTheOpen) {
  ASSERT_EQ(mkfifo(arquivo.c_str(), 0600), 0);
  EXPECT_NO_THROW(TravaEntreProcessos(arquivo, 200ms));
}

}  // namespace
}  // namespace vorelian::comum
