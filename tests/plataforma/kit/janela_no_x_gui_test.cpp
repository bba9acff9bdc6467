// The kit's windows on a real X server, bare and under a window manager,
// driven with real input: a popup right after a dialog closed, the grab
// handed back between two dialogs, and a window-mode switch with a
// grabbing dialog open.
#include <gtest/gtest.h>
#include <tk.h>

#include "plataforma/kit/botao.h"
#include "plataforma/kit/entrada.h"
#include "plataforma/kit/janela.h"
#include "plataforma/kit/quadro.h"
#include "plataforma/tk/apoio/tk_x.h"
#include "plataforma/tk/interpretador.h"
#include "plataforma/tk/janela.h"
#include "plataforma/tk/timers.h"

namespace vorelian::kit {
namespace {

using namespace std::chrono_literals;
using teste::rodar_ate;

class JanelasNoX : public teste::TesteTkNoX {
 protected:
  JanelasNoX() { tela_cheia_sem_moldura(raiz.tk()); }

  // A modal dialog of the root window, on screen, holding the grab, with
  // an entry that has the keyboard focus.
  JanelaDialogo& dialogo_modal(Entrada*& campo) {
    auto& dlg = criar<JanelaDialogo>(raiz);
    dlg.geometria(360, 160, 460, 320);
    campo = &criar<Entrada>(dlg, OpcoesEntrada{.largura = 240});
    campo->pack({.pady = 40});
    teste::mostrar(dlg.tk());
    dlg.capturar();
    campo->focar();
    dlg.forcar_foco();
    assentar();
    return dlg;
  }

  // The user opens a menu from the root window with a real click and picks an
  // entry. On the pointer's way into the menu its focus must stay: a menu
  // closes when the focus leaves it, and then only the speed of the machine
  // decided whether the entry still ran.
  void escolher_no_menu() {
    int escolhas = 0, saidas = 0;
    JanelaPopup* popup = nullptr;
    Botao* entrada = nullptr;
    auto& opcoes = criar<Botao>(raiz, OpcoesBotao{.texto = "Opções", .largura = 200, .altura = 40,
        .comando = [&] {
          popup = &criar<JanelaPopup>(raiz);
          popup->geometria(240, 60, 900, 100);
          entrada = &criar<Botao>(*popup, OpcoesBotao{.texto = "Histórico",
                                                     .largura = 200,
                                                     .altura = 40,
                                                     .comando = [&escolhas] { ++escolhas; }});
          entrada->pack({.pady = 10});
          popup->forcar_foco();
          tk::bind(popup->tk(), "<FocusOut>", [&saidas](const tk::Evento&) { ++saidas; });
        }});
    opcoes.place({.x = 900, .y = 20});
    teste::mostrar(opcoes.tk());

    clicar(opcoes.tk());
    ASSERT_TRUE(rodar_ate([&] { return entrada && tk::winfo_viewable(entrada->tk()); }));
    const tk::Vida menu = popup->vida();
    // The pointer goes to the entry, and the user clicks once it is there:
    // its crossing into the entry is what took the focus away.
    int dentro = 0;
    tk::bind(entrada->desenho(), "<Enter>", [&dentro](const tk::Evento&) { ++dentro; });
    x.mover(onde(entrada->tk()).x + 20, onde(entrada->tk()).y + 20);
    ASSERT_TRUE(rodar_ate([&] { return dentro > 0; }));
    assentar();
    EXPECT_EQ(saidas, 0) << "the menu lost the focus on the pointer's way in";
    ASSERT_TRUE(menu.viva()) << "the menu closed under the pointer";
    clicar(entrada->tk());
    EXPECT_TRUE(rodar_ate([&] { return escolhas == 1; })) << "the chosen entry did not run";
  }

  // The window the X server stacks for `janela`: a window manager's frame,
  // else Tk's wrapper.
  unsigned long onde_no_servidor(const JanelaBase& janela) {
    const std::string id = tk::chamar("wm", "frame", janela.tk()).texto();
    Window w = std::stoul(id, nullptr, 16), raiz_x = 0, pai = 0, *filhos = nullptr;
    unsigned int n = 0;
    Display* d = Tk_Display(Tk_MainWindow(tk::interp_da_interface()));
    // Up to the window whose parent is the screen's root.
    while (XQueryTree(d, w, &raiz_x, &pai, &filhos, &n)) {
      if (filhos) XFree(filhos);
      if (pai == raiz_x) break;
      w = pai;
    }
    return w;
  }

  // The program's window on top of the others (a window manager's own
  // windows aside).
  unsigned long no_topo() {
    unsigned long topo = 0;
    for (const auto& j : x.pilha())
      if (j.classe == "Vorelian" || j.classe == "Toplevel") topo = j.id;
    return topo;
  }

  Janela raiz;
};

// The dialog closes on a timer from under the pointer.
TEST_P(JanelasNoX, APopupEntryChosenRightAfterADialogClosedRuns) {
  Entrada* campo = nullptr;
  JanelaDialogo& dlg = dialogo_modal(campo);
  x.mover(onde(dlg.tk()).x + 20, onde(dlg.tk()).y + 20);
  const tk::Vida aberto = dlg.vida();
  tk::after(raiz.vida(), 100, [&dlg] { dlg.destroy(); });
  ASSERT_TRUE(rodar_ate([&] { return !aberto.viva(); }));
  assentar();
  escolher_no_menu();
}

// The newer of two modal dialogs closes: the older one holds the grab
// again, stands on top, takes the keys where its focus was, and clicks.
TEST_P(JanelasNoX, TheGrabGoesBackToTheDialogBeneath) {
  Entrada* campo_a = nullptr;
  JanelaDialogo& a = dialogo_modal(campo_a);
  int cliques = 0;
  auto& botao = criar<Botao>(a, OpcoesBotao{.texto = "OK", .largura = 100, .altura = 30,
                                            .comando = [&cliques] { ++cliques; }});
  botao.pack();
  Entrada* campo_b = nullptr;
  JanelaDialogo& b = dialogo_modal(campo_b);
  b.geometria(300, 140, 490, 330);  // over a's entry
  x.digitar("b");
  ASSERT_TRUE(rodar_ate([&] { return campo_b->obter() == "b"; }));

  const tk::Vida aberto = b.vida();
  tk::after(raiz.vida(), 100, [&b] { b.destroy(); });
  ASSERT_TRUE(rodar_ate([&] { return !aberto.viva(); }));
  ASSERT_TRUE(rodar_ate([&] { return tk::grab_current() == a.caminho(); }))
      << "the grab is on " << tk::grab_current();
  EXPECT_EQ(no_topo(), onde_no_servidor(a));
  x.digitar("a");
  EXPECT_TRUE(rodar_ate([&] { return campo_a->obter() == "a"; })) << "typed: " << campo_a->obter();
  clicar(botao.tk());
  EXPECT_TRUE(rodar_ate([&] { return cliques == 1; }));
}

// The window mode switches, and back, while a modal dialog is open: each
// time the dialog comes back on top, holding the grab, with the keys.
TEST_P(JanelasNoX, AWindowModeSwitchKeepsTheGrabbingDialogOnTopWithTheKeys) {
  Entrada* campo = nullptr;
  JanelaDialogo& dlg = dialogo_modal(campo);
  std::string esperado;
  for (const bool sem : {false, true}) {
    SCOPED_TRACE(sem ? "borderless" : "framed");
    bool mostrada = false;
    raiz.mudar_moldura(sem, [&] {
      raiz.mostrar();
      mostrada = true;
    });
    ASSERT_TRUE(rodar_ate([&] { return mostrada && tk::winfo_viewable(dlg.tk()); }, 10s));
    ASSERT_TRUE(rodar_ate([&] { return tk::grab_current() == dlg.caminho(); }));
    assentar();
    EXPECT_EQ(dlg.sem_moldura(), sem);
    EXPECT_TRUE(rodar_ate([&] { return no_topo() == onde_no_servidor(dlg); }))
        << "the dialog is not on top";
    esperado += sem ? "s" : "m";
    x.digitar(sem ? "s" : "m");
    EXPECT_TRUE(rodar_ate([&] { return campo->obter() == esperado; })) << "typed: " << campo->obter();
  }
}

// A modal dialog without an entry, over a root window whose button had the
// keys: the dialog opens with them on its default button, Tab, Tab, Return
// and a key aimed at the root window's button act in the dialog only, and
// Escape presses its cancel button; once it closes, the button beneath has
// the keys again.
TEST_P(JanelasNoX, AModalDialogWithoutAnEntryTakesTheKeysFromTheWindowBeneath) {
  int abaixo = 0;
  auto& senha = criar<Botao>(raiz, OpcoesBotao{.texto = "Alterar senha", .largura = 200,
                                               .altura = 40, .comando = [&abaixo] { ++abaixo; }});
  senha.place({.x = 100, .y = 100});
  teste::mostrar(senha.tk());
  clicar(senha.tk());
  senha.focar();
  assentar();
  abaixo = 0;  // the click pressed it

  for (const char* teclas : {"Tab Tab Return", "focus beneath, Return", "Escape"}) {
    SCOPED_TRACE(teclas);
    std::string pressionado;
    auto& dlg = criar<JanelaDialogo>(raiz);
    dlg.geometria(360, 160, 460, 320);
    auto& linha = criar<Quadro>(dlg);
    linha.pack({.pady = 50});
    auto& cancelar = criar<Botao>(linha, OpcoesBotao{.texto = "Cancelar", .largura = 100,
                                                     .comando = [&] { pressionado = "cancelar"; }});
    cancelar.pack({.lado = "left"});
    auto& ok = criar<Botao>(linha, OpcoesBotao{.texto = "OK", .largura = 100,
                                               .comando = [&] { pressionado = "ok"; }});
    ok.pack({.lado = "left"});
    dlg.botao_padrao(ok);
    dlg.botao_cancelar(cancelar);
    dlg.capturar();
    ASSERT_TRUE(rodar_ate([&] { return tk::chamar("focus").texto() == ok.desenho().caminho(); }))
        << "the focus is on " << tk::chamar("focus").texto();
    assentar();
    const std::string t = teclas;
    if (t == "Tab Tab Return") {
      x.tecla("Tab");
      x.tecla("Tab");
      x.tecla("Return");
    } else if (t == "Escape") {
      x.tecla("Escape");
    } else {
      // As a window manager's click would leave it.
      tk::focus_force(senha.desenho());
      assentar();
      x.tecla("Return");
    }
    EXPECT_TRUE(rodar_ate([&] { return !pressionado.empty(); })) << "no button of the dialog ran";
    EXPECT_EQ(pressionado, t == "Escape" ? "cancelar" : "ok");
    assentar();
    EXPECT_EQ(abaixo, 0) << "a key reached the window beneath";
    dlg.destroy();
    EXPECT_TRUE(rodar_ate([&] { return tk::chamar("focus").texto() == senha.desenho().caminho(); }))
        << "the focus did not come back beneath: " << tk::chamar("focus").texto();
  }
}

// A dialog given no place goes over the middle of its owner, kept on the
// screen and no larger than it; one given a place keeps it.
TEST_P(JanelasNoX, ADialogGivenNoPlaceIsCentredOverItsOwnerOnTheScreen) {
  auto& galeria = criar<JanelaDialogo>(raiz);
  galeria.geometria(500, 400, 100, 100);
  auto& canto = criar<JanelaDialogo>(raiz);
  canto.geometria(400, 300, 1000, 600);
  for (JanelaDialogo* d : {&galeria, &canto}) teste::mostrar(d->tk());
  struct Caso {
    const char* nome;
    JanelaBase* dona;
    int largura, altura;
    int conteudo;  // the height its content asks for
    teste::Retangulo esperado;
  };
  const Caso casos[] = {
      {"over the full-screen root", &raiz, 340, 220, 0, {470, 290, 340, 220}},
      {"over another dialog", &galeria, 300, 240, 0, {200, 180, 300, 240}},
      {"over a dialog, grown to its content", &galeria, 300, 100, 300, {200, 150, 300, 300}},
      {"over a dialog by the screen's corner", &canto, 340, 220, 0, {940, 580, 340, 220}},
      {"wider than the screen", &raiz, 2000, 220, 0, {0, 290, 1280, 220}},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    auto& dlg = criar<JanelaDialogo>(*c.dona);
    dlg.geometria(c.largura, c.altura);
    dlg.redimensionavel(false, false);
    if (c.conteudo > 0) criar<Quadro>(dlg, OpcoesQuadro{.altura = c.conteudo}).pack();
    teste::mostrar(dlg.tk());
    const auto no_lugar = [&] {
      const teste::Retangulo r = onde(dlg.tk());
      return r.x == c.esperado.x && r.y == c.esperado.y && r.largura == c.esperado.largura &&
             r.altura == c.esperado.altura;
    };
    EXPECT_TRUE(rodar_ate(no_lugar)) << onde(dlg.tk()).x << "," << onde(dlg.tk()).y << " "
                                     << onde(dlg.tk()).largura << "x" << onde(dlg.tk()).altura;
    dlg.destroy();
  }
  EXPECT_EQ(onde(galeria.tk()).x, 100);
  EXPECT_EQ(onde(galeria.tk()).y, 100);
}

VORELIAN_NO_X_NU_E_OPENBOX(JanelasNoX);

}  // namespace
}  // namespace vorelian::kit
