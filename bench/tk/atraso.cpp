// Lateness of the UI thread's deadline timer and of post(): how long after
// its due moment each of 10,000 events runs, as p50 / p99 / max, with the
// machine idle and with 4 worker threads keeping cores busy.
//
// Deadlines form a chain (next = previous + period), as the session engine
// uses them; posts come from a worker at the same pace and are timed from
// the moment post() is called.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "../apoio/maquina.h"
#include "plataforma/tk/interpretador.h"
#include "plataforma/tk/post.h"
#include "plataforma/tk/timers.h"
#include "plataforma/tk/widget.h"

namespace tk = vorelian::tk;
using Relogio = tk::RelogioMonotonico;
using namespace std::chrono_literals;

namespace {

constexpr int kEventos = 10000;
constexpr auto kPeriodo = 1ms;

struct Figuras {
  double p50, p99, maximo;  // microseconds
};

Figuras resumir(std::vector<Relogio::duration> atrasos) {
  std::sort(atrasos.begin(), atrasos.end());
  auto us = [](Relogio::duration d) {
    return std::chrono::duration<double, std::micro>(d).count();
  };
  auto quantil = [&](double q) {
    return us(atrasos[static_cast<size_t>(std::ceil(q * atrasos.size())) - 1]);
  };
  return {quantil(0.50), quantil(0.99), us(atrasos.back())};
}

void rodar_ate(const std::atomic<bool>& pronto) {
  while (!pronto) tk::processar_um_evento(100ms);
}

std::vector<Relogio::duration> medir_prazos() {
  std::vector<Relogio::duration> atrasos;
  atrasos.reserve(kEventos);
  std::atomic<bool> pronto{false};
  std::function<void(Relogio::time_point)> armar = [&](Relogio::time_point prazo) {
    tk::after_prazo(tk::raiz(), prazo, [&, prazo] {
      atrasos.push_back(Relogio::now() - prazo);
      if (atrasos.size() < kEventos) {
        armar(prazo + kPeriodo);
      } else {
        pronto = true;
      }
    });
  };
  armar(Relogio::now() + kPeriodo);
  rodar_ate(pronto);
  return atrasos;
}

std::vector<Relogio::duration> medir_posts() {
  std::vector<Relogio::duration> atrasos;
  atrasos.reserve(kEventos);
  std::atomic<bool> pronto{false};
  tk::Vida dono = tk::raiz().vida();
  std::thread produtor([&] {
    auto proximo = Relogio::now();
    for (int i = 0; i < kEventos; ++i) {
      proximo += kPeriodo;
      std::this_thread::sleep_until(proximo);
      auto postado = Relogio::now();
      tk::post(dono, [&, postado, i] {
        atrasos.push_back(Relogio::now() - postado);
        if (i == kEventos - 1) pronto = true;
      });
    }
  });
  rodar_ate(pronto);
  produtor.join();
  return atrasos;
}

// Four threads doing arithmetic until told to stop.
class Carga {
 public:
  explicit Carga(bool ligada) {
    if (!ligada) return;
    for (int i = 0; i < 4; ++i) {
      threads_.emplace_back([this] {
        volatile double x = 1.0;
        while (!parar_) x = std::sqrt(x + 1.0);
      });
    }
  }
  ~Carga() {
    parar_ = true;
    for (auto& t : threads_) t.join();
  }

 private:
  std::atomic<bool> parar_{false};
  std::vector<std::thread> threads_;
};

void imprimir(const char* nome, const char* carga, const Figuras& f) {
  std::printf("%-16s %-18s p50 %8.1f us   p99 %8.1f us   max %8.1f us\n", nome, carga, f.p50, f.p99,
              f.maximo);
}

}  // namespace

int main() {
  tk::Interpretador interpretador;
  tk::update();
  // The figures mean little on a loaded machine; print its load with them.
  std::printf("%d events each, period %lld ms; load average %s on %u cores\n", kEventos,
              static_cast<long long>(kPeriodo.count()), vorelian::bench::carga_da_maquina().c_str(),
              std::thread::hardware_concurrency());
  for (bool ocupado : {false, true}) {
    const char* carga = ocupado ? "4 busy workers" : "idle";
    Carga c(ocupado);
    imprimir("deadline timer", carga, resumir(medir_prazos()));
    imprimir("post()", carga, resumir(medir_posts()));
  }
  return 0;
}
