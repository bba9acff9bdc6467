// Callbacks from Tcl into C++: commands, bindings (added, broken, removed
// exactly), exceptions stopped at the boundary, deferred deletion.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "plataforma/tk/apoio/tk_teste.h"
#include "plataforma/tk/comandos.h"
#include "plataforma/tk/timers.h"

namespace vorelian::tk {
namespace {

using teste::TesteComTk;
using ::testing::HasSubstr;
using namespace std::chrono_literals;

class Callbacks : public TesteComTk {};

TEST_F(Callbacks, ExcecaoNoCallbackERelatadaEOLacoContinua) {
  Widget botao = criar("button", raiz());
  int depois = 0;
  botao("configure", "-command", comando(botao, [] { throw std::runtime_error("falhou aqui"); }));
  // Runs only when the loop turns after the failed command, so the count shows that the exception
  // did not stop the loop.
  after(botao, 0, [&] { ++depois; });
  // The capture spans the invoke and the loop, and ends before the expectations so that their own
  // output is not swallowed.
  testing::internal::CaptureStderr();
  botao("invoke");
  bool rodou = teste::rodar_ate([&] { return depois == 1; });
  std::string erro = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(rodou);
  EXPECT_THAT(erro, HasSubstr("Exception in Tk callback"));
  EXPECT_THAT(erro, HasSubstr("std::runtime_error: falhou aqui"));
  EXPECT_THAT(erro, HasSubstr("command vorelian_c"));
  // The interpreter still evaluates commands after the exception.
  EXPECT_EQ(chamar("expr", "1+1").inteiro(), 2);
}

TEST_F(Callbacks, ComandoComArgumentosDevolveResultado) {
  Obj soma = comando_args(
      raiz(), [](const std::vector<Obj>& a) { return Obj(a.at(0).inteiro() + a.at(1).inteiro()); });
  EXPECT_EQ(chamar(soma, 2, 40).inteiro(), 42);
  // An exception gives an empty result, not a Tcl error.
  testing::internal::CaptureStderr();
  // With a single argument `a.at(1)` throws, which is the exception named on stderr.
  EXPECT_EQ(chamar(soma, 1).texto(), "");
  EXPECT_THAT(testing::internal::GetCapturedStderr(), HasSubstr("std::out_of_range"));
}

TEST_F(Callbacks, LigacoesAcrescentadasSaoRemovidasUmaAUma) {
  Widget quadro = criar("frame", raiz(), "-width", 100, "-height", 100);
  chamar("pack", quadro);
  teste::mostrar(quadro);
  std::vector<std::string> ordem;
  Evento visto;
  // Each bind returns an identifier for that one handler, which unbind needs to take it off and
  // leave the other on the same event.
  std::string a = bind(quadro, "<Button-1>", [&](const Evento& e) {
    ordem.push_back("a");
    visto = e;
  });
  std::string b = bind(quadro, "<Button-1>", [&](const Evento&) { ordem.push_back("b"); });
  teste::clicar(quadro, 10, 20);
  EXPECT_EQ(ordem, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(visto.widget, quadro.caminho());
  EXPECT_EQ(visto.x, 10);
  EXPECT_EQ(visto.y, 20);
  EXPECT_EQ(visto.botao, 1);

  // Removing the first handler must leave the second working, so the next click records only "b".
  unbind(quadro, "<Button-1>", a);
  ordem.clear();
  teste::clicar(quadro);
  EXPECT_EQ(ordem, (std::vector<std::string>{"b"}));
  unbind(quadro, "<Button-1>", a);  // twice: harmless
  unbind(quadro, "<Button-1>", b);
  // An empty script means that nothing of either handler stays behind in Tcl's own binding.
  EXPECT_EQ(chamar("bind", quadro, "<Button-1>").texto(), "");
}

TEST_F(Callbacks, InterromperParaAsLigacoesSeguintes) {
  Widget quadro = criar("frame", raiz(), "-width", 50, "-height", 50);
  chamar("pack", quadro);
  teste::mostrar(quadro);
  int na_classe = 0;
  Obj conta = comando(quadro, [&] { ++na_classe; });
  // Tk runs a widget's own bindings before those of its class, so this count would go up on the
  // click if the handler below did not stop the chain.
  chamar("bind", "Frame", "<Button-1>", conta);
  bind(quadro, "<Button-1>", [](const Evento&) { return Fluxo::interromper; });
  teste::clicar(quadro);
  EXPECT_EQ(na_classe, 0);
  // The binding is on the class, not on `quadro`, so it is cleared by hand.
  chamar("bind", "Frame", "<Button-1>", "");
}

TEST_F(Callbacks, TeclaChegaComKeysymECaractere) {
  Widget quadro = criar("frame", raiz(), "-width", 50, "-height", 50);
  chamar("pack", quadro);
  teste::mostrar(quadro);
  Evento visto;
  // <Key> matches the press only, so the release that teclar also sends does not overwrite
  // `visto`.
  bind(quadro, "<Key>", [&](const Evento& e) { visto = e; });
  teste::teclar(quadro, "Escape");
  EXPECT_EQ(visto.tecla, "Escape");
  teste::teclar(quadro, "a");
  EXPECT_EQ(visto.caractere, "a");
}

TEST_F(Callbacks, LigacaoEmOutraJanelaSaiQuandoODonoMorre) {
  Widget tela = criar("frame", raiz(), "-width", 50, "-height", 50);
  chamar("pack", tela);
  teste::mostrar(tela);
  int da_tela = 0, outra = 0;
  bind(raiz(), "<Button-1>", [&](const Evento&) { ++outra; });
  // Bound to the root but tied to the life of `tela`: the binding must go with the screen, while
  // the one above, on the same event, stays.
  bind(
      raiz(), "<Button-1>", [&](const Evento&) { ++da_tela; }, tela.vida());
  // The screen's own <Destroy> binding still runs while the screen dies.
  bool destroy_rodou = false;
  bind(tela, "<Destroy>", [&](const Evento&) { destroy_rodou = true; });
  tela.destroy();
  EXPECT_TRUE(destroy_rodou);
  // Gives the loop some turns before the click, so the test does not require the removal to be
  // immediate.
  teste::rodar_por(20ms);
  teste::clicar(raiz(), 5, 5);
  EXPECT_EQ(da_tela, 0);
  EXPECT_EQ(outra, 1);
}

// A screen that destroys itself from its own button, as navigation does.
struct Tela {
  Sentinela sentinela;
  Widget quadro;
  std::string nome = "tela";
  // Points to a counter in the test, which can still be read once the screen is gone.
  int* destruidas;
  explicit Tela(int* d) : destruidas(d) { quadro = criar("frame", raiz()); }
  ~Tela() { ++*destruidas; }
};

TEST_F(Callbacks, HandlerQueDestroiASuaTelaTerminaComSeguranca) {
  int destruidas = 0;
  auto tela = std::make_unique<Tela>(&destruidas);
  // The handler moves `tela` away, so the screen is reached through this pointer afterwards.
  Tela* bruto = tela.get();
  std::string lido_depois;
  Widget botao = criar("button", bruto->quadro);
  botao("configure", "-command", comando(bruto->sentinela, [&, bruto] {
          // This also destroys the button whose command is running, as it is a child of the frame.
          bruto->quadro.destroy();
          excluir_depois(std::move(tela));
          // Still inside the handler: the screen must still be usable.
          lido_depois = bruto->nome;
          EXPECT_EQ(destruidas, 0);
        }));
  botao("invoke");
  EXPECT_EQ(lido_depois, "tela");
  // No event loop runs between the invoke and this check: the deletion put off inside the handler
  // is done by the time the handler has returned.
  EXPECT_EQ(destruidas, 1);
}

TEST_F(Callbacks, ExcluirForaDeHandlerEsperaOOcio) {
  int destruidas = 0;
  // The temporary pointer is the only one the test makes, so the screen's life is left to
  // excluir_depois. With no handler running, the count is still 0 right after the call and reaches
  // 1 only once the loop runs.
  excluir_depois(std::make_shared<Tela>(&destruidas));
  EXPECT_EQ(destruidas, 0);
  teste::rodar_ate([&] { return destruidas == 1; });
  EXPECT_EQ(destruidas, 1);
}

}  // namespace
}  // namespace vorelian::tk
