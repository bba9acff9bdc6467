// Screen helpers on real widgets: the brand title.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plataforma/kit/janela.h"
#include "plataforma/tk/apoio/tk_teste.h"
#include "telas/utils.h"

namespace vorelian::telas {
namespace {

using Utils = teste::TesteComTk;

// Tk lists the children in packing order, so index 0 is the one packed first; the tests rely on
// that to tell titles and halves apart.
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
// The label draws on a canvas that is its first child; `at(0)` throws if there is none. With no
// text item the result is empty, and the caller's comparisons fail.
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
  // Positions and widths are only meaningful once the window has been laid out.
  teste::mostrar(raiz.tk());

  const auto titulos = empacotados(raiz.tk());
  ASSERT_EQ(titulos.size(), 2u);  // each call packs its own title, one below the other
  // Default call first, then size 40 with 12 above and 4 below. Negative sizes are pixels in Tk
  // fonts.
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
    // The reply is a flat list of option and value pairs, so the loop steps by two.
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
    // The braces belong to the Tcl list form, since the family name contains spaces.
    EXPECT_EQ(vore.fonte, std::string("{Source Serif 4} ") + caso.tamanho + " normal roman");
    // Only the first four characters are compared, so this half may draw more after them.
    EXPECT_EQ(lian.texto.substr(0, 4), "lian");
    EXPECT_EQ(lian.cor, "#B5894A");
    EXPECT_EQ(lian.fonte, std::string("{Source Serif 4} ") + caso.tamanho + " bold roman");
    // Side by side, reading as one word.
    EXPECT_EQ(tk::chamar("winfo", "x", metades[1]).inteiro(),
              tk::chamar("winfo", "x", metades[0]).inteiro() +
                  tk::chamar("winfo", "width", metades[0]).inteiro());
  }
}

}  // namespace
}  // namespace vorelian::telas
