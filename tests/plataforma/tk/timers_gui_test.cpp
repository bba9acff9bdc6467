// Timers: order, cancellation, death of the owner, idle callbacks and the
// monotonic deadline.
#include <gtest/gtest.h>

#include "plataforma/tk/apoio/tk_teste.h"
#include "plataforma/tk/timers.h"

namespace vorelian::tk {
namespace {

using teste::TesteComTk;
using namespace std::chrono_literals;

// Closures are scheduled on a widget or a Sentinela as owner, the event loop is run for a while,
// and counters or strings captured by reference show which closures ran. Tests that expect a run
// wait on a condition, while those that expect silence run the loop for longer than the timer's
// delay.
class Timers : public TesteComTk {};

TEST_F(Timers, RodamPorOrdemDeVencimento) {
  std::string ordem;
  int ociosos = 0;
  // Created in the order 30, 0, 10 ms, so firing by creation would give "cab" instead of "abc".
  after(raiz(), 30, [&] { ordem += "c"; });
  after(raiz(), 0, [&] { ordem += "a"; });
  after(raiz(), 10, [&] { ordem += "b"; });
  after_idle(raiz(), [&] { ++ociosos; });
  EXPECT_TRUE(teste::rodar_ate([&] { return ordem.size() == 3 && ociosos == 1; }));
  EXPECT_EQ(ordem, "abc");
}

TEST_F(Timers, CancelarEInofensivoDepoisDeRodarOuRepetido) {
  int rodou = 0;
  IdTimer ja = after(raiz(), 0, [&] { ++rodou; });
  // Each closure adds a different amount, so the sum tells which ran: 1 means the first alone, 101
  // would mean this one ran too.
  IdTimer nunca = after(raiz(), 10, [&] { rodou += 100; });
  IdTimer ocioso = after_idle(raiz(), [&] { rodou += 1000; });
  EXPECT_TRUE(pendente(nunca));
  cancelar(nunca);
  cancelar(nunca);
  cancelar(ocioso);
  teste::rodar_por(40ms);
  EXPECT_EQ(rodou, 1);
  EXPECT_FALSE(pendente(ja));
  cancelar(ja);
  cancelar(IdTimer());
  cancelar(IdTimer(987654));
}

TEST_F(Timers, TimerDeDonoDestruidoNuncaDispara) {
  Widget tela = criar("frame", raiz());
  int disparos = 0;
  IdTimer t = after(tela, 10, [&] { ++disparos; });
  after_idle(tela, [&] { ++disparos; });
  after_prazo(tela, RelogioMonotonico::now() + 10ms, [&] { ++disparos; });
  tela.destroy();
  EXPECT_FALSE(pendente(t));
  teste::rodar_por(40ms);
  EXPECT_EQ(disparos, 0);
  // And a dead owner gets no new timer at all.
  EXPECT_TRUE(after(tela, 0, [&] { ++disparos; }).vazio());

  auto sentinela = std::make_unique<Sentinela>();
  after(*sentinela, 10, [&] { ++disparos; });
  sentinela.reset();
  teste::rodar_por(30ms);
  EXPECT_EQ(disparos, 0);
}

TEST_F(Timers, TimerQueDestroiOProprioDonoTermina) {
  Widget tela = criar("frame", raiz());
  bool rodou = false;
  // The closure keeps its own copy of the widget handle, since it destroys the very widget that
  // owns the timer running it.
  after(tela, 0, [&, tela] {
    tela.destroy();
    rodou = true;
  });
  EXPECT_TRUE(teste::rodar_ate([&] { return rodou; }));
  EXPECT_FALSE(tela.exists());
}

// A deadline timer never fires before its deadline. (Chains built on such
// deadlines are the session scheduler's; its own tests check them.)
TEST_F(Timers, PrazoMonotonicoNuncaAdianta) {
  std::vector<RelogioMonotonico::duration> atrasos;
  const auto inicio = RelogioMonotonico::now();
  for (int i = 1; i <= 10; ++i) {
    // Deadlines fall at 7.3 ms, 14.6 ms and so on up to 73 ms. A wait cut down to whole
    // milliseconds would fire the first at 7 ms and record a delay of -0.3 ms, which the check
    // below rejects.
    const auto prazo = inicio + i * 7300us;
    after_prazo(raiz(), prazo, [&, prazo] { atrasos.push_back(RelogioMonotonico::now() - prazo); });
  }
  EXPECT_TRUE(teste::rodar_ate([&] { return atrasos.size() == 10; }));
  for (auto atraso : atrasos) EXPECT_GE(atraso.count(), 0);
}

}  // namespace
}  // namespace vorelian::tk
