// What the screen benchmarks measure the event loop with: the longest gap
// between runs of a 1 ms timer re-armed on every run, and running the loop
// for a while.
#pragma once

#include <stdlib.h>

#include <algorithm>
#include <chrono>

#include "plataforma/tk/interpretador.h"
#include "plataforma/tk/timers.h"

namespace vorelian::bench {

using Relogio = std::chrono::steady_clock;

inline double ms(Relogio::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

// Records the gaps between runs of a 1 ms timer re-armed each run.
class Pulso {
 public:
  void iniciar() {
    zerar();
    armar();
  }
  void zerar() {
    maior_ = {};
    longas_ = 0;
    anterior_ = Relogio::now();
  }
  Relogio::duration maior() const { return maior_; }
  // Gaps over 50 ms since the last zerar().
  int longas() const { return longas_; }

 private:
  void armar() {
    tk::after(vivo_, 1, [this] {
      const auto agora = Relogio::now();
      const auto gap = agora - anterior_;
      maior_ = std::max(maior_, gap);
      if (gap > std::chrono::milliseconds(50)) ++longas_;
      anterior_ = agora;
      armar();
    });
  }
  tk::Sentinela vivo_;
  Relogio::time_point anterior_;
  Relogio::duration maior_{};
  int longas_ = 0;
};

inline void rodar_por(Relogio::duration d) {
  const auto fim = Relogio::now() + d;
  while (Relogio::now() < fim) tk::processar_um_evento(std::chrono::milliseconds(5));
}

// Runs the loop one event at a time, as the program's own loop does, until
// nothing is left to do now. Unlike update idletasks, which runs idle work
// queued meanwhile in the same call, this keeps work sliced over idle turns
// in its turns, so the gaps measured meanwhile are the program's.
inline void ate_ocioso() {
  while (tk::processar_um_evento(std::chrono::milliseconds(0))) {
  }
}

// The anchor of the gap figures: the longest gap of `pulso` on a bare
// window over `duracao`.
inline Relogio::duration gap_janela_nua(Pulso& pulso, Relogio::duration duracao) {
  tk::update();
  pulso.zerar();
  rodar_por(duracao);
  return pulso.maior();
}

// The machine's one-minute load average.
inline double carga_media() {
  double carga[3] = {};
  getloadavg(carga, 3);
  return carga[0];
}

}  // namespace vorelian::bench
