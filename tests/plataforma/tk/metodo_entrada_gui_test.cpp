// The input method is on only while Tk handles a key or focus event, so
// text still goes through it while other windows never get an input
// context.
#include <gtest/gtest.h>

#include <vector>

#include "plataforma/tk/apoio/tk_teste.h"
#include "plataforma/tk/comandos.h"
#include "plataforma/tk/interpretador.h"
#include "plataforma/tk/metodo_entrada.h"
#include "plataforma/tk/widget.h"

namespace vorelian::tk {
namespace {

using teste::TesteComTk;

// Handlers bound to a single entry note whether the input method is on at the moment each event
// reaches them. Typing, a click, a resize and a generated expose are then delivered, and only
// afterwards are the notes compared with what each kind of event should show.
class MetodoEntrada : public TesteComTk {};

TEST_F(MetodoEntrada, LigadoSoNosEventosDeTeclado) {
  Widget entrada = criar("entry", raiz());
  chamar("pack", entrada);
  teste::mostrar(raiz());
  EXPECT_FALSE(metodo_entrada_ligado());

  struct Visto {
    std::string evento;
    bool ligado;
  };
  std::vector<Visto> vistos;
  for (const char* sequencia : {"<KeyPress>", "<KeyRelease>", "<FocusIn>", "<ButtonPress-1>",
                                "<Configure>", "<Expose>"}) {
    // The sequence is captured by value because the loop variable changes on each turn; it points
    // to a string literal, so it outlives the loop.
    bind(entrada, sequencia, [&, sequencia](const Evento&) {
      vistos.push_back({sequencia, metodo_entrada_ligado()});
    });
  }
  teste::teclar(entrada, "a");
  teste::clicar(entrada);
  // More inner padding changes the entry's requested size, which is what brings about its
  // <Configure>.
  chamar("pack", "configure", entrada, "-ipadx", 20);
  chamar("event", "generate", entrada, "<Expose>");
  update();

  EXPECT_EQ(entrada("get").texto(), "a");
  for (const char* sequencia : {"<KeyPress>", "<KeyRelease>", "<FocusIn>", "<ButtonPress-1>",
                                "<Configure>", "<Expose>"}) {
    SCOPED_TRACE(sequencia);
    const std::string nome(sequencia);
    const bool teclado = nome.starts_with("<Key") || nome == "<FocusIn>";
    bool visto = false;
    for (const Visto& v : vistos) {
      if (v.evento != nome) continue;
      visto = true;
      EXPECT_EQ(v.ligado, teclado);
    }
    // Without this check a sequence that never fired would pass, since the loop above would have
    // compared nothing.
    EXPECT_TRUE(visto);
  }
}

}  // namespace
}  // namespace vorelian::tk
