// Tcl variables shared with widgets, and their write traces.
#include <gtest/gtest.h>

#include "plataforma/tk/apoio/tk_teste.h"
#include "plataforma/tk/variavel.h"

namespace vorelian::tk {
namespace {

using teste::TesteComTk;

// Values are changed from one side, through the C++ object, a widget or a plain Tcl `set`, and
// read back from the other. Callbacks attached to writes run before the write returns, so the
// tests check their effects at once, without running the event loop.
class Variaveis : public TesteComTk {};

TEST_F(Variaveis, WidgetECodigoVeemOMesmoValor) {
  VariavelTexto texto("início");
  Widget entrada = criar("entry", raiz(), "-textvariable", texto);
  EXPECT_EQ(entrada("get").texto(), "início");
  entrada("delete", 0, "end");
  entrada("insert", 0, "ação 😀");
  EXPECT_EQ(texto.valor(), "ação 😀");

  VariavelBool marcado;
  Widget caixa = criar("checkbutton", raiz(), "-variable", marcado);
  caixa("invoke");
  EXPECT_TRUE(marcado.valor());
  marcado.definir(false);
  EXPECT_FALSE(chamar("set", marcado).booleano());
}

TEST_F(Variaveis, TraceDeEscritaESincronoEEstaNaFronteira) {
  VariavelInt n(1);
  std::vector<int64_t> vistos;
  n.ao_escrever([&] { vistos.push_back(n.valor()); });
  n.definir(2);
  chamar("set", n, 3);
  EXPECT_EQ(vistos, (std::vector<int64_t>{2, 3}));
  chamar("set", n, "não é número");
  // Text that is no number can still be stored by Tcl; read as an integer it gives 0 rather than
  // an error.
  EXPECT_EQ(n.valor(), 0);

  n.ao_escrever([] { throw std::runtime_error("no trace"); });
  testing::internal::CaptureStderr();
  n.definir(4);
  // The callback's exception ends up on stderr instead of leaving definir, and the write of 4
  // stands.
  EXPECT_NE(testing::internal::GetCapturedStderr().find("no trace"), std::string::npos);
  EXPECT_EQ(n.valor(), 4);
}

TEST_F(Variaveis, DestruidaLevaAVariavelETrace) {
  std::string nome;
  int chamadas = 0;
  {
    VariavelTexto t;
    t.ao_escrever([&] { ++chamadas; });
    nome = t.nome();
  }
  EXPECT_FALSE(chamar("info", "exists", nome).booleano());
  // This makes a new variable under the old name; a trace left behind would call the closure,
  // whose captured counter is still alive.
  chamar("set", nome, "x");
  EXPECT_EQ(chamadas, 0);
}

// Watching a variable made elsewhere: each observer is called, and once one
// is gone only its own trace goes with it; the variable stays.
TEST_F(Variaveis, ObservadorDeVariavelAlheia) {
  chamar("set", "::alheia", "a");
  std::vector<std::string> vistos;
  // Named here without the leading colons, yet it is the same global variable that was set as
  // "::alheia".
  ObservadorVariavel primeiro("alheia", [&] { vistos.push_back("1"); });
  {
    ObservadorVariavel segundo("alheia", [&] { vistos.push_back("2"); });
    EXPECT_EQ(segundo.ler(), "a");
    segundo.escrever("b");
    EXPECT_EQ(vistos.size(), 2u);
  }
  chamar("set", "::alheia", "c");
  // Writing "b" called both observers, giving two entries; writing "c" adds just one more, from
  // the first, for three in all.
  EXPECT_EQ(vistos.back(), "1");
  EXPECT_EQ(vistos.size(), 3u);
  EXPECT_EQ(primeiro.ler(), "c");
  EXPECT_EQ(ObservadorVariavel("nao_existe").ler(), "");
}

}  // namespace
}  // namespace vorelian::tk
