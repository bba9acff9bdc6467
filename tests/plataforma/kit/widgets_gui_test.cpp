// Kit widgets driven as a user would: clicks, hover, typing, focus, wheel.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <tk.h>

#include <map>
#include <string>
#include <vector>

#include "plataforma/kit/botao.h"
#include "plataforma/kit/caixa_texto.h"
#include "plataforma/kit/entrada.h"
#include "plataforma/kit/janela.h"
#include "plataforma/kit/quadro.h"
#include "plataforma/kit/quadro_rolavel.h"
#include "plataforma/kit/rotulo.h"
#include "plataforma/tk/apoio/tk_teste.h"

namespace vorelian::kit {
namespace {

using teste::clicar;
using teste::teclar;

// Each test builds real widgets under the shared root `raiz`, lays them out with pack and
// tk::update, sends synthetic Tk events or calls the widget directly, then reads the outcome back.
// Appearance comes from canvas items tagged "forma" or "conteudo", and text and state come from
// the inner Tk widgets. The canvas shows only what was last drawn, so tests call redesenhar_ja
// after a change and before reading a colour. The scrolling tests extend this fixture with a list
// of rows and measure how far its canvas has moved.
class Kit : public teste::TesteComTk {
 protected:
  Janela raiz;
};

// The fill of a widget's shape as drawn now.
std::string preenchimento(const WidgetDesenhado& w) {
  return w.desenho()("itemcget", "forma", "-fill").texto();
}

TEST_F(Kit, BotaoRodaComandoNoCliqueEIgnoraCliqueDesabilitado) {
  int cliques = 0;
  auto& b = criar<Botao>(raiz, OpcoesBotao{.texto = "Sim", .comando = [&] { ++cliques; }});
  b.pack();
  tk::update();
  clicar(b.desenho());
  EXPECT_EQ(cliques, 1);

  // Disabling must stop both routes to the command, the mouse click and the direct invocar call,
  // so the count stays at 1 after both.
  b.configurar({.estado = Estado::desabilitado});
  clicar(b.desenho());
  b.invocar();
  EXPECT_EQ(cliques, 1);

  // Only the state is passed here. The command given at creation must survive both partial
  // configurations, or the count would not reach 2.
  b.configurar({.estado = Estado::normal});
  b.invocar();
  EXPECT_EQ(cliques, 2);
}

TEST_F(Kit, BotaoMostraCorDeHoverSoHabilitado) {
  auto& b = criar<Botao>(raiz, OpcoesBotao{.cor = "gray30", .cor_hover = "gray20"});
  b.pack();
  tk::update();
  b.redesenhar_ja();
  EXPECT_EQ(preenchimento(b), "gray30");
  tk::chamar("event", "generate", b.desenho(), "<Enter>");
  b.redesenhar_ja();
  EXPECT_EQ(preenchimento(b), "gray20");
  tk::chamar("event", "generate", b.desenho(), "<Leave>");
  b.redesenhar_ja();
  EXPECT_EQ(preenchimento(b), "gray30");

  // The pointer has already left, so the button is back at gray30. Entering it again while
  // disabled must not bring gray20 back.
  b.configurar({.estado = Estado::desabilitado});
  tk::chamar("event", "generate", b.desenho(), "<Enter>");
  b.redesenhar_ja();
  EXPECT_EQ(preenchimento(b), "gray30");
}

TEST_F(Kit, CorTransparenteTomaACorDoPaiEAcompanhaMudanca) {
  auto& q = criar<Quadro>(raiz, OpcoesQuadro{.cor = "#123456"});
  auto& r = criar<Rotulo>(q, OpcoesRotulo{.texto = "x", .raio = 4});
  q.pack();
  r.pack();
  tk::update();
  r.redesenhar_ja();
  EXPECT_EQ(preenchimento(r), "#123456");
  // Only the parent changes. The label's next redraw has to pick up the new colour without being
  // configured itself.
  q.configurar({.cor = "gray20"});
  r.redesenhar_ja();
  EXPECT_EQ(preenchimento(r), "gray20");
}

TEST_F(Kit, PlaceholderNuncaEhDevolvidoESomeNoFoco) {
  auto& e = criar<Entrada>(raiz, OpcoesEntrada{.placeholder = "Sua senha", .mostrar = "●"});
  e.pack();
  tk::update();
  // Shown unmasked, in its own colour, and never returned.
  EXPECT_EQ(e.entrada()("get").texto(), "Sua senha");
  // The mask has to be off while the placeholder shows, or the hint would appear as a row of dots.
  // Focus turns it on again below.
  EXPECT_EQ(e.entrada()("cget", "-show").texto(), "");
  EXPECT_EQ(e.obter(), "");

  // With -force, Tk takes the focus even when the application does not have it. The update then
  // lets the focus events run before the entry is read.
  tk::chamar("focus", "-force", e.entrada());
  tk::update();
  EXPECT_EQ(e.entrada()("get").texto(), "");
  EXPECT_EQ(e.entrada()("cget", "-show").texto(), "●");
  tk::chamar("event", "generate", e.entrada(), "<KeyPress>", "-keysym", "a");
  tk::update();
  EXPECT_EQ(e.obter(), "a");

  // Emptied and left: the placeholder comes back.
  e.apagar(0);
  // The entry held only "a", so it is empty by now. Moving the focus to the root is what makes it
  // leave the entry and show the placeholder again.
  tk::chamar("focus", "-force", raiz.tk());
  tk::update();
  EXPECT_TRUE(e.placeholder_visivel());
  EXPECT_EQ(e.obter(), "");

  // Text inserted without focus replaces the placeholder.
  e.inserir(0, "Ana");
  EXPECT_EQ(e.obter(), "Ana");
  EXPECT_FALSE(e.placeholder_visivel());
}

TEST_F(Kit, EntradaDesabilitadaETrocaDeBorda) {
  auto& e = criar<Entrada>(raiz, OpcoesEntrada{.cor_borda = "gray35", .largura_borda = 1});
  e.pack();
  // The text goes in before disabling because a disabled Tk entry ignores insertions. The later
  // check shows that disabling keeps the content readable.
  e.inserir(0, "12");
  e.configurar({.cor_borda = "#E53935", .estado = Estado::desabilitado});
  tk::update();
  EXPECT_EQ(e.entrada()("cget", "-state").texto(), "disabled");
  EXPECT_EQ(e.obter(), "12");
  e.redesenhar_ja();
  EXPECT_EQ(e.desenho()("itemcget", "forma", "-fill").texto(), "#E53935");
}

// An emoji is two code units to Tk: BackSpace and Delete remove both.
TEST_F(Kit, BackspaceEDeleteApagamUmEmojiInteiro) {
  auto& e = criar<Entrada>(raiz);
  auto& t = criar<CaixaTexto>(raiz);
  e.pack();
  t.pack();
  e.inserir(0, "Ana😀");
  teclar(e.entrada(), "BackSpace");
  EXPECT_EQ(e.obter(), "Ana");
  teclar(e.entrada(), "BackSpace");
  EXPECT_EQ(e.obter(), "An");
  e.inserir("end", "😀😀x");
  // Index 2 puts the cursor after "An" and before both emojis, so Delete must take exactly one of
  // them and leave "An😀x".
  e.entrada()("icursor", 2);
  teclar(e.entrada(), "Delete");
  EXPECT_EQ(e.obter(), "An😀x");

  t.inserir("end", "Olá😀");
  // A Tk text widget always ends with a newline of its own, so "end-1c" is the position just after
  // the emoji.
  t.texto()("mark", "set", "insert", "end-1c");
  teclar(t.texto(), "BackSpace");
  EXPECT_EQ(t.obter("1.0", "end-1c"), "Olá");
  t.inserir("end", "😀!");
  t.texto()("mark", "set", "insert", "1.3");
  teclar(t.texto(), "Delete");
  EXPECT_EQ(t.obter("1.0", "end-1c"), "Olá!");
}

// The lines a label draws, top to bottom: its text items joined by height.
std::vector<std::string> linhas_desenhadas(const Rotulo& r) {
  // The map's ordering by y gives the lines from top to bottom. Items with exactly the same y are
  // joined in the order the canvas lists them.
  std::map<double, std::string> por_altura;
  for (const tk::Obj& item : r.desenho()("find", "withtag", "conteudo").itens()) {
    if (r.desenho()("type", item).texto() != "text") continue;
    por_altura[r.desenho()("coords", item).itens().at(1).real()] +=
        r.desenho()("itemcget", item, "-text").texto();
  }
  std::vector<std::string> linhas;
  for (auto& [y, linha] : por_altura) linhas.push_back(linha);
  return linhas;
}

// A line that wraps onto more lines than allowed keeps its start and its end
// around "…", after whole characters; the lines that fit stay as they are.
TEST_F(Kit, RotuloCortaNoMeioALinhaQuePassaDoLimite) {
  std::string longa = "/início";
  for (int i = 0; i < 30; ++i) longa += "/pasta_çº_" + std::to_string(i);
  const std::string texto = "Pasta:\n" + longa + "\nok";
  auto& livre = criar<Rotulo>(raiz, OpcoesRotulo{.texto = texto, .quebra = 200});
  auto& limitado =
      criar<Rotulo>(raiz, OpcoesRotulo{.texto = texto, .quebra = 200, .linhas_max = 2});
  livre.pack();
  limitado.pack();
  tk::update();
  livre.redesenhar_ja();
  limitado.redesenhar_ja();
  // "Pasta:" and "ok" take one line each, so more than four lines proves that the long one wraps
  // onto more than two. Otherwise the limit would not be exercised.
  ASSERT_GT(linhas_desenhadas(livre).size(), 4u);
  const std::vector<std::string> linhas = linhas_desenhadas(limitado);
  // The limit applies to each source line, not to the whole label: 1 for "Pasta:", 2 for the
  // shortened path and 1 for "ok".
  ASSERT_EQ(linhas.size(), 4u) << testing::PrintToString(linhas);
  EXPECT_EQ(linhas.front(), "Pasta:");
  EXPECT_EQ(linhas.back(), "ok");
  // The two lines are joined because the "…" may fall on either of them.
  const std::string meio = linhas[1] + linhas[2];
  EXPECT_TRUE(meio.starts_with("/início/pasta_çº_0")) << meio;
  EXPECT_TRUE(meio.ends_with("/pasta_çº_29")) << meio;
  EXPECT_NE(meio.find("…"), std::string::npos) << meio;
  EXPECT_LT(limitado.altura_requerida(), livre.altura_requerida());
}

class Rolagem : public Kit {
 protected:
  // A scrollable frame 200 px high holding `linhas` rows of 30 px.
  QuadroRolavel& montar(int linhas) {
    auto& s = criar<QuadroRolavel>(raiz, OpcoesQuadroRolavel{.largura = 200, .altura = 200});
    s.pack();
    for (int i = 0; i < linhas; ++i) {
      criar<Rotulo>(s, OpcoesRotulo{.texto = "linha " + std::to_string(i), .altura = 30}).pack();
    }
    tk::update();
    return s;
  }
  // Canvas coordinate at the top edge of the view, which is the number of pixels scrolled down.
  int topo(const QuadroRolavel& s) { return static_cast<int>(s.canvas()("canvasy", 0).real()); }
};

TEST_F(Rolagem, RodaDentroDoCanvasRolaVinteUnidadesPorPasso) {
  auto& s = montar(30);
  // The wheel is turned over a row inside the frame, not over the canvas itself, and must still
  // scroll the list.
  const tk::Widget filho(tk::chamar("winfo", "children", s.interior().tk()).itens().back().texto());
  teste::rolar(filho, -1);  // one step down
  EXPECT_EQ(topo(s), 20);
  teste::rolar(s.canvas(), 1);
  EXPECT_EQ(topo(s), 0);
  teste::rolar(s.canvas(), 1);  // already at the top
  EXPECT_EQ(topo(s), 0);
  // The cases run in sequence on one list, so each expected value includes the earlier moves. From
  // 0, +9 is stopped at the top, -9 moves one unit, ±5 is too small to move anything, and -120
  // adds 20 to reach 21.
  struct Caso {
    int delta, esperado;
  } casos[] = {{9, 0}, {-9, 1}, {5, 1}, {-5, 1}, {-120, 21}};
  for (auto c : casos) {
    s.ao_rodar({s.canvas().caminho(), c.delta, false});
    EXPECT_EQ(topo(s), c.esperado) << c.delta;
  }
}

TEST_F(Rolagem, ConteudoQueCabeOuRodaForaNaoRolam) {
  // Two rows take 60 px of a 200 px view, so there is nothing to scroll to.
  auto& curta = montar(2);
  teste::rolar(curta.canvas(), -3);
  EXPECT_EQ(topo(curta), 0);

  auto& longa = montar(30);
  // Sideways (Shift held) in a list as wide as its view: nothing moves.
  longa.ao_rodar({longa.canvas().caminho(), -120, true});
  EXPECT_EQ(topo(longa), 0);
  EXPECT_EQ(longa.xview(), (std::pair{0.0, 1.0}));

  auto& fora = criar<Rotulo>(raiz, OpcoesRotulo{.texto = "fora"});
  fora.pack();
  tk::update();
  teste::rolar(fora.desenho(), -3);
  EXPECT_EQ(topo(longa), 0);
}

TEST_F(Rolagem, BarraTemComandoTrocavel) {
  auto& s = montar(30);
  std::vector<std::string> pedidos;
  // The replacement command only records its arguments, one string per Tcl word, so the test sees
  // exactly what the bar asks for.
  s.barra().definir_comando([&](const std::vector<tk::Obj>& a) {
    for (auto& x : a) pedidos.push_back(x.texto());
  });
  s.barra().configurar({.largura = 12});
  tk::update();
  clicar(s.barra().desenho(), 5, 190);  // below the thumb: one page down
  EXPECT_EQ(pedidos, (std::vector<std::string>{"scroll", "1", "pages"}));
  EXPECT_EQ(s.barra().largura_atual(), 12);
}

}  // namespace
}  // namespace vorelian::kit
