// Timers on the event loop, each owned by a widget or a Sentinela.
//
// A timer whose owner dies is cancelled with it, so its closure never runs.
// Cancelling a timer that already ran, was cancelled or never existed does
// nothing. `after_prazo` serves the session engine: its deadline is a point
// of the monotonic clock, so a chain of deadlines (previous + period) never
// drifts and wall-clock changes do not move it.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

#include "plataforma/tk/vida.h"

namespace vorelian::tk {

// Identifies a pending timer; empty means none.
class IdTimer {
 public:
  IdTimer() = default;
  explicit IdTimer(uint64_t valor) : valor_(valor) {}
  bool vazio() const { return valor_ == 0; }
  explicit operator bool() const { return valor_ != 0; }
  uint64_t valor() const { return valor_; }
  friend bool operator==(IdTimer, IdTimer) = default;

 private:
  uint64_t valor_ = 0;
};

using RelogioMonotonico = std::chrono::steady_clock;  // CLOCK_MONOTONIC on Linux

// Runs `fn` once, `ms` milliseconds from now (negative counts as 0). Returns
// an empty id, and runs nothing, when `dono` is not alive. UI thread only.
IdTimer after(const Vida& dono, int ms, std::function<void()> fn);
// Runs `fn` once when the loop has nothing else to do.
IdTimer after_idle(const Vida& dono, std::function<void()> fn);
// Runs `fn` once, as soon as the monotonic clock reaches `prazo`.
IdTimer after_prazo(const Vida& dono, RelogioMonotonico::time_point prazo,
                    std::function<void()> fn);

void cancelar(IdTimer id);
// True while the timer waits to run.
bool pendente(IdTimer id);

}  // namespace vorelian::tk
