// Calls into Tcl: arguments stay values (no injection), text survives the
// boundary both ways, results read typed, failures become ErroTcl.
#include <gtest/gtest.h>

#include "plataforma/tk/apoio/tk_teste.h"
#include "plataforma/tk/interpretador.h"
#include "plataforma/tk/widget.h"

namespace vorelian::tk {
namespace {

using teste::TesteComTk;

class Chamadas : public TesteComTk {};

TEST_F(Chamadas, TextoAtravessaAFronteiraSemPerdas) {
  const std::string casos[] = {
      "ação, pão e maçã",
      std::string("antes\0depois", 12),
      "📁 pasta 🔒",
      "mistura: é 😀 \xE2\x84\xA2 fim",
  };
  Widget rotulo = criar("label", raiz());
  for (const std::string& texto : casos) {
    SCOPED_TRACE(texto);
    EXPECT_EQ(de_interno(para_interno(texto)), texto);
    rotulo("configure", "-text", texto);
    EXPECT_EQ(rotulo.cget("-text").texto(), texto);
  }
  // Tcl counts characters, not bytes, once the text is inside.
  EXPECT_EQ(chamar("string", "length", "ação").inteiro(), 4);
  EXPECT_EQ(chamar("string", "length", std::string("a\0b", 3)).inteiro(), 3);
}

// Tk's editing can leave half of a surrogate pair in a text; the conversion
// out takes it as U+FFFD wherever it stands and never reads past the end.
TEST_F(Chamadas, MetadeDeParDeSubstitutosViraCaractereDeSubstituicao) {
  const std::string alto = "\xED\xA0\xBD", baixo = "\xED\xB8\x80", troca = "\xEF\xBF\xBD";
  const struct {
    std::string interno, esperado;
  } casos[] = {
      {alto + baixo, "😀"},
      {alto + "Ana", troca + "Ana"},
      {baixo + "Ana", troca + "Ana"},
      {"A" + alto + "na", "A" + troca + "na"},
      {"A" + baixo + "na", "A" + troca + "na"},
      {"Ana" + alto, "Ana" + troca},
      {"Ana" + baixo, "Ana" + troca},
      {"Ana" + alto + alto + baixo, "Ana" + troca + "😀"},
      {"Ana" + baixo + alto, "Ana" + troca + troca},
      {"Ana\xED\xA0", "Ana\xC3\xAD\xC2\xA0"},  // a cut sequence: its bytes as Tcl reads them
      {"a\xC0\x80" "b", std::string("a\0b", 3)},
  };
  for (const auto& c : casos) {
    // A heap copy of exactly the bytes, so that a read past the end shows.
    const std::vector<char> bytes(c.interno.begin(), c.interno.end());
    EXPECT_EQ(de_interno(std::string_view(bytes.data(), bytes.size())), c.esperado) << c.interno;
  }
  // The same half pair held by Tcl itself, as an entry holds it after BackSpace.
  const Obj metade = chamar("string", "range", "Ana😀", 0, 3);
  EXPECT_EQ(metade.texto(), "Ana" + troca);
}

TEST_F(Chamadas, TextoDeUsuarioNuncaViraCodigo) {
  chamar("set", "x", "segredo");
  Widget rotulo = criar("label", raiz());
  for (const char* texto : {"[exit]", "$x", "{", "a\\nb", "[set x 1]", "\"; exit; \""}) {
    rotulo("configure", "-text", texto);
    EXPECT_EQ(rotulo.cget("-text").texto(), texto);
  }
  EXPECT_EQ(chamar("set", "x").texto(), "segredo");
  EXPECT_TRUE(rotulo.exists());
}

TEST_F(Chamadas, ResultadosTipados) {
  EXPECT_EQ(chamar("expr", "6*7").inteiro(), 42);
  EXPECT_DOUBLE_EQ(chamar("expr", "1.5*2").real(), 3.0);
  EXPECT_EQ(chamar("expr", "2.0*2").inteiro(), 4);  // Tk reports sizes as reals at times
  EXPECT_TRUE(chamar("string", "is", "true", "yes").booleano());
  std::vector<Obj> itens = chamar("list", "a b", "ç", 3).itens();
  ASSERT_EQ(itens.size(), 3u);
  EXPECT_EQ(itens[0].texto(), "a b");
  EXPECT_EQ(itens[1].texto(), "ç");
  EXPECT_EQ(itens[2].inteiro(), 3);
  EXPECT_EQ(Obj::lista({"x y", 2.5, true}).itens().size(), 3u);
  EXPECT_THROW(Obj("doze").inteiro(), ErroTcl);
  EXPECT_THROW(Obj("{a").itens(), ErroTcl);
}

TEST_F(Chamadas, FalhaTrazAMensagemDoTcl) {
  try {
    chamar("label", ".x", "-naoexiste", "1");
    FAIL() << "expected ErroTcl";
  } catch (const ErroTcl& e) {
    EXPECT_NE(std::string(e.what()).find("-naoexiste"), std::string::npos) << e.what();
  }
  try {
    chamar("error", "falhou: ação");
    FAIL() << "expected ErroTcl";
  } catch (const ErroTcl& e) {
    EXPECT_STREQ(e.what(), "falhou: ação");
  }
}

TEST_F(Chamadas, WidgetCriadoExisteAteSerDestruido) {
  Widget quadro = criar("frame", raiz(), "-background", "gray10");
  Widget filho = criar("label", quadro, "-text", "oi");
  EXPECT_TRUE(filho.caminho().starts_with(quadro.caminho() + "."));
  EXPECT_TRUE(filho.exists());
  quadro.destroy();
  EXPECT_FALSE(filho.exists());
  EXPECT_FALSE(filho.vida().viva());
  quadro.destroy();  // twice: harmless
  EXPECT_FALSE(Widget().exists());
}

}  // namespace
}  // namespace vorelian::tk
