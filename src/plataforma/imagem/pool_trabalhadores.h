// A pool of at most N worker threads that run submitted jobs in submission
// order. Threads are started only as jobs arrive, never more than N, and then
// stay; the queue has no bound. The submitter keeps nothing of a job: a job
// reports its result itself (through a callback it carries) and a job that
// throws is written to standard error and forgotten, so no exception ever
// reaches std::terminate.
//
// Ending the pool (`encerrar`, or the destructor) first runs every job still
// queued, then joins the workers, so no worker outlives the pool and no
// queued job is lost when the program closes.
//
// A pool of background work can run its workers below normal scheduling
// priority, so that on a busy machine the user-interface thread is given the
// processor first when it wakes.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vorelian::imagem {

class PoolTrabalhadores {
 public:
  using Tarefa = std::function<void()>;

  // Workers are named `prefixo` + "_" + their number from 0 (at most 15
  // characters reach the system). `maximo` >= 1. Each worker raises its own
  // nice value by `prioridade_reduzida` (0 to 19; 0 keeps the caller's).
  PoolTrabalhadores(std::string prefixo, int maximo, int prioridade_reduzida = 0);
  ~PoolTrabalhadores();
  PoolTrabalhadores(const PoolTrabalhadores&) = delete;
  PoolTrabalhadores& operator=(const PoolTrabalhadores&) = delete;

  // Queues `tarefa` to run on a worker. Returns false, running nothing, once
  // the pool is ending.
  bool submeter(Tarefa tarefa);

  // Runs what is queued, then stops and joins the workers. Later calls, and
  // calls from a job of this pool, return at once (a job cannot wait for its
  // own worker); the destructor then finishes the work.
  void encerrar();

  // Workers started so far (never above `maximo`).
  int trabalhadores() const;

 private:
  void trabalhar(int numero);

  const std::string prefixo_;
  const int maximo_;
  const int prioridade_reduzida_;
  mutable std::mutex mutex_;
  std::condition_variable ha_tarefa_;
  std::deque<Tarefa> fila_;
  std::vector<std::thread> threads_;
  int ociosos_ = 0;  // workers waiting for a job
  bool encerrando_ = false;
};

}  // namespace vorelian::imagem
