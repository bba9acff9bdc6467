// The thumbnail workers' pool; see the header for its rules.
#include "plataforma/imagem/pool_trabalhadores.h"

#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <exception>
#include <iostream>
#include <stdexcept>

namespace vorelian::imagem {

PoolTrabalhadores::PoolTrabalhadores(std::string prefixo, int maximo, int prioridade_reduzida)
    : prefixo_(std::move(prefixo)), maximo_(maximo), prioridade_reduzida_(prioridade_reduzida) {
  if (maximo_ < 1) throw std::invalid_argument("pool needs at least one worker");
  if (prioridade_reduzida_ < 0 || prioridade_reduzida_ > 19) {
    throw std::invalid_argument("priority reduction must be 0 to 19");
  }
}

PoolTrabalhadores::~PoolTrabalhadores() {
  encerrar();
  // encerrar() called from one of our own jobs left the joining to us.
  for (auto& thread : threads_) {
    if (thread.joinable()) thread.join();
  }
}

bool PoolTrabalhadores::submeter(Tarefa tarefa) {
  std::lock_guard trava(mutex_);
  if (encerrando_) return false;
  fila_.push_back(std::move(tarefa));
  // Every queued job beyond the idle workers needs a worker of its own.
  if (fila_.size() > static_cast<size_t>(ociosos_) &&
      threads_.size() < static_cast<size_t>(maximo_)) {
    const int numero = static_cast<int>(threads_.size());
    threads_.emplace_back([this, numero] { trabalhar(numero); });
  } else {
    ha_tarefa_.notify_one();
  }
  return true;
}

void PoolTrabalhadores::encerrar() {
  std::vector<std::thread> threads;
  {
    std::lock_guard trava(mutex_);
    encerrando_ = true;
    const auto eu = std::this_thread::get_id();
    if (std::any_of(threads_.begin(), threads_.end(),
                    [eu](const std::thread& t) { return t.get_id() == eu; })) {
      ha_tarefa_.notify_all();
      return;
    }
    threads.swap(threads_);
  }
  ha_tarefa_.notify_all();
  for (auto& thread : threads) thread.join();
}

int PoolTrabalhadores::trabalhadores() const {
  std::lock_guard trava(mutex_);
  return static_cast<int>(threads_.size());
}

void PoolTrabalhadores::trabalhar(int numero) {
  const std::string nome = (prefixo_ + "_" + std::to_string(numero)).substr(0, 15);
  pthread_setname_np(pthread_self(), nome.c_str());
  if (prioridade_reduzida_ > 0) {
    // On Linux a thread id names just this thread. Lowering one's own
    // priority needs no privilege; should it fail, the work runs anyway.
    errno = 0;
    const int atual = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
    if (errno == 0) {
      setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()),
                  std::min(19, atual + prioridade_reduzida_));
    }
  }
  std::unique_lock trava(mutex_);
  for (;;) {
    ++ociosos_;
    ha_tarefa_.wait(trava, [this] { return !fila_.empty() || encerrando_; });
    --ociosos_;
    if (fila_.empty()) return;  // ending, and nothing left to run
    Tarefa tarefa = std::move(fila_.front());
    fila_.pop_front();
    trava.unlock();
    try {
      tarefa();
    } catch (const std::exception& erro) {
      std::cerr << nome << ": job failed: " << erro.what() << '\n';
    } catch (...) {
      std::cerr << nome << ": job failed\n";
    }
    tarefa = nullptr;  // the job's captures go before the lock is taken again
    trava.lock();
  }
}

}  // namespace vorelian::imagem
