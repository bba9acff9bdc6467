// The keyboard focus of borderless windows on a real X server, bare and
// under a window manager, driven with real input.
#include <gtest/gtest.h>

#include "plataforma/tk/apoio/tk_x.h"
#include "plataforma/tk/comandos.h"
#include "plataforma/tk/janela.h"
#include "plataforma/tk/timers.h"

namespace vorelian::tk {
namespace {

using teste::rodar_ate;

class FocoNoX : public teste::TesteTkNoX {
 protected:
  // A borderless dialog of the root window with an entry, on screen.
  Widget dialogo_com_campo(Widget& campo) {
    const Widget dlg = criar("toplevel", raiz());
    chamar("wm", "overrideredirect", dlg, true);
    chamar("wm", "geometry", dlg, "300x120+490+340");
    campo = criar("entry", dlg);
    chamar("pack", campo, "-padx", 20, "-pady", 40);
    teste::mostrar(dlg);
    return dlg;
  }
  // An entry of the full-screen root window, clicked, with a dialog over it
  // whose entry is `dentro`.
  Widget campo_sob_dialogo(Widget& campo, Widget& dentro) {
    campo = criar("entry", raiz());
    chamar("pack", campo, "-pady", 100);
    tela_cheia_sem_moldura(raiz());
    clicar(campo);
    return dialogo_com_campo(dentro);
  }
};

// The dialog takes Tk's focus as the program's dialogs do when they map,
// while the X focus is in the window beneath; the pointer never enters it.
TEST_P(FocoNoX, TypingReachesAnEntryAfterADialogClosedItselfOnATimer) {
  Widget campo, dentro;
  const Widget dlg = campo_sob_dialogo(campo, dentro);
  grab_set(dlg);
  focus_force(dentro);
  assentar();
  ASSERT_TRUE(digitar_em(dentro, "Lab", "Lab"));

  after(raiz(), 200, [dlg] { Widget(dlg).destroy(); });
  ASSERT_TRUE(rodar_ate([&] { return !dlg.exists(); }));
  clicar(campo);
  EXPECT_TRUE(digitar_em(campo, "2957", "2957")) << "typed: " << campo("get").texto();
}

// The dialog holding the grab never took the focus, and Tk's focus stays on
// an entry beneath it: the keys go to the dialog, never to that entry.
TEST_P(FocoNoX, KeysUnderAGrabGoToTheGrabbingWindowNotToTheFocusBeneath) {
  Widget campo, dentro;
  const Widget dlg = campo_sob_dialogo(campo, dentro);
  std::string recebidas;
  tk::bind(dlg, "<KeyPress>", [&recebidas](const Evento& e) { recebidas += e.caractere; });
  grab_set(dlg);
  focus_force(campo);
  assentar();
  ASSERT_EQ(chamar("focus").texto(), campo.caminho());

  x.digitar("ab");
  EXPECT_TRUE(rodar_ate([&] { return recebidas == "ab"; })) << "the dialog saw: " << recebidas;
  EXPECT_EQ(campo("get").texto(), "");
  EXPECT_EQ(chamar("winfo", "toplevel", chamar("focus")).texto(), dlg.caminho());
}

VORELIAN_NO_X_NU_E_OPENBOX(FocoNoX);

}  // namespace
}  // namespace vorelian::tk
