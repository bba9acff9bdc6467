// The kit's dialogs over their owner: stacking when the owner is raised,
// borderless over a borderless owner, a size that follows the content, and
// the keys: the first entry has them, Tab goes through entries and buttons.
#include <gtest/gtest.h>

#include "plataforma/kit/botao.h"
#include "plataforma/kit/entrada.h"
#include "plataforma/kit/janela.h"
#include "plataforma/kit/quadro.h"
#include "plataforma/tk/apoio/tk_teste.h"
#include "plataforma/tk/janela.h"

namespace vorelian::kit {
namespace {

class Dialogos : public teste::TesteComTk {
 protected:
  Janela raiz;
};

// The program's windows that are children of the X root, bottom first.
std::vector<std::string> empilhamento() {
  std::vector<std::string> ordem;
  for (const tk::Obj& w : tk::chamar("wm", "stackorder", ".").itens()) ordem.push_back(w.texto());
  return ordem;
}

TEST_F(Dialogos, StayAboveABorderlessOwnerThatIsRaisedAgain) {
  raiz.sem_moldura(true);
  raiz.geometria(400, 300, 0, 0);
  auto& antigo = criar<JanelaDialogo>(raiz);
  auto& novo = criar<JanelaDialogo>(raiz);
  EXPECT_TRUE(antigo.sem_moldura());
  tk::update();
  novo.capturar();
  raiz.levantar();
  tk::update();
  EXPECT_EQ(empilhamento(), (std::vector<std::string>{".", antigo.caminho(), novo.caminho()}));

  // The one holding the grab ends on top, whatever its age.
  novo.soltar();
  antigo.capturar();
  raiz.levantar();
  tk::update();
  EXPECT_EQ(empilhamento(), (std::vector<std::string>{".", novo.caminho(), antigo.caminho()}));
  antigo.soltar();
}

// A dialog with an entry opens with the keys in its first one; Tab goes
// through its entries and enabled buttons in the order they are drawn (an
// entry's drawing and a disabled button are no stops); the button with the
// focus shows its ring, and Return runs it.
TEST_F(Dialogos, TheFirstEntryHasTheKeysAndTabGoesThroughEntriesAndButtons) {
  auto& d = criar<JanelaDialogo>(raiz);
  criar<Botao>(d, OpcoesBotao{.texto = "off", .estado = Estado::desabilitado}).pack();
  auto& a = criar<Entrada>(d);
  a.pack();
  auto& b = criar<Entrada>(d);
  b.pack();
  int corridas = 0;
  auto& ok = criar<Botao>(d, OpcoesBotao{.texto = "OK", .comando = [&corridas] { ++corridas; }});
  ok.pack();
  teste::mostrar(d.tk());
  ASSERT_TRUE(teste::rodar_ate([&] { return tk::chamar("focus").texto() == a.entrada().caminho(); }));

  std::vector<std::string> ordem;
  std::string w = a.entrada().caminho();
  for (int i = 0; i < 3; ++i) ordem.push_back(w = tk::chamar("tk_focusNext", w).texto());
  EXPECT_EQ(ordem, (std::vector<std::string>{b.entrada().caminho(), ok.desenho().caminho(),
                                             a.entrada().caminho()}));

  const auto com_anel = [&ok] {
    for (const tk::Obj& item : ok.desenho()("find", "all").itens())
      for (const tk::Obj& opcao : ok.desenho()("itemconfigure", item).itens())
        if (opcao.itens().size() == 5 && opcao.itens()[4].texto() == tema().botao.cor_foco)
          return true;
    return false;
  };
  EXPECT_FALSE(com_anel());
  tk::focus_force(ok.desenho());
  EXPECT_TRUE(teste::rodar_ate(com_anel));
  tk::chamar("event", "generate", ok.desenho(), "<Return>");
  EXPECT_EQ(corridas, 1);
}

TEST_F(Dialogos, DialogOfAFramedOwnerKeepsItsFrame) {
  auto& d = criar<JanelaDialogo>(raiz);
  EXPECT_FALSE(d.sem_moldura());
}

TEST_F(Dialogos, GrowToTheirContentAroundTheSameCentre) {
  auto& d = criar<JanelaDialogo>(raiz);
  d.ocultar();
  d.redimensionavel(false, false);
  d.geometria(200, 100, 500, 400);
  criar<Quadro>(d, OpcoesQuadro{.largura = 160, .altura = 300}).pack();
  d.mostrar();
  tk::update();
  EXPECT_EQ(d.largura_atual(), 200);
  EXPECT_EQ(d.altura_atual(), 300);
  EXPECT_EQ(d.x_raiz(), 500);
  EXPECT_EQ(d.y_raiz(), 300);  // 100 px more on each side

  // Content that grows once the dialog is on screen grows it again, since
  // the user cannot.
  const int centro = d.y_raiz() + d.altura_atual() / 2;
  criar<Quadro>(d, OpcoesQuadro{.largura = 260, .altura = 100}).pack();
  tk::update();
  EXPECT_EQ(d.largura_atual(), 260);
  EXPECT_EQ(d.altura_atual(), 400);
  EXPECT_EQ(d.y_raiz() + d.altura_atual() / 2, centro);

  // Content that fits leaves the given size alone.
  auto& pequeno = criar<JanelaDialogo>(raiz);
  pequeno.geometria(200, 100, 10, 10);
  criar<Quadro>(pequeno, OpcoesQuadro{.largura = 50, .altura = 50}).pack();
  tk::update();
  EXPECT_EQ(pequeno.altura_atual(), 100);
}

}  // namespace
}  // namespace vorelian::kit
