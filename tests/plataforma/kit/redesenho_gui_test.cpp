// Redraws of the kit's drawn widgets: a change of state reconfigures the
// canvas items already there, and what is drawn is exactly what a widget
// made with the final state draws.
#include <gtest/gtest.h>
#include <tk.h>

#include <functional>
#include <string>
#include <vector>

#include "plataforma/kit/barra_progresso.h"
#include "plataforma/kit/botao.h"
#include "plataforma/kit/janela.h"
#include "plataforma/kit/marcacao.h"
#include "plataforma/kit/rotulo.h"
#include "plataforma/tk/apoio/tk_teste.h"
#include "plataforma/tk/interpretador.h"
#include "plataforma/tk/nucleo.h"

namespace vorelian::kit {
namespace {

class Redesenho : public teste::TesteComTk {
 protected:
  Janela raiz;

  // Lays `w` out and draws it now.
  template <class W>
  W& desenhado(W& w) {
    w.pack({.lado = "left"});
    tk::update();
    w.redesenhar_ja();
    return w;
  }
};

// Every item on the canvas, bottom first: type, coordinates and every option.
std::vector<std::string> desenho(const WidgetDesenhado& w) {
  const tk::Widget& c = w.desenho();
  std::vector<std::string> itens;
  for (const tk::Obj& id : c("find", "all").itens())
    itens.push_back(c("type", id).texto() + " {" + c("coords", id).texto() + "} " +
                    c("itemconfigure", id).texto());
  return itens;
}

std::vector<std::string> ids(const WidgetDesenhado& w) {
  std::vector<std::string> r;
  for (const tk::Obj& id : w.desenho()("find", "all").itens()) r.push_back(id.texto());
  return r;
}

const OpcoesBotao INICIAL{.texto = "Pontos: 5",
                          .fonte = fonte(20, Peso::negrito),
                          .cor = "gray20",
                          .cor_hover = "gray30",
                          .cor_texto = "yellow",
                          .cor_borda = "gray50",
                          .largura_borda = 2,
                          .largura = 220,
                          .altura = 70};

TEST_F(Redesenho, ColourAndTextChangesReconfigureTheItemsAndDrawWhatAFreshButtonDraws) {
  struct Caso {
    const char* nome;
    std::function<void(OpcoesBotao&)> mudar;
  } casos[] = {
      {"feedback colour", [](OpcoesBotao& o) { o.cor = o.cor_hover = "green"; }},
      {"new points in a new colour",
       [](OpcoesBotao& o) {
         o.texto = "Pontos: 6";
         o.cor_texto = "white";
       }},
      {"disabled", [](OpcoesBotao& o) { o.estado = Estado::desabilitado; }},
      {"border colour", [](OpcoesBotao& o) { o.cor_borda = "red"; }},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    auto& mudado = desenhado(criar<Botao>(raiz, INICIAL));
    const std::vector<std::string> antes = ids(mudado);
    OpcoesBotao mudanca;
    c.mudar(mudanca);
    mudado.configurar(mudanca);
    mudado.redesenhar_ja();
    EXPECT_EQ(ids(mudado), antes) << "items were made afresh";
    const std::vector<std::string> visto = desenho(mudado);
    mudado.destroy();

    OpcoesBotao final = INICIAL;
    c.mudar(final);
    auto& novo = desenhado(criar<Botao>(raiz, final));
    EXPECT_EQ(visto, desenho(novo));
    novo.destroy();
  }
}

TEST_F(Redesenho, ASizeChangeRebuildsTheShapeBelowTheContent) {
  auto& mudado = desenhado(criar<Botao>(raiz, INICIAL));
  mudado.configurar({.largura = 300, .altura = 90});
  tk::update();
  mudado.redesenhar_ja();
  const std::vector<std::string> botao = desenho(mudado);
  mudado.destroy();
  OpcoesBotao maior = INICIAL;
  maior.largura = 300;
  maior.altura = 90;
  EXPECT_EQ(botao, desenho(desenhado(criar<Botao>(raiz, maior))));

  // Only the shape is made afresh: the text must stay on top of it.
  auto& rotulo = desenhado(criar<Rotulo>(
      raiz, OpcoesRotulo{.texto = "abc", .cor = "gray20", .raio = 8, .largura = 100}));
  rotulo.configurar({.largura = 160});
  tk::update();
  rotulo.redesenhar_ja();
  const std::vector<std::string> visto = desenho(rotulo);
  rotulo.destroy();
  ASSERT_FALSE(visto.empty());
  EXPECT_EQ(visto.back().substr(0, 4), "text");
  EXPECT_EQ(visto,
            desenho(desenhado(criar<Rotulo>(
                raiz, OpcoesRotulo{.texto = "abc", .cor = "gray20", .raio = 8, .largura = 160}))));
}

TEST_F(Redesenho, PartsNoLongerShownAreRemoved) {
  auto& barra = desenhado(criar<BarraProgresso>(raiz, OpcoesBarraProgresso{.largura = 200}));
  barra.definir(0.5);
  barra.redesenhar_ja();
  barra.definir(0);
  barra.redesenhar_ja();
  const std::vector<std::string> visto = desenho(barra);
  barra.destroy();
  EXPECT_EQ(visto,
            desenho(desenhado(criar<BarraProgresso>(raiz, OpcoesBarraProgresso{.largura = 200}))));

  auto& caixa = desenhado(criar<CaixaSelecao>(raiz, OpcoesMarcacao{.texto = "Sim"}));
  const std::vector<std::string> desligada = desenho(caixa);
  caixa.selecionar();
  caixa.redesenhar_ja();
  EXPECT_NE(desenho(caixa), desligada);
  caixa.desmarcar();
  caixa.redesenhar_ja();
  EXPECT_EQ(desenho(caixa), desligada);
}

// The fonts text was measured in stay open until the root window goes, and
// go back before Tk frees its font tables with it.
TEST_F(Redesenho, TheRootWindowMayGoBeforeTheInterpreter) {
  desenhado(criar<Rotulo>(raiz, OpcoesRotulo{.texto = "Pontos: 5", .fonte = fonte(19)}));
  ASSERT_FALSE(tk::nucleo_exigido().fontes.empty()) << "no font was held to begin with";
  tk::chamar("destroy", ".");
  EXPECT_TRUE(tk::nucleo_exigido().fontes.empty()) << "fonts held past Tk's font tables";
}

// A cell flashing its feedback colour and back finds every colour it has
// shown still allocated: asking the X server again is a round trip that
// waits behind all it has still to draw. (Only shapes change here: Tk's text
// measuring syncs with the server now and then on its own.)
TEST_F(Redesenho, ColoursAlreadyShownAreNotAskedOfTheServerAgain) {
  auto& b = desenhado(criar<Botao>(raiz, INICIAL));
  auto trocar = [&b](const char* cor) {
    b.configurar({.cor = cor, .cor_hover = cor, .cor_borda = cor});
    b.redesenhar_ja();
  };
  trocar("green");
  trocar("gray20");
  Display* d = Tk_Display(Tk_MainWindow(tk::interp_da_interface()));
  XSync(d, False);
  const unsigned long respondidas = LastKnownRequestProcessed(d);
  for (int i = 0; i < 6; ++i) {
    trocar("green");
    trocar("gray20");
  }
  EXPECT_EQ(LastKnownRequestProcessed(d), respondidas);
}

// A label refreshed often is configured only where a value differs, and
// says whether anything did.
TEST_F(Redesenho, LabelUpdateConfiguresOnlyWhatDiffers) {
  auto& r = desenhado(
      criar<Rotulo>(raiz, OpcoesRotulo{.texto = "12", .cor = "gray20", .cor_texto = "white"}));
  const std::vector<std::string> antes = desenho(r);
  EXPECT_FALSE(r.atualizar("12"));
  EXPECT_FALSE(r.atualizar("12", "white", "gray20"));
  r.redesenhar_ja();
  EXPECT_EQ(desenho(r), antes);

  EXPECT_TRUE(r.atualizar("13"));
  EXPECT_TRUE(r.atualizar("13", "red"));
  EXPECT_TRUE(r.atualizar("13", std::nullopt, "green"));
  EXPECT_EQ(r.texto(), "13");
  EXPECT_EQ(r.cor_texto(), "red");
  EXPECT_EQ(r.cor(), "green");
}

}  // namespace
}  // namespace vorelian::kit
