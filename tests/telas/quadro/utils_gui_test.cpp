// Screen helpers on real widgets: the brand title and the fast-scrolling
// frame under generated wheel events.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plataforma/kit/janela.h"
#include "plataforma/kit/rotulo.h"
#include "plataforma/tk/apoio/tk_teste.h"
#include "telas/quadro/utils.h"

namespace vorelian::telas {
namespace {

using Utils = teste::TesteComTk;

// Tk lists slaves in packing order, so index 0 is the widget packed first. Each path is wrapped in
// a new handle on the existing window, and a parent with nothing packed gives an empty list.
std::vector<tk::Widget> empacotados(const tk::Widget& pai) {
  std::vector<tk::Widget> filhos;
  for (const tk::Obj& caminho : tk::chamar("pack", "slaves", pai).itens()) {
    filhos.emplace_back(caminho.texto());
  }
  return filhos;
}

// Text, font and colour of the first text drawn by a kit label.
struct TextoDesenhado {
  std::string texto, fonte, cor;
};
// Relies on the label's canvas being its first child; at(0) throws if the label has no children.
// Items tagged "conteudo" that are not text are skipped, and a label without drawn text gives
// three empty strings, which then fail the comparisons.
TextoDesenhado texto_do_rotulo(const tk::Widget& rotulo) {
  const tk::Widget canvas(tk::chamar("winfo", "children", rotulo).itens().at(0).texto());
  for (const tk::Obj& item : canvas("find", "withtag", "conteudo").itens()) {
    if (canvas("type", item).texto() != "text") continue;
    return {canvas("itemcget", item, "-text").texto(), canvas("itemcget", item, "-font").texto(),
            canvas("itemcget", item, "-fill").texto()};
  }
  return {};
}

TEST_F(Utils, BrandTitleHasTwoHalvesInOneFamilyAndSize) {
  kit::Janela raiz;
  criar_titulo_marca(raiz);
  criar_titulo_marca(raiz, 40, kit::Margem{12, 4});
  teste::mostrar(raiz.tk());

  const auto titulos = empacotados(raiz.tk());
  ASSERT_EQ(titulos.size(), 2u);  // each call packs its own title, one below the other
  // A negative Tk font size is in pixels, so "-28" is the default 28 px title and "-40" the one
  // asked for with 40. Margem{12, 4} must come back from pack as the pair "12 4".
  const struct {
    int indice;
    const char* pady;
    const char* tamanho;
  } casos[] = {{0, "0", "-28"}, {1, "12 4", "-40"}};
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.indice);
    const tk::Widget& titulo = titulos[caso.indice];
    const auto info = tk::chamar("pack", "info", titulo).itens();
    std::string pady, lado;
    // The reply is a flat list of names and values, hence the step of two; i + 1 keeps the value's
    // index inside the list.
    for (size_t i = 0; i + 1 < info.size(); i += 2) {
      if (info[i].texto() == "-pady") pady = info[i + 1].texto();
      if (info[i].texto() == "-side") lado = info[i + 1].texto();
    }
    EXPECT_EQ(pady, caso.pady);
    EXPECT_EQ(lado, "top");

    const auto metades = empacotados(titulo);
    ASSERT_EQ(metades.size(), 2u);
    const TextoDesenhado vore = texto_do_rotulo(metades[0]);
    const TextoDesenhado lian = texto_do_rotulo(metades[1]);
    EXPECT_EQ(vore.texto, "Vore");
    EXPECT_EQ(vore.cor, "#F8F4EC");
    EXPECT_EQ(vore.fonte, std::string("{Source Serif 4} ") + caso.tamanho + " normal roman");
    // Compares four characters, so whatever is drawn after "lian" in the same label does not
    // matter here.
    EXPECT_EQ(lian.texto.substr(0, 4), "lian");
    EXPECT_EQ(lian.cor, "#B5894A");
    EXPECT_EQ(lian.fonte, std::string("{Source Serif 4} ") + caso.tamanho + " bold roman");
    // Side by side, reading as one word.
    EXPECT_EQ(tk::chamar("winfo", "x", metades[1]).inteiro(),
              tk::chamar("winfo", "x", metades[0]).inteiro() +
                  tk::chamar("winfo", "width", metades[0]).inteiro());
  }
}

class RolagemRapida : public Utils {
 protected:
  // A frame 200 px high holding `linhas` rows of 30 px, each `largura` wide.
  ScrollRapido& montar(kit::Widget& pai, int linhas, int largura = 100) {
    auto& s =
        kit::criar<ScrollRapido>(pai, kit::OpcoesQuadroRolavel{.largura = 200, .altura = 200});
    s.pack();
    for (int i = 0; i < linhas; ++i) {
      kit::criar<kit::Rotulo>(
          s, kit::OpcoesRotulo{.texto = std::to_string(i), .largura = largura, .altura = 30})
          .pack({.ancora = "w"});
    }
    teste::mostrar(s.tk());
    return s;
  }
  // Converts the view's top edge to content coordinates, which gives the pixels scrolled off above
  // it; 0 means the start of the content.
  static int topo(const ScrollRapido& s) {
    return static_cast<int>(s.canvas()("canvasy", 0).real());
  }
  static int esquerda(const ScrollRapido& s) {
    return static_cast<int>(s.canvas()("canvasx", 0).real());
  }
  // A row rather than the canvas: wheel events on it show that the frame also reacts when the
  // pointer is over its content.
  static tk::Widget ultima_linha(ScrollRapido& s) {
    return tk::Widget(tk::chamar("pack", "slaves", s.interior().tk()).itens().back().texto());
  }
  kit::Janela raiz;
};

TEST_F(RolagemRapida, EachNotchMovesFourTimesTheKitsStep) {
  auto& s = montar(raiz, 40);  // 1200 px of content in a 200 px view
  // One notch down is 80 px. The next two add 160, giving 240, and one back up leaves 160.
  teste::rolar(ultima_linha(s), -1);
  EXPECT_EQ(topo(s), 80);
  teste::rolar(s.canvas(), -2);
  EXPECT_EQ(topo(s), 240);
  teste::rolar(s.canvas(), 1);
  EXPECT_EQ(topo(s), 160);

  // Truncated toward zero before the multiplier.
  const struct {
    // The expected moves fit a division by 6 that drops the remainder, then a factor of -4: 9
    // gives 1 and so -4, 5 gives 0, -6 gives 4, and 120 gives 20 and so -80.
    int delta, movimento;
  } casos[] = {{9, -4}, {-9, 4}, {5, 0}, {-5, 0}, {-6, 4}, {120, -80}};
  for (const auto& caso : casos) {
    // The view is not reset between cases, so each is measured from where the previous one left
    // it. Starting at 160 leaves room for the largest move, 80 up, without meeting the top.
    const int antes = topo(s);
    s.ao_rodar({s.canvas().caminho(), caso.delta, false});
    EXPECT_EQ(topo(s) - antes, caso.movimento) << caso.delta;
  }

  // The view stays inside the content at both ends.
  teste::rolar(s.canvas(), 10);
  EXPECT_EQ(topo(s), 0);
  // Thirty notches ask for 2400 px, more than the content has, so the view must stop with its
  // lower edge at the end (a fraction of 1.0).
  teste::rolar(s.canvas(), -30);
  const int fundo = topo(s);
  EXPECT_EQ(s.yview().second, 1.0);
  teste::rolar(s.canvas(), -1);
  EXPECT_EQ(topo(s), fundo);
}

TEST_F(RolagemRapida, ShortListsAndEventsElsewhereMoveNothing) {
  // Three rows take 90 px of a 200 px view, so there is nothing to scroll in either direction.
  auto& curta = montar(raiz, 3);
  teste::rolar(curta.canvas(), -2);
  teste::rolar(curta.canvas(), 2);
  EXPECT_EQ(topo(curta), 0);

  auto& longa = montar(raiz, 40);
  teste::rolar(curta.canvas(), -2);
  EXPECT_EQ(topo(longa), 0);

  // Sideways over content as wide as the view: neither view moves.
  longa.ao_rodar({longa.canvas().caminho(), -120, true});
  EXPECT_EQ(topo(longa), 0);
  EXPECT_EQ(esquerda(longa), 0);
}

TEST_F(RolagemRapida, ShiftTurnsTheWheelSideways) {
  auto& s = montar(raiz, 40, 600);
  const tk::Widget linha = ultima_linha(s);
  // On X11 button 5 is the wheel turned down and state 1 is Shift. Rows of 600 px in a 200 px view
  // leave room for the 80 px step sideways.
  tk::chamar("event", "generate", linha, "<ButtonPress-5>", "-state", 1);
  tk::update();
  EXPECT_EQ(esquerda(s), 80);
  EXPECT_EQ(topo(s), 0);
}

// One event over the inner list moves both it and the frame around it by 80. Over the two-row
// list, whose 60 px fit, the outer frame still moves, from 80 to 160.
TEST_F(RolagemRapida, NestedFramesEachScrollByTheirOwnContent) {
  auto& externo = montar(raiz, 40);
  auto& interno = montar(externo, 40);
  auto& curto = montar(externo, 2);
  teste::rolar(ultima_linha(interno), -1);
  EXPECT_EQ(topo(interno), 80);
  EXPECT_EQ(topo(externo), 80);
  teste::rolar(ultima_linha(curto), -1);
  EXPECT_EQ(topo(curto), 0);
  EXPECT_EQ(topo(externo), 160);
}

}  // namespace
}  // namespace vorelian::telas
