// Early work handed to continuations: who runs them, when, and in what order.
#include "shell/adiantado.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vorelian {
namespace {

// What the continuations saw, from whichever thread ran them.
struct Diario {
  std::mutex mutex;
  std::vector<std::string> linhas;
  std::vector<std::thread::id> threads;

  void anotar(std::string linha) {
    std::lock_guard trava(mutex);
    linhas.push_back(std::move(linha));
    threads.push_back(std::this_thread::get_id());
  }
};

TEST(Adiantado, ContinuationsWaitForTheWorkThenRunInOrderAndLaterOnesRunAtOnce) {
  std::promise<void> liberar;
  std::shared_future<void> liberado = liberar.get_future().share();
  std::promise<std::thread::id> thread_do_trabalho;
  Diario diario;
  {
    Adiantado<std::string> adiantado([&] {
      thread_do_trabalho.set_value(std::this_thread::get_id());
      liberado.wait();
      return std::string("valor");
    });
    for (const char* nome : {"a", "b"}) {
      adiantado.quando_pronto([&, nome](const std::string& v) { diario.anotar(nome + (":" + v)); });
    }
    // A continuation handed while the queued ones run still comes after them.
    adiantado.quando_pronto([&](const std::string& v) {
      adiantado.quando_pronto([&](const std::string& w) { diario.anotar("d:" + w); });
      diario.anotar("c:" + v);
    });
    EXPECT_TRUE(diario.linhas.empty());  // nothing runs before the work ends
    liberar.set_value();

    // Once the work has ended, a continuation runs at once on the caller's
    // thread (the work's thread may still be finishing its last round).
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    std::thread::id quem;
    do {
      std::promise<std::thread::id> rodou;
      adiantado.quando_pronto(
          [&rodou](const std::string&) { rodou.set_value(std::this_thread::get_id()); });
      quem = rodou.get_future().get();
    } while (quem != std::this_thread::get_id() && std::chrono::steady_clock::now() < limite);
    EXPECT_EQ(quem, std::this_thread::get_id());
    adiantado.quando_pronto([&](const std::string& v) { diario.anotar("e:" + v); });
    std::lock_guard trava(diario.mutex);
    ASSERT_EQ(diario.linhas.size(), 5u);
    EXPECT_EQ(diario.threads.back(), std::this_thread::get_id());
  }
  EXPECT_EQ(diario.linhas,
            (std::vector<std::string>{"a:valor", "b:valor", "c:valor", "d:valor", "e:valor"}));
  const std::thread::id trabalho = thread_do_trabalho.get_future().get();
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(diario.threads[i], trabalho) << diario.linhas[i];
}

TEST(Adiantado, DestroyingItWaitsForTheWorkAndWhatWasHanded) {
  Diario diario;
  {
    Adiantado<int> adiantado([] {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      return 7;
    });
    adiantado.quando_pronto([&](const int& v) { diario.anotar(std::to_string(v)); });
  }
  EXPECT_EQ(diario.linhas, std::vector<std::string>{"7"});
}

}  // namespace
}  // namespace vorelian
