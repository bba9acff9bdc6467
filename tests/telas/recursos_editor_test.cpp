/*
 * Checks the editor's shared resources: the list of schedules, the text folders under the
 * installation folder, and the process-wide caches and thumbnail pool. The pool is tried twice, in
 * this process for its identity and worker limit, and in a child process for finishing its queue
 * at exit. That child reports through a temporary file named after the parent's pid, which the
 * parent then counts and removes.
 */
#include "telas/recursos_editor.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>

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
  // The jobs hold a reference to this local, so the test must wait for all twelve before it
  // returns.
  std::atomic<int> feitas = 0;
  for (int i = 0; i < 12; ++i) pool.submeter([&] { ++feitas; });
  while (feitas < 12) std::this_thread::yield();
  EXPECT_LE(pool.trabalhadores(), 4);
}

// Where the jobs of the child process started by the test of `pid` write.
std::filesystem::path registro_de(pid_t pid) {
  return std::filesystem::temp_directory_path() /
         ("vorelian-miniaturas-" + std::to_string(pid) + ".txt");
}

TEST(RecursosEditor, QueuedThumbnailJobsFinishBeforeTheProcessExits) {
  // A fresh process: a forked one would inherit a pool whose threads it lacks.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        for (int i = 0; i < 12; ++i) {
          // Twelve jobs of 20 ms on four workers need at least 60 ms, so exit is called while jobs
          // are still queued.
          THUMB_EXECUTOR().submeter([i] {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            std::ofstream(registro_de(getppid()), std::ios::app) << i << "\n";
          });
        }
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
  const auto registro = registro_de(getpid());
  std::ifstream entrada(registro);
  int linhas = 0;
  for (std::string linha; std::getline(entrada, linha);) ++linhas;
  EXPECT_EQ(linhas, 12);
  // The jobs append, so a file left behind would add its lines to a later run with the same pid.
  std::filesystem::remove(registro);
}

}  // namespace
}  // namespace vorelian::telas
