// Option menus, check boxes and radio buttons with their variables, text
// boxes, progress bars, images and popups.
#include <gtest/gtest.h>
#include <tcl.h>

#include <chrono>
#include <functional>

#include "plataforma/kit/barra_progresso.h"
#include "plataforma/kit/caixa_texto.h"
#include "plataforma/kit/janela.h"
#include "plataforma/kit/marcacao.h"
#include "plataforma/kit/menu_opcoes.h"
#include "plataforma/kit/rotulo.h"
#include "plataforma/tk/apoio/tk_teste.h"

namespace vorelian::kit {
namespace {

using teste::clicar;
using namespace std::chrono_literals;

class Escolhas : public teste::TesteComTk {
 protected:
  Janela raiz;
};

std::string ler(const std::string& variavel) {
  return tk::chamar("set", "::" + variavel).texto();
}

TEST_F(Escolhas, MenuChamaComandoACadaEscolhaDepoisDeAtualizarVariavel) {
  tk::chamar("set", "::esquema", "FR");
  std::vector<std::string> chamadas;
  auto& m = criar<MenuOpcoes>(raiz, OpcoesMenuOpcoes{
                                        .valores = std::vector<std::string>{"CRF", "FR", "VR"},
                                        .variavel = "esquema",
                                        .comando =
                                            [&](const std::string& v) {
                                              // Display and variable are already updated.
                                              chamadas.push_back(v + "|" + ler("esquema"));
                                            },
                                    });
  m.pack();
  tk::update();
  EXPECT_EQ(m.obter(), "FR");

  m.escolher("VR");
  m.escolher("VR");  // the value already shown: called again
  EXPECT_EQ(chamadas, (std::vector<std::string>{"VR|VR", "VR|VR"}));
  EXPECT_EQ(m.obter(), "VR");

  // Written from outside: shown, no command.
  tk::chamar("set", "::esquema", "CRF");
  EXPECT_EQ(m.obter(), "CRF");
  EXPECT_EQ(chamadas.size(), 2u);

  // New values keep what is shown.
  m.configurar({.valores = std::vector<std::string>{"DRL", "DRH"}});
  EXPECT_EQ(m.obter(), "CRF");
  EXPECT_EQ(m.valores(), (std::vector<std::string>{"DRL", "DRH"}));
}

TEST_F(Escolhas, MenuAbreListaEDesabilitadoNaoAbreMasMostraValor) {
  std::string escolhido;
  auto& m = criar<MenuOpcoes>(
      raiz, OpcoesMenuOpcoes{.valores = std::vector<std::string>{"1", "2", "3"},
                             .comando = [&](const std::string& v) { escolhido = v; }});
  m.pack();
  tk::update();
  EXPECT_EQ(m.obter(), "1");
  m.abrir();
  ASSERT_TRUE(m.lista().exists());
  EXPECT_EQ(m.lista()("entrycget", 2, "-label").texto(), "3");
  m.lista()("invoke", 1);
  tk::chamar("tk::MenuUnpost", m.lista());
  EXPECT_EQ(escolhido, "2");
  EXPECT_EQ(m.obter(), "2");

  m.configurar({.estado = Estado::desabilitado});
  m.lista().destroy();
  clicar(m.desenho());
  EXPECT_FALSE(m.lista().exists());
  EXPECT_EQ(m.obter(), "2");
}

TEST_F(Escolhas, CaixaDeSelecaoEscreveValoresEObedeceAVariavel) {
  tk::chamar("set", "::sem_criterio", "0");
  int comandos = 0;
  auto& c = criar<CaixaSelecao>(raiz, OpcoesMarcacao{.texto = "Sem critério",
                                                     .variavel = "sem_criterio",
                                                     .comando = [&] { ++comandos; }});
  c.pack();
  tk::update();
  EXPECT_FALSE(c.marcada());
  clicar(c.desenho());
  EXPECT_TRUE(c.marcada());
  EXPECT_EQ(ler("sem_criterio"), "1");
  EXPECT_EQ(comandos, 1);
  tk::chamar("set", "::sem_criterio", "0");
  EXPECT_FALSE(c.marcada());
  EXPECT_EQ(comandos, 1);

  c.configurar({.estado = Estado::desabilitado});
  clicar(c.desenho());
  EXPECT_FALSE(c.marcada());
}

TEST_F(Escolhas, RadiosCompartilhamVariavel) {
  tk::chamar("set", "::modo", "a");
  auto& a = criar<BotaoRadio>(raiz, OpcoesMarcacao{.texto = "A", .variavel = "modo", .valor = "a"});
  auto& b = criar<BotaoRadio>(raiz, OpcoesMarcacao{.texto = "B", .variavel = "modo", .valor = "b"});
  a.pack();
  b.pack();
  tk::update();
  EXPECT_TRUE(a.marcada());
  clicar(b.desenho());
  EXPECT_EQ(ler("modo"), "b");
  EXPECT_FALSE(a.marcada());
  EXPECT_TRUE(b.marcada());
}

TEST_F(Escolhas, CaixaDeTextoSomenteLeituraEInterrupcaoDeTecla) {
  auto& t = criar<CaixaTexto>(raiz, OpcoesCaixaTexto{.quebra = "word"});
  t.pack();
  t.inserir("1.0", "Olá\nmundo");
  EXPECT_EQ(t.obter(), "Olá\nmundo\n");  // a text always ends with a line break
  EXPECT_EQ(t.obter("2.0", "2.end"), "mundo");
  t.apagar("1.0", "2.0");
  EXPECT_EQ(t.obter(), "mundo\n");

  t.configurar({.estado = Estado::desabilitado});
  t.inserir("end", "x");
  EXPECT_EQ(t.obter(), "mundo\n");
  t.configurar({.estado = Estado::normal});

  // A binding that stops the key keeps it out of the text.
  t.bind("<KeyPress>", [](const tk::Evento&) { return tk::Fluxo::interromper; });
  teste::teclar(t.texto(), "a");
  EXPECT_EQ(t.obter(), "mundo\n");
}

TEST_F(Escolhas, BarraDeProgressoDeterminadaEIndeterminada) {
  auto& b = criar<BarraProgresso>(raiz);
  b.pack();
  b.definir(1.5);
  EXPECT_DOUBLE_EQ(b.obter(), 1.0);
  b.definir(0.25);
  EXPECT_DOUBLE_EQ(b.obter(), 0.25);
  b.iniciar();  // determinate: no animation
  EXPECT_FALSE(b.rodando());
  b.configurar({.modo = ModoProgresso::indeterminado});
  b.iniciar();
  EXPECT_TRUE(b.rodando());
  teste::rodar_por(std::chrono::milliseconds(60));
  b.parar();
  EXPECT_FALSE(b.rodando());
}

TEST_F(Escolhas, ImagemNoRotuloComTamanhoExibido) {
  std::vector<uint8_t> rgb(4 * 2 * 3, 200);
  auto img = std::make_shared<Imagem>(rgb, 4, 2, 4, 2);
  auto& r = criar<Rotulo>(raiz, OpcoesRotulo{.imagem = img});
  r.pack();
  tk::update();
  EXPECT_EQ(tk::chamar("image", "width", img->nome()).inteiro(), 4);
  EXPECT_EQ(teste::cor_na_imagem(img->nome(), 1, 1), "200 200 200");
  // Resampled when shown at another size.
  Imagem maior(rgb, 4, 2, 8, 4);
  EXPECT_EQ(tk::chamar("image", "height", maior.nome()).inteiro(), 4);
  EXPECT_THROW(Imagem(rgb, 5, 2, 5, 2), std::invalid_argument);
}

TEST_F(Escolhas, PopupFechaQuandoOFocoSai) {
  auto& p = criar<JanelaPopup>(raiz);
  auto& r = criar<Rotulo>(p, OpcoesRotulo{.texto = "menu"});
  r.pack();
  p.geometria(120, 60, 10, 10);
  teste::mostrar(p.tk());
  EXPECT_TRUE(p.sem_moldura());
  p.forcar_foco();
  tk::update();
  const tk::Vida popup = p.vida();  // `p` is freed once its window is gone
  ASSERT_TRUE(popup.viva());
  raiz.forcar_foco();
  EXPECT_TRUE(teste::rodar_ate([&] { return !popup.viva(); }));
}

// A borderless popup holds the X focus itself, as it must under a window
// manager, which gives such a window none: the pointer wandering off does not
// close it (no focus lent by the pointer is taken back), a press in its
// borderless owner, which then takes the focus, does.
TEST_F(Escolhas, PopupGuardaOFocoAteUmCliqueNaDona) {
  raiz.sem_moldura(true);
  raiz.geometria(400, 300, 0, 0);
  teste::mostrar(raiz.tk());
  const auto foco = [] { return tk::chamar("focus").texto(); };
  auto& p = criar<JanelaPopup>(raiz);
  criar<Rotulo>(p, OpcoesRotulo{.texto = "menu"}).pack();
  p.geometria(120, 60, 10, 10);
  teste::mostrar(p.tk());
  p.forcar_foco();
  tk::update();
  ASSERT_EQ(foco(), p.caminho());
  const tk::Vida popup = p.vida();

  tk::chamar("event", "generate", ".", "<Motion>", "-warp", 1, "-x", 900, "-y", 700);
  teste::rodar_por(300ms);
  ASSERT_TRUE(popup.viva()) << "the pointer leaving closed the popup";
  EXPECT_EQ(foco(), p.caminho());

  tk::chamar("event", "generate", ".", "<ButtonPress-1>", "-x", 300, "-y", 250);
  EXPECT_TRUE(teste::rodar_ate([&] { return !popup.viva(); }));
  EXPECT_TRUE(teste::rodar_ate([&] { return foco() == "."; }));
}

// The program opens a menu by forcing the focus into it before it shows, so
// the X focus stays in the owner and Tk routes the keys. A press on an entry
// must not move the X focus: the move reports the focus leaving the menu
// first, and a busy machine closed the menu before the focus came back and
// before the entry's command ran.
TEST_F(Escolhas, UmCliqueNoPopupNaoLheTiraOFoco) {
  raiz.sem_moldura(true);
  raiz.geometria(400, 300, 0, 0);
  teste::mostrar(raiz.tk());
  raiz.forcar_foco();
  tk::update();
  auto& p = criar<JanelaPopup>(raiz);
  auto& r = criar<Rotulo>(p, OpcoesRotulo{.texto = "entrada"});
  r.pack();
  p.geometria(120, 60, 10, 10);
  p.forcar_foco();
  teste::mostrar(p.tk());
  tk::update();
  const tk::Vida popup = p.vida();
  tk::chamar("set", "::saidas_popup", 0);
  tk::chamar("bind", p.caminho(), "<FocusOut>", "+incr ::saidas_popup");

  tk::chamar("event", "generate", r.caminho(), "<ButtonPress-1>", "-x", 5, "-y", 5);
  teste::rodar_por(300ms);
  EXPECT_EQ(tk::chamar("set", "::saidas_popup").inteiro(), 0) << "the press took the focus away";
  EXPECT_TRUE(popup.viva());
}

TEST_F(Escolhas, DialogoPassaPeloGanchoECapturaQuandoAparece) {
  int dialogos = 0;
  definir_gancho_dialogo([&](JanelaDialogo& d) {
    ++dialogos;
    EXPECT_TRUE(d.existe());
  });
  auto& d = criar<JanelaDialogo>(raiz);
  definir_gancho_dialogo(nullptr);
  EXPECT_EQ(dialogos, 1);
  d.ocultar();
  d.capturar();  // not viewable yet: held once it shows
  d.geometria(200, 100, 50, 50);
  d.mostrar();
  teste::mostrar(d.tk());
  EXPECT_TRUE(
      teste::rodar_ate([&] { return tk::chamar("grab", "current").texto() == d.caminho(); }));
  d.destroy();
}

}  // namespace
}  // namespace vorelian::kit
