// Posting closures from other threads to the user-interface thread.
#include <gtest/gtest.h>
#include <tcl.h>

#include <atomic>
#include <thread>
#include <vector>

#include "plataforma/tk/apoio/tk_teste.h"
#include "plataforma/tk/post.h"
#include "plataforma/tk/timers.h"

namespace vorelian::tk {
namespace {

using teste::TesteComTk;
using namespace std::chrono_literals;

class Post : public TesteComTk {};

TEST_F(Post, OitoThreadsEmOrdemPorThreadENadaDepoisDaMorteDoDono) {
  constexpr int kThreads = 8, kPorThread = 10000;
  // Threads 0-3 post to a widget that lives; 4-7 to one that closure 1000
  // of thread 4 destroys.
  Widget vivo = criar("frame", raiz()), morre = criar("frame", raiz());
  Vida vida_viva = vivo.vida(), vida_morre = morre.vida();
  std::vector<int> ultimo(kThreads, -1);
  std::vector<int> contagem(kThreads, 0);
  bool fora_de_ordem = false, rodou_morto = false;
  std::atomic<int> terminadas{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    Vida dono = t < 4 ? vida_viva : vida_morre;
    threads.emplace_back([&, t, dono] {
      for (int i = 0; i < kPorThread; ++i) {
        post(dono, [&, t, i] {
          if (t >= 4 && !morre.exists()) rodou_morto = true;
          if (i <= ultimo[t]) fora_de_ordem = true;
          ultimo[t] = i;
          ++contagem[t];
          if (t == 4 && i == 1000) morre.destroy();
        });
      }
      ++terminadas;
    });
  }
  EXPECT_TRUE(teste::rodar_ate(
      [&] {
        return terminadas == kThreads &&
               contagem[0] + contagem[1] + contagem[2] + contagem[3] == 4 * kPorThread;
      },
      30s));
  for (auto& th : threads) th.join();
  teste::rodar_por(20ms);
  EXPECT_FALSE(fora_de_ordem);
  EXPECT_FALSE(rodou_morto);
  EXPECT_EQ(contagem[4], 1001);
  for (int t = 0; t < 4; ++t) EXPECT_EQ(contagem[t], kPorThread);
}

// Tk's own waits (a toplevel's map, `update idletasks`) service window events
// only: a closure run there could destroy the window waited on. The closures
// stay queued, in order, and run at the loop's next ordinary turn, their
// owners' deaths meanwhile still in force.
TEST_F(Post, EsperaEnquantoOLacoSoAtendeEventosDeJanela) {
  Widget vivo = criar("frame", raiz()), morre = criar("frame", raiz());
  std::vector<int> rodadas;
  post(vivo.vida(), [&] { rodadas.push_back(1); });
  post(morre.vida(), [&] { rodadas.push_back(2); });
  for (int flags : {TCL_WINDOW_EVENTS, TCL_WINDOW_EVENTS | TCL_IDLE_EVENTS, TCL_TIMER_EVENTS}) {
    for (int i = 0; i < 3; ++i) Tcl_ServiceEvent(flags);
  }
  EXPECT_TRUE(rodadas.empty());
  post(vivo.vida(), [&] { rodadas.push_back(3); });
  morre.destroy();
  teste::rodar_por(20ms);
  EXPECT_EQ(rodadas, (std::vector<int>{1, 3}));
}

// A closure posted just before a new window's map (an idle step of Tk, which
// then waits for the X server's answer) and destroying that window runs once
// the wait is over, not inside it, where Tk still held the window's records.
TEST_F(Post, UmaJanelaNaoEDestruidaDentroDaEsperaPeloSeuMapeamento) {
  Widget janela;
  bool rodou = false, mapeada = false;
  after_idle(raiz(), [&] {
    post(raiz().vida(), [&] {
      rodou = true;
      mapeada = chamar("winfo", "ismapped", janela).booleano();
      janela.destroy();
    });
  });
  janela = criar("toplevel", raiz());
  EXPECT_TRUE(teste::rodar_ate([&] { return rodou; }));
  EXPECT_TRUE(mapeada) << "it ran inside the wait";
  EXPECT_FALSE(janela.exists());
}

TEST_F(Post, DuranteEDepoisDoEncerramentoNaoFazNada) {
  Vida dono = raiz().vida();
  std::atomic<bool> parar{false};
  std::atomic<int> postadas{0};
  std::thread trabalhador([&] {
    while (!parar) {
      post(dono, [] {});
      ++postadas;
    }
  });
  while (postadas < 1000) std::this_thread::yield();
  interpretador_.reset();  // shuts down while the worker keeps posting
  int antes = postadas;
  while (postadas < antes + 1000) std::this_thread::yield();
  parar = true;
  trabalhador.join();
  // Closures posted to the interpreter that is gone never reach the next one.
  bool rodou = false;
  post(dono, [&] { rodou = true; });
  interpretador_ = std::make_unique<Interpretador>();
  teste::rodar_por(50ms);
  EXPECT_FALSE(rodou);
}

}  // namespace
}  // namespace vorelian::tk
