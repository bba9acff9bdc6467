// Characters above U+FFFF drawn as glyph pictures, and a sample window with
// every widget, each shown whole in its card (and saved as a screenshot for a
// person to look at).
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <tk.h>

#include <array>
#include <cstdint>
#include <vector>

#include "plataforma/kit/barra_progresso.h"
#include "plataforma/kit/botao.h"
#include "plataforma/kit/caixa_texto.h"
#include "plataforma/kit/entrada.h"
#include "plataforma/kit/janela.h"
#include "plataforma/kit/marcacao.h"
#include "plataforma/kit/menu_opcoes.h"
#include "plataforma/kit/quadro.h"
#include "plataforma/kit/quadro_rolavel.h"
#include "plataforma/kit/rotulo.h"
#include "plataforma/tk/apoio/tk_teste.h"

namespace vorelian::kit {
namespace {

// Tests share one X server and run in parallel: keep this window on top, as
// pixels of a covered window are not kept.
class Simbolos : public teste::TesteComTk {
 protected:
  // The member raiz is built before this body runs, although it is declared below it.
  Simbolos() { raiz.sempre_no_topo(true); }
  Janela raiz;
};

// Pixels of `w` brighter than mid-grey, as the X server shows them.
int pixels_claros(const tk::Widget& w) {
  // Pending layout and drawing must reach the server first, since the picture is read back from
  // there and not from Tk's own state.
  tk::update();
  Tcl_Interp* interp = tk::interp_da_interface();
  Tk_Window j = Tk_NameToWindow(interp, w.caminho().c_str(), Tk_MainWindow(interp));
  // The X server refuses this request for a window that is not viewable or that reaches past the
  // screen, so callers pack and show the widget first.
  XImage* img =
      XGetImage(Tk_Display(j), Tk_WindowId(j), 0, 0, Tk_Width(j), Tk_Height(j), AllPlanes, ZPixmap);
  int claros = 0;
  for (int y = 0; y < img->height; ++y) {
    for (int x = 0; x < img->width; ++x) {
      // Only the lowest byte of the pixel is compared. One channel is enough here because the
      // measured widgets are white on black, so their channels rise together.
      if ((XGetPixel(img, x, y) & 0xFF) > 128) ++claros;
    }
  }
  // This frees the pixel data along with the structure.
  XDestroyImage(img);
  return claros;
}

// Lists the types of the canvas items tagged "conteudo", lowest in the stacking order first. The
// shape behind the text does not carry the tag, so a test sees just the pieces the text was split
// into.
std::vector<std::string> tipos_de_item(const tk::Widget& canvas) {
  std::vector<std::string> tipos;
  for (const tk::Obj& id : canvas("find", "withtag", "conteudo").itens()) {
    tipos.push_back(canvas("type", id).texto());
  }
  return tipos;
}

TEST_F(Simbolos, CadeadoViraGlifoEmVezDaCaixaDeSubstituicao) {
  const std::string texto = "🔒";
  auto& r = criar<Rotulo>(
      raiz,
      OpcoesRotulo{
          .texto = texto, .fonte = Fonte{.tamanho = 40}, .cor = "black", .cor_texto = "white"});
  r.pack();
  // What Tk alone draws for the same character: its replacement box.
  const tk::Widget caixa = tk::criar("label", tk::raiz(), "-text", texto, "-font",
                                     tk::Obj::lista({"", -40}), "-fg", "white", "-bg", "black");
  tk::chamar("pack", caixa);
  tk::update();
  // Draws at once, so the items exist when they are listed below.
  r.redesenhar_ja();

  // The label still reports the character it was given, although the canvas holds a picture and no
  // text.
  EXPECT_EQ(r.texto(), texto);
  EXPECT_EQ(tipos_de_item(r.desenho()), (std::vector<std::string>{"image"}));
  // Windows of tests running in parallel may cover this one, so it is raised again before each
  // measurement. The outcome of the wait is not checked here: on a timeout the expectations below
  // fail and show the counts.
  teste::rodar_ate([&] {
    raiz.levantar();
    return pixels_claros(r.desenho()) > 100 && pixels_claros(caixa) > 0;
  });
  // The two counts must differ by more than a tenth of the larger one. With 600 and 500 the
  // difference of 100 passes the limit of 60; with 520 and 500 the difference of 20 stays under 52
  // and fails.
  const int glifo = pixels_claros(r.desenho()), substituto = pixels_claros(caixa);
  EXPECT_GT(glifo, 100);
  // The replacement box (an outline with the code in it) looks nothing like
  // the padlock.
  EXPECT_GT(std::abs(glifo - substituto), std::max(glifo, substituto) / 10)
      << glifo << " vs " << substituto;
}

TEST_F(Simbolos, TextoMistoFicaNaMesmaLinhaEGlifoSegueACorDoTexto) {
  auto& b = criar<Botao>(
      raiz, OpcoesBotao{.texto = "📁  Alterar pasta...", .cor = "black", .cor_texto = "white"});
  b.pack();
  tk::update();
  b.redesenhar_ja();
  // Pieces are stacked in reading order, which is why index 0 below is the folder and index 1 the
  // text, leading spaces included.
  EXPECT_EQ(tipos_de_item(b.desenho()), (std::vector<std::string>{"image", "text"}));
  const auto itens = b.desenho()("find", "withtag", "conteudo").itens();
  // A bbox is left, top, right, bottom, so index 2 is the picture's right edge and index 1 a top
  // edge.
  const auto caixa_img = b.desenho()("bbox", itens.at(0)).itens();
  const auto caixa_txt = b.desenho()("bbox", itens.at(1)).itens();
  // Side by side on one line: the text starts right of the glyph.
  EXPECT_GE(caixa_txt.at(0).inteiro(), caixa_img.at(2).inteiro() - 1);
  // The two pieces differ in height, so their tops may be a few pixels apart and still share a
  // line.
  EXPECT_LT(std::abs(caixa_txt.at(1).inteiro() - caixa_img.at(1).inteiro()), 6);
}

TEST_F(Simbolos, JanelaDeAmostraComTodosOsWidgets) {
  // An explicit geometry stops the root window from growing with its content. A widget that does
  // not fit is then squeezed or left out by the packer, which the checks at the end detect.
  tk::chamar("wm", "geometry", ".", "720x760+0+0");
  auto& cartao = criar<Quadro>(
      raiz, OpcoesQuadro{.cor = "gray17", .cor_borda = "#2B5EA7", .raio = 20, .largura_borda = 2});
  // At a scale factor of 1, the 16 px on each side leave the card 688 x 728 of the 720 x 760
  // window.
  cartao.pack({.preencher = "both", .expandir = true, .padx = 16, .pady = 16});
  // Every widget of the sample, to check where it stands.
  std::vector<Widget*> todos;
  // Records the widget and hands back the same reference with its own type, so pack or selecionar
  // can follow. Without the explicit reference return, the lambda would try to copy the widget.
  const auto guardar = [&todos](auto& w) -> auto& {
    todos.push_back(&w);
    return w;
  };
  auto& cadeado =
      guardar(criar<Rotulo>(cartao, OpcoesRotulo{.texto = "🔒", .fonte = Fonte{.tamanho = 40}}));
  cadeado.pack({.pady = {12, 0}});
  guardar(criar<Rotulo>(cartao, OpcoesRotulo{.texto = "Amostra do kit",
                                             .fonte = fonte(20, Peso::negrito),
                                             .cor_texto = "gray85"}))
      .pack();
  guardar(criar<Rotulo>(cartao, OpcoesRotulo{.texto = "Texto longo que quebra em mais de uma "
                                                      "linha quando passa da largura pedida.",
                                             .justificar = "left",
                                             .quebra = 300,
                                             .cor_texto = "gray55"}))
      .pack({.pady = 6});
  auto& e =
      guardar(criar<Entrada>(cartao, OpcoesEntrada{.placeholder = "Digite aqui", .largura = 280}));
  e.pack({.pady = 6});
  // The transparent frames only group widgets in a row and are not recorded; their children are.
  auto& linha = criar<Quadro>(cartao, OpcoesQuadro{.cor = TRANSPARENTE});
  linha.pack({.pady = 6});
  guardar(criar<Botao>(
              linha,
              OpcoesBotao{.texto = "Cancelar", .cor = "gray30", .cor_hover = "gray20", .raio = 8}))
      .pack({.lado = "left", .padx = {0, 10}});
  guardar(criar<Botao>(
              linha,
              OpcoesBotao{.texto = "✔  Confirmar", .fonte = fonte(13, Peso::negrito), .raio = 8}))
      .pack({.lado = "left"});
  guardar(criar<Botao>(linha, OpcoesBotao{.texto = "Desabilitado", .estado = Estado::desabilitado}))
      .pack({.lado = "left", .padx = {10, 0}});
  auto& lista = guardar(criar<QuadroRolavel>(
      cartao, OpcoesQuadroRolavel{.cor = "gray14", .raio = 10, .altura = 120}));
  lista.pack({.preencher = "x", .padx = 20, .pady = 6});
  // The rows are not recorded, because a row of a scrolling list may rightly lie outside the
  // visible part.
  for (int i = 0; i < 8; ++i) {
    criar<Rotulo>(lista, OpcoesRotulo{.texto = "Item " + std::to_string(i + 1), .ancora = "w"})
        .pack({.preencher = "x", .padx = 8});
  }
  auto& opcoes = criar<Quadro>(cartao, OpcoesQuadro{.cor = TRANSPARENTE});
  opcoes.pack({.pady = 6});
  guardar(criar<MenuOpcoes>(
              opcoes,
              OpcoesMenuOpcoes{.valores = std::vector<std::string>{"CRF", "FR"}, .largura = 120}))
      .pack({.lado = "left", .padx = {0, 10}});
  auto& marcada = guardar(criar<CaixaSelecao>(opcoes, OpcoesMarcacao{.texto = "Sem critério"}));
  marcada.pack({.lado = "left", .padx = {0, 10}});
  marcada.selecionar();
  // The variable is set before the radio buttons are made, with the value of the first one.
  tk::chamar("set", "::amostra_radio", "a");
  for (const char* v : {"a", "b"}) {
    guardar(criar<BotaoRadio>(opcoes, OpcoesMarcacao{.texto = std::string("Opção ") + v,
                                                     .variavel = "amostra_radio",
                                                     .valor = v}))
        .pack({.lado = "left", .padx = {0, 10}});
  }
  // Three bytes per pixel: 48 x 32 x 3 = 4608, filled below with a single colour.
  std::vector<uint8_t> rgb(48 * 32 * 3);
  for (size_t i = 0; i < rgb.size(); i += 3) rgb[i] = 181, rgb[i + 1] = 137, rgb[i + 2] = 74;
  guardar(
      criar<Rotulo>(opcoes, OpcoesRotulo{.imagem = std::make_shared<Imagem>(rgb, 48, 32, 48, 32)}))
      .pack({.lado = "left"});
  auto& progresso = guardar(criar<BarraProgresso>(cartao, OpcoesBarraProgresso{.largura = 360}));
  progresso.pack({.pady = 6});
  progresso.definir(0.6);
  auto& caixa = guardar(
      criar<CaixaTexto>(cartao, OpcoesCaixaTexto{.largura = 400, .altura = 70, .quebra = "word"}));
  caixa.pack({.pady = 6});
  caixa.inserir("1.0",
                "Caixa de texto com quebra por palavra, somente leitura depois de preenchida.");
  caixa.configurar({.estado = Estado::desabilitado});
  // Settles layout and drawing before the screenshot and before the sizes are read.
  tk::update();
  teste::capturar_tela(raiz.tk(), "kit_amostra");

  // Each widget is shown whole, inside the card and at its own size.
  const auto retangulo = [](const Widget& w) {
    // Positions are relative to the screen, so widgets nested at different depths can be compared
    // with the card directly.
    const auto n = [&](const char* o) { return tk::chamar("winfo", o, w.tk()).inteiro(); };
    return std::array<std::int64_t, 4>{n("rootx"), n("rooty"), n("width"), n("height")};
  };
  const auto [cx, cy, cw, ch] = retangulo(cartao);
  for (const Widget* w : todos) {
    SCOPED_TRACE(w->caminho());
    // The packer unmaps a widget for which no room is left.
    EXPECT_EQ(tk::chamar("winfo", "ismapped", w->tk()).inteiro(), 1);
    const auto [x, y, largura, altura] = retangulo(*w);
    EXPECT_GE(x, cx);
    EXPECT_GE(y, cy);
    EXPECT_LE(x + largura, cx + cw);
    EXPECT_LE(y + altura, cy + ch);
    // Lying inside the card is not enough: a squeezed widget would pass that too, so its size must
    // also reach what it asked for.
    EXPECT_GE(largura, tk::chamar("winfo", "reqwidth", w->tk()).inteiro());
    EXPECT_GE(altura, tk::chamar("winfo", "reqheight", w->tk()).inteiro());
  }
  EXPECT_EQ(tipos_de_item(cadeado.desenho()), (std::vector<std::string>{"image"}));
}

}  // namespace
}  // namespace vorelian::kit
