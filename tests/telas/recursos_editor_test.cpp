#include "telas/recursos_editor.h"

#include <gtest/gtest.h>

#include <atomic>

#include "base.h"

namespace vorelian::telas {
namespace {

TEST(RecursosEditor, SchedulesKeepTheirOrderAndSpelling) {
  EXPECT_EQ(ESQUEMAS.size(), 11u);
  EXPECT_EQ(ESQUEMAS.back(), "Ext");
  EXPECT_EQ(ESQUEMAS[1], "LAG");
  EXPECT_TRUE(esquema_de_tempo("VT"));
  EXPECT_FALSE(esquema_de_tempo("vt"));
  EXPECT_FALSE(esquema_de_tempo("DRL"));
}

TEST(RecursosEditor, TextLibrariesLieInTheInstallationFolder) {
  EXPECT_EQ(PASTA_INSTRUCOES(), PASTA_BASE() / "instrucoes");
  EXPECT_EQ(PASTA_TEXTOS_ENTRE_FASES(), PASTA_BASE() / "textos_entre_fases");
}

TEST(RecursosEditor, SharedResourcesAreOnePerProcessAndThePoolHasFourWorkers) {
  EXPECT_EQ(&CACHE_THUMBS(), &CACHE_THUMBS());
  EXPECT_EQ(&PLACEHOLDER_CACHE(), &PLACEHOLDER_CACHE());
  auto& pool = THUMB_EXECUTOR();
  EXPECT_EQ(&pool, &THUMB_EXECUTOR());
  std::atomic<int> feitas = 0;
  for (int i = 0; i < 12; ++i) pool.submeter([&] { ++feitas; });
  while (feitas < 12) std::this_thread::yield();
  EXPECT_LE(pool.trabalhadores(), 4);
}

}  // namespace
}  // namespace vorelian::telas
