// Window manager and winfo helpers, photo images and the screenshot helper.
#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "plataforma/tk/apoio/tk_teste.h"
#include "plataforma/tk/apoio/tk_x.h"
#include "plataforma/tk/comandos.h"
#include "plataforma/tk/foto.h"
#include "plataforma/tk/janela.h"
#include "plataforma/tk/timers.h"

namespace vorelian::tk {
namespace {

using namespace std::chrono_literals;
using teste::TesteComTk;

class Janelas : public TesteComTk {};

TEST_F(Janelas, GeometriaAtributosEEstado) {
  EXPECT_EQ(winfo_screenwidth(raiz()), 1920);
  EXPECT_EQ(winfo_screenheight(raiz()), 1080);
  EXPECT_GT(tk_scaling(raiz()), 0.0);

  Widget dlg = criar("toplevel", raiz());
  wm_withdraw(dlg);
  wm_title(dlg, "Título ™");
  wm_resizable(dlg, false, false);
  wm_geometry(dlg, "340x160+790+460");
  wm_transient(dlg, raiz());
  wm_topmost(dlg, true);
  wm_alpha(dlg, 0.0);
  EXPECT_EQ(chamar("wm", "title", dlg).texto(), "Título ™");
  EXPECT_FALSE(winfo_viewable(dlg));
  wm_deiconify(dlg);
  teste::mostrar(dlg);
  EXPECT_EQ(wm_geometry(dlg), "340x160+790+460");
  EXPECT_EQ(winfo_width(dlg), 340);
  lift(dlg);
  focus_force(dlg);

  wm_overrideredirect(dlg, true);
  EXPECT_TRUE(wm_overrideredirect(dlg));
  // Topmost, zoomed and full screen need a window manager to take effect,
  // and the test display runs none: these only have to be accepted.
  wm_zoomed(dlg, true);
  wm_fullscreen(dlg, true);
  wm_topmost(dlg);
}

TEST_F(Janelas, GrabTomadoESolto) {
  Widget dlg = criar("toplevel", raiz());
  teste::mostrar(dlg);
  grab_set(dlg);
  EXPECT_EQ(grab_current(), dlg.caminho());
  grab_release(dlg);
  EXPECT_EQ(grab_current(), "");
  dlg.destroy();
  grab_set(dlg);  // gone: nothing happens
  EXPECT_EQ(grab_current(), "");
}

TEST_F(Janelas, ProtocoloDeFecharChamaOCallback) {
  Widget dlg = criar("toplevel", raiz());
  int pedidos = 0;
  wm_protocol(dlg, "WM_DELETE_WINDOW", [&] { ++pedidos; });
  chamar(chamar("wm", "protocol", dlg, "WM_DELETE_WINDOW"));
  EXPECT_EQ(pedidos, 1);
  EXPECT_TRUE(dlg.exists());
}

TEST_F(Janelas, IconeValeParaAsJanelasAbertasEAsSeguintes) {
  const uint8_t rgb[] = {27, 54, 93, 27, 54, 93, 27, 54, 93, 27, 54, 93};
  teste::mostrar(raiz());
  Widget quadro = criar("frame", raiz());
  Widget aberta = criar("toplevel", quadro);  // a window inside another widget
  teste::mostrar(aberta);
  ASSERT_FALSE(teste::tem_icone(aberta));
  {
    Foto foto = Foto::de_rgb(rgb, 2, 2);
    wm_iconphoto_default(foto);
  }  // Tk keeps its own copy
  Widget seguinte = criar("toplevel", raiz());
  teste::mostrar(seguinte);
  EXPECT_TRUE(teste::tem_icone(raiz()));
  EXPECT_TRUE(teste::tem_icone(aberta));
  EXPECT_TRUE(teste::tem_icone(seguinte));
}

TEST_F(Janelas, FotoDePixelsAparecendoNaTela) {
  // 4 x 2: red, green, blue, white on top; the bottom row half transparent.
  const uint8_t rgba[] = {255, 0,  0,  255, 0,  255, 0,  255, 0,  0,  255, 255, 255, 255, 255, 255,
                          10,  20, 30, 0,   10, 20,  30, 0,   10, 20, 30,  0,   10,  20,  30,  0};
  Foto foto = Foto::de_rgba(rgba, 4, 2);
  EXPECT_EQ(chamar("image", "width", foto).inteiro(), 4);
  EXPECT_EQ(chamar(foto, "get", 1, 0).texto(), "0 255 0");
  EXPECT_TRUE(chamar(foto, "transparency", "get", 0, 1).booleano());
  EXPECT_FALSE(chamar(foto, "transparency", "get", 0, 0).booleano());

  // RGB rows with padding at the end of each row.
  const uint8_t rgb[] = {1, 2, 3, 4, 5, 6, 99, 99, 7, 8, 9, 10, 11, 12, 99, 99};
  Foto outra = Foto::de_rgb(rgb, 2, 2, 8);
  EXPECT_EQ(chamar(outra, "get", 1, 1).texto(), "10 11 12");

  // Kept converted for the screen with no widget showing it, through a move.
  auto em_uso = [](const Foto& f) { return chamar("image", "inuse", f).booleano(); };
  EXPECT_FALSE(em_uso(outra));
  outra.manter_convertida();
  EXPECT_TRUE(em_uso(outra));

  std::string nome = outra.nome();
  Foto movida = std::move(outra);
  EXPECT_TRUE(outra.vazia());
  EXPECT_TRUE(em_uso(movida));
  movida = Foto();
  EXPECT_FALSE(chamar("image", "names").texto().find(nome) != std::string::npos);

  // A release on another thread is carried out on this one.
  auto distante = std::make_unique<Foto>(Foto::de_rgb(rgb, 2, 2, 8));
  distante->manter_convertida();
  std::string nome_distante = distante->nome();
  std::thread([&] { distante.reset(); }).join();
  EXPECT_TRUE(teste::rodar_ate(
      [&] { return chamar("image", "names").texto().find(nome_distante) == std::string::npos; }));

  Widget rotulo = criar("label", raiz(), "-image", foto, "-borderwidth", 0);
  chamar("pack", rotulo);
  teste::mostrar(rotulo);
  auto png = teste::capturar_tela(raiz(), "tk_foto");
  EXPECT_GT(std::filesystem::file_size(png), 0u);
}

class JanelasNoX : public teste::TesteTkNoX {};

// The grab is asked for (twice) while the user holds a mouse button down
// and the window is not yet shown, which Tk refuses then: it takes the grab
// as it maps, whenever that is, and once: a grab released afterwards is not
// taken again when the window maps again.
TEST_P(JanelasNoX, AGrabRefusedBeforeTheWindowShowsIsTakenWhenItShows) {
  tela_cheia_sem_moldura(raiz());
  x.mover(640, 400);
  x.segurar_botao(true);
  assentar();
  const Widget dlg = criar("toplevel", raiz());
  wm_withdraw(dlg);
  grab_set(dlg);
  grab_set(dlg);
  assentar();
  EXPECT_EQ(grab_current(), "");
  wm_deiconify(dlg);
  EXPECT_TRUE(teste::rodar_ate([&] { return grab_current() == dlg.caminho(); }));
  x.segurar_botao(false);

  grab_release(dlg);
  wm_withdraw(dlg);
  assentar();
  wm_deiconify(dlg);
  ASSERT_TRUE(teste::rodar_ate([&] { return winfo_viewable(dlg); }));
  assentar();
  EXPECT_EQ(grab_current(), "");
}

VORELIAN_NO_X_NU_E_OPENBOX(JanelasNoX);

}  // namespace
}  // namespace vorelian::tk
