// The session engine's scheduler on the user-interface thread: one deadline
// timer on the monotonic clock, owned by the session screen, armed for the
// earliest pending deadline.
//
// The engine's contract asks for deadline order with equal deadlines in the
// order they were scheduled, also for a deadline that is already past when a
// late callback schedules it. Keeping our own queue and running it one entry
// at a time gives exactly that order, which a set of separate toolkit timers
// firing in batches would not. Everything dies with the owner: once its token
// is dead nothing more runs.
#pragma once

#include <functional>
#include <map>
#include <unordered_map>
#include <utility>

#include "plataforma/tk/timers.h"
#include "sessao/portas.h"

namespace vorelian::telas {

class AgendadorTk final : public sessao::Agendador {
 public:
  // `dono`: the owner whose death stops the queue (the session screen).
  explicit AgendadorTk(tk::Vida dono) : dono_(std::move(dono)) {}
  ~AgendadorTk() override;
  AgendadorTk(const AgendadorTk&) = delete;
  AgendadorTk& operator=(const AgendadorTk&) = delete;

  Id agendar(sessao::Instante prazo, std::function<void()> acao) override;
  void cancelar(Id id) override;

  // Entries waiting to run.
  std::size_t pendentes() const { return fila_.size(); }

  // Told the deadline of every entry just before and just after it runs
  // (measurements: how late each step runs, what it changed).
  struct Observador {
    std::function<void(sessao::Instante prazo)> antes;
    std::function<void(sessao::Instante prazo)> depois;
  };
  void observar(Observador observador) { observador_ = std::move(observador); }

 private:
  using Chave = std::pair<sessao::Instante, Id>;  // ids grow: equal deadlines keep their order

  // Runs every entry due now, earliest first, including entries that those
  // callbacks schedule already due; then arms the timer for the next one. An
  // entry that throws is reported and does not stop the queue.
  void disparar();
  void armar();

  tk::Vida dono_;
  std::map<Chave, std::function<void()>> fila_;
  std::unordered_map<Id, sessao::Instante> prazos_;  // pending ids and their deadlines
  Id ultimo_ = 0;
  tk::IdTimer timer_;               // empty when none is armed
  sessao::Instante armado_para_{};  // the armed timer's deadline
  Observador observador_;
  // Lives while this object does: a callback may end the screen, and with it
  // this queue, while disparar() is still on the stack.
  tk::Sentinela vivo_;
};

}  // namespace vorelian::telas
