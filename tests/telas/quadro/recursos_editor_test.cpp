// The editor's shared resources: the schedule names, the text-library folders, and
// the thumbnail pool that finishes its jobs before the process exits.
#include "telas/quadro/recursos_editor.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

#include "fundacao/base.h"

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

TEST(RecursosEditor, SharedResourcesAreOnePerProcessAndThePoolRunsFourJobsAtOnce) {
  // The pool's workers fill the cache the interface thread reads: one cache
  // for every thread, and one pool, whoever asks for them.
  auto& pool = THUMB_EXECUTOR();
  std::promise<std::pair<imagem::CacheMiniaturas*, imagem::PoolTrabalhadores*>> vistos;
  pool.submeter([&] { vistos.set_value({&CACHE_THUMBS(), &THUMB_EXECUTOR()}); });
  auto visto = vistos.get_future();
  ASSERT_EQ(visto.wait_for(std::chrono::seconds(60)), std::future_status::ready);
  const auto [cache, executor] = visto.get();
  EXPECT_EQ(cache, &CACHE_THUMBS());
  EXPECT_EQ(executor, &pool);
  // Each job stays until four run at once, so fewer workers show as a lower
  // peak (after the long wait, not a hang) and more as a higher one.
  std::mutex trava;
  std::condition_variable mudou;
  int em_curso = 0, pico = 0, feitas = 0;
  for (int i = 0; i < 12; ++i) {
    pool.submeter([&] {
      std::unique_lock l(trava);
      pico = std::max(pico, ++em_curso);
      mudou.notify_all();
      mudou.wait_for(l, std::chrono::seconds(10), [&] { return pico >= 4; });
      --em_curso;
      ++feitas;
      mudou.notify_all();
    });
  }
  std::unique_lock l(trava);
  ASSERT_TRUE(mudou.wait_for(l, std::chrono::seconds(60), [&] { return feitas == 12; }));
  EXPECT_EQ(pico, 4);
  EXPECT_EQ(pool.trabalhadores(), 4);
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
  std::filesystem::remove(registro);
}

}  // namespace
}  // namespace vorelian::telas
