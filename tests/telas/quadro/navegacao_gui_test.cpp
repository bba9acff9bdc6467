// Navigation between screens in the program's root window.
#include <gtest/gtest.h>

#include <stdexcept>

#include "plataforma/kit/botao.h"
#include "telas/apoio/app_teste.h"
#include "telas/quadro/tabela_telas.h"

namespace vorelian::teste {
namespace {

using Navegacao = TesteComApp;

TEST_F(Navegacao, StartsOnProfileAndReachesEveryScreenByName) {
  iniciar_app();
  EXPECT_EQ(app->tela_atual(), "perfil");
  ASSERT_NE(app->frame_atual(), nullptr);
  // The first name is the screen already showing: navigating to it must still build a new one.
  for (const char* nome : {"perfil", "login", "experimentos", "editor", "identificacao", "selecao",
                           "instrucoes", "execucao", "encerramento", "tecnico", "historico"}) {
    telas::Tela* anterior = app->frame_atual();
    app->navegar(nome);
    EXPECT_EQ(app->tela_atual(), nome);
    ASSERT_NE(app->frame_atual(), nullptr);
    EXPECT_NE(app->frame_atual(), anterior) << nome;
    EXPECT_TRUE(app->frame_atual()->gerenciado()) << nome;
    // Runs the event loop briefly, so work the new screen has queued happens while it is still up.
    rodar_por(20ms);
  }
}

TEST_F(Navegacao, UnknownNameFailsAfterTheOldScreenIsGone) {
  iniciar_app();
  // The old screen goes before the name is looked up. Afterwards the name still says "perfil" with
  // no screen behind it, so frame_atual() is what tells whether one exists.
  EXPECT_THROW(app->navegar("nenhuma"), std::out_of_range);
  EXPECT_EQ(app->frame_atual(), nullptr);
  EXPECT_EQ(app->tela_atual(), "perfil");
}

// A screen's own button may replace that very screen.
TEST_F(Navegacao, ScreenNavigatesFromItsOwnButtonHandler) {
  iniciar_app();
  app->navegar("login");
  // The button is a child of the screen it replaces, so its own handler brings about its
  // destruction while still running.
  auto& botao = kit::criar<kit::Botao>(
      *app->frame_atual(),
      kit::OpcoesBotao{.texto = "ir", .comando = [this] { app->navegar("selecao"); }});
  botao.pack();
  mostrar(botao.desenho());
  clicar(botao.desenho());
  EXPECT_TRUE(rodar_ate([&] { return app->tela_atual() == "selecao"; }));
  // Gives events left over from the click time to arrive after the button is gone.
  rodar_por(50ms);
  EXPECT_NE(app->frame_atual(), nullptr);
}

}  // namespace
}  // namespace vorelian::teste
