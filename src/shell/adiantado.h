// Work started early on a thread of its own whose result callers take
// without waiting for it: each caller hands a continuation, which runs at
// once on the caller's thread when the result is already there, else on the
// work's thread as soon as it is, in the order the continuations were
// handed. Start-up uses it for what needs child processes (the machine
// fingerprint) so that the interface thread never waits on them.
//
// The destructor waits for the work and for the continuations it runs, so
// nothing handed is lost when the owner goes at the end of the program.
#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

namespace vorelian {

template <class T>
class Adiantado {
 public:
  using Continuacao = std::function<void(const T&)>;

  // Starts `trabalho` on a new thread. It must not throw.
  explicit Adiantado(std::function<T()> trabalho)
      : thread_([this, trabalho = std::move(trabalho)] { concluir(trabalho()); }) {}
  ~Adiantado() { thread_.join(); }
  Adiantado(const Adiantado&) = delete;
  Adiantado& operator=(const Adiantado&) = delete;

  // Thread-safe. A continuation must not destroy this object.
  void quando_pronto(Continuacao fn) {
    {
      std::lock_guard trava(mutex_);
      if (!pronto_) {
        pendentes_.push_back(std::move(fn));
        return;
      }
    }
    fn(*valor_);
  }

 private:
  // Runs what is handed meanwhile in rounds, so that a continuation handed
  // during a round still runs after the earlier ones.
  void concluir(T valor) {
    std::unique_lock trava(mutex_);
    valor_ = std::move(valor);
    while (!pendentes_.empty()) {
      std::vector<Continuacao> rodada = std::exchange(pendentes_, {});
      trava.unlock();
      for (Continuacao& fn : rodada) fn(*valor_);
      trava.lock();
    }
    pronto_ = true;
  }

  std::mutex mutex_;
  std::optional<T> valor_;  // set once, before pronto_; never changed after
  bool pronto_ = false;
  std::vector<Continuacao> pendentes_;
  std::thread thread_;  // last: starts once the members above exist
};

}  // namespace vorelian
