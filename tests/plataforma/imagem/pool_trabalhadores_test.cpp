// The worker pool: four jobs at once in submission order, every queued job run
// before it ends, and workers at a lower priority than the submitter.
#include "plataforma/imagem/pool_trabalhadores.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace vorelian::imagem {
namespace {

using namespace std::chrono_literals;

// Jobs that note when they start and then wait until the test frees them.
class Portoes {
 public:
  PoolTrabalhadores::Tarefa tarefa(int id) {
    return [this, id] {
      std::unique_lock trava(mutex_);
      iniciadas_.push_back(id);
      mudou_.notify_all();
      mudou_.wait(trava, [&] { return liberadas_.contains(id); });
    };
  }
  void liberar(int id) {
    std::lock_guard trava(mutex_);
    liberadas_.insert(id);
    mudou_.notify_all();
  }
  // Waits (up to 5 s) until `n` jobs have started; returns them in order.
  std::vector<int> esperar_iniciadas(size_t n) {
    std::unique_lock trava(mutex_);
    mudou_.wait_for(trava, 5s, [&] { return iniciadas_.size() >= n; });
    return iniciadas_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable mudou_;
  std::vector<int> iniciadas_;
  std::set<int> liberadas_;
};

TEST(PoolTrabalhadores, RunsFourAtOnceAndTheRestInSubmissionOrder) {
  Portoes portoes;
  PoolTrabalhadores pool("thumb", 4);
  EXPECT_EQ(pool.trabalhadores(), 0) << "idle until the first job";
  for (int i = 0; i < 6; ++i) ASSERT_TRUE(pool.submeter(portoes.tarefa(i)));

  auto iniciadas = portoes.esperar_iniciadas(4);
  EXPECT_EQ(std::set<int>(iniciadas.begin(), iniciadas.end()), (std::set<int>{0, 1, 2, 3}));
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(portoes.esperar_iniciadas(4).size(), 4u) << "a fifth job started early";
  EXPECT_EQ(pool.trabalhadores(), 4);

  portoes.liberar(2);
  EXPECT_EQ(portoes.esperar_iniciadas(5).back(), 4);
  portoes.liberar(0);
  EXPECT_EQ(portoes.esperar_iniciadas(6).back(), 5);
  for (int i = 0; i < 6; ++i) portoes.liberar(i);
  pool.encerrar();
  EXPECT_EQ(pool.trabalhadores(), 0);
}

TEST(PoolTrabalhadores, EndingRunsEveryQueuedJobFirst) {
  std::atomic<int> feitas = 0;
  std::set<std::string> nomes;
  std::mutex mutex;
  {
    PoolTrabalhadores pool("thumb", 4);
    pool.submeter([] { throw std::runtime_error("broken picture"); });
    for (int i = 0; i < 40; ++i) {
      pool.submeter([&] {
        std::this_thread::sleep_for(2ms);
        char nome[16] = {};
        pthread_getname_np(pthread_self(), nome, sizeof nome);
        std::lock_guard trava(mutex);
        nomes.insert(nome);
        ++feitas;
      });
    }
    pool.encerrar();
    EXPECT_EQ(feitas, 40);
    EXPECT_FALSE(pool.submeter([&] { ++feitas; }));
  }
  EXPECT_EQ(feitas, 40);
  EXPECT_LE(nomes.size(), 4u);
  for (const auto& nome : nomes) EXPECT_TRUE(nome.starts_with("thumb_")) << nome;

  // The destructor alone drains as well.
  {
    PoolTrabalhadores pool("thumb", 4);
    for (int i = 0; i < 20; ++i)
      pool.submeter([&] {
        std::this_thread::sleep_for(1ms);
        ++feitas;
      });
  }
  EXPECT_EQ(feitas, 60);
}

// Background pools lower their workers' priority, each worker its own: the
// submitting thread keeps its own.
TEST(PoolTrabalhadores, WorkersRunTheAskedNiceStepsBelowTheSubmitter) {
  const auto nice_de = [] { return getpriority(PRIO_PROCESS, static_cast<id_t>(gettid())); };
  const int proprio = nice_de();
  ASSERT_LE(proprio, 14) << "the test needs room below its own priority";
  for (int reducao : {0, 5}) {
    SCOPED_TRACE(reducao);
    PoolTrabalhadores pool("thumb", 2, reducao);
    std::mutex mutex;
    std::set<int> vistos;
    for (int i = 0; i < 8; ++i) {
      pool.submeter([&] {
        std::this_thread::sleep_for(1ms);
        std::lock_guard trava(mutex);
        vistos.insert(nice_de());
      });
    }
    pool.encerrar();
    EXPECT_EQ(vistos, (std::set<int>{proprio + reducao}));
    EXPECT_EQ(nice_de(), proprio);
  }
  EXPECT_THROW(PoolTrabalhadores("thumb", 2, -1), std::invalid_argument);
  EXPECT_THROW(PoolTrabalhadores("thumb", 2, 20), std::invalid_argument);
}

}  // namespace
}  // namespace vorelian::imagem
