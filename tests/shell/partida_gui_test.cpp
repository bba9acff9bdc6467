// Start-up of the root window: the order of its steps, the window modes, the
// start counter and the splash (timings, update notice, failure panel).
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <future>
#include <optional>
#include <thread>

#include "fundacao/base.h"
#include "fundacao/configuracao.h"
#include "fundacao/instalacao.h"
#include "plataforma/tk/janela.h"
#include "telas/apoio/app_teste.h"
#include "telas/participante/tela_splash.h"
#include "telas/quadro/senhas_instalacao.h"

namespace vorelian::teste {
namespace {

using Json = nlohmann::ordered_json;

class Partida : public TesteComApp {
 protected:
  Partida() { definir_instalacao(Json::object()); }
  ~Partida() override { app.reset(); }  // before `falsos`, which it calls

  // A fresh interpreter: a root window, once destroyed, cannot be built again.
  void reiniciar() {
    app.reset();
    interpretador_.reset();
    interpretador_ = std::make_unique<tk::Interpretador>();
  }

  // Answers the pending version check from another thread, as the real one does.
  void responder_versao(atualizacao::Oferta oferta) {
    std::thread([retorno = falsos.retorno_versao, oferta] { retorno(oferta); }).join();
  }

  ServicosFalsos falsos;
};

TEST_F(Partida, StepsRunInOrderAndLeaveTheProfileUnderTheSplash) {
  iniciar_app_com_splash(falsos.servicos());
  const std::vector<std::string> construida = {"importar_exemplos", "verificar_versao",
                                               "carregar_instalacao", "presenca:Lab"};
  EXPECT_EQ(falsos.chamadas, construida);
  EXPECT_FALSE(ler_config().contains("sessoes_total"));  // no disk write before the window stands
  EXPECT_EQ(instalacao_em_vigor(), falsos.instalacao);
  EXPECT_EQ(app->tela_atual(), "perfil");
  ASSERT_NE(app->splash_top(), nullptr);
  mostrar(app->splash_top()->tk());
  EXPECT_EQ(app->splash_top()->geometria(), "1344x756+288+162");
  EXPECT_TRUE(app->splash_top()->sempre_no_topo());
  // Once the window stands: the start is recorded and counted, the queue is
  // sent, then the picture library starts (the sender's thread is not made
  // while the library loads).
  ASSERT_TRUE(rodar_ate([&] { return falsos.chamadas.size() == construida.size() + 3; }));
  const std::vector<std::string> de_pe(falsos.chamadas.begin() + construida.size(),
                                       falsos.chamadas.end());
  EXPECT_EQ(de_pe, (std::vector<std::string>{"registrar:app_aberto", "tentar_envio",
                                             "preparar_imagens"}));
  EXPECT_EQ(ler_config()["sessoes_total"], 1);
  // A password change the screens make re-seals the institution key.
  EXPECT_TRUE(config_senhas().atualizar_chave);
}

TEST_F(Partida, PresenceGoesUnderTheFingerprintWithoutInstitutionAndNowhereWithNeither) {
  falsos.instalacao = {{"instituicao", ""}, {"fingerprint", "f00d"}, {"numero_maquina", 1}};
  iniciar_app_com_splash(falsos.servicos());
  EXPECT_EQ(falsos.chamadas.back(), "presenca:f00d");
  reiniciar();

  ServicosFalsos sem_grupo;
  sem_grupo.instalacao = {{"instituicao", ""}, {"fingerprint", ""}, {"numero_maquina", 1}};
  iniciar_app_com_splash(sem_grupo.servicos());
  EXPECT_EQ(sem_grupo.chamadas.back(), "carregar_instalacao");
  app.reset();
}

TEST_F(Partida, AnIdentityDeliveredLaterFromAWorkerIsAppliedOnTheInterfaceThread) {
  falsos.instalacao_depois = true;
  iniciar_app_com_splash(falsos.servicos());
  EXPECT_EQ(falsos.chamadas.back(), "carregar_instalacao");
  EXPECT_EQ(instalacao_em_vigor(), Json::object());
  const auto presencas = [&] { return std::ranges::count(falsos.chamadas, "presenca:Lab"); };
  std::thread([this] { falsos.entregar_instalacao(falsos.instalacao); }).join();
  EXPECT_EQ(presencas(), 0);  // not applied on the worker
  ASSERT_TRUE(rodar_ate([&] { return presencas() == 1; }, 5s));
  EXPECT_EQ(instalacao_em_vigor(), falsos.instalacao);

  // A window gone before the identity comes is left alone.
  reiniciar();
  iniciar_app_com_splash(falsos.servicos());
  app.reset();
  std::thread([this] { falsos.entregar_instalacao(falsos.instalacao); }).join();
  rodar_por(200ms);
  EXPECT_EQ(presencas(), 1);
}

// The windows mapped under `caminho`, itself included.
std::vector<std::string> mapeadas(const std::string& caminho) {
  std::vector<std::string> achadas;
  if (!tk::chamar("winfo", "ismapped", caminho).booleano()) return achadas;
  achadas.push_back(caminho);
  for (const tk::Obj& filho : tk::chamar("winfo", "children", caminho).itens()) {
    for (std::string& neta : mapeadas(filho.texto())) achadas.push_back(std::move(neta));
  }
  return achadas;
}

TEST_F(Partida, TheFullScreenWindowComesOnScreenWithTheFirstScreenLaidOut) {
  reiniciar();  // a root window never mapped, as the program's
  iniciar_app_com_splash(falsos.servicos());
  const std::string tela = app->frame_atual()->caminho();
  // What was mapped, and how wide the screen was, when the window first stood on the screen.
  std::optional<std::vector<std::string>> na_chegada;
  int largura_na_chegada = 0;
  auto olhar = [&](const tk::Evento& evento) {
    if (na_chegada || evento.widget != "." || app->x_raiz() != 0 || app->y_raiz() != 0 ||
        !tk::chamar("winfo", "ismapped", ".").booleano()) {
      return;
    }
    na_chegada = mapeadas(tela);
    largura_na_chegada = app->frame_atual()->largura_atual();
  };
  app->bind("<Map>", olhar);
  app->bind("<Configure>", olhar);
  mostrar(app->tk());
  rodar_por(300ms);
  ASSERT_TRUE(na_chegada.has_value());
  EXPECT_EQ(largura_na_chegada, 1920);
  EXPECT_GT(na_chegada->size(), 10u);
  EXPECT_EQ(*na_chegada, mapeadas(tela));  // nothing was left to map once it was on screen
  EXPECT_EQ(app->geometria(), "1920x1080+0+0");
  capturar_tela(app->tk(), "primeira-tela");
}

// A managed window cannot be laid out off the screen: it maps at its final
// size and stays transparent until its first screen is laid out.
TEST_F(Partida, TheMaximisedWindowBecomesOpaqueWithTheFirstScreenLaidOut) {
  reiniciar();
  alterar_config("modo_janela", "maximizado");
  iniciar_app_com_splash(falsos.servicos());
  const std::string tela = app->frame_atual()->caminho();
  const auto alfa = [] { return tk::chamar("wm", "attributes", ".", "-alpha").real(); };
  std::optional<double> alfa_no_mapa;
  std::string geometria_no_mapa;
  app->bind("<Map>", [&](const tk::Evento& evento) {
    if (evento.widget != "." || alfa_no_mapa) return;
    alfa_no_mapa = alfa();
    geometria_no_mapa = app->geometria();
  });
  mostrar(app->tk());
  ASSERT_TRUE(rodar_ate([&] { return alfa() == 1.0; }));
  EXPECT_EQ(alfa_no_mapa, 0.0);
  EXPECT_EQ(geometria_no_mapa, "1920x1080+0+0");  // laid out once, at the size it keeps
  EXPECT_GT(mapeadas(tela).size(), 10u);
  EXPECT_EQ(app->frame_atual()->largura_atual(), 1920);
}

// Counted once the window stands, or at the end when the program closes before.
TEST_F(Partida, StartCounterGrowsAndSurvivesADamagedFile) {
  std::filesystem::remove(caminho_config());
  for (int i = 0; i < 3; ++i) {
    reiniciar();
    iniciar_app_com_splash(falsos.servicos());
  }
  mostrar(app->tk());
  EXPECT_TRUE(rodar_ate([] { return ler_config()["sessoes_total"] == 3; }));
  reiniciar();
  std::ofstream(caminho_config()) << "[1, 2";
  iniciar_app_com_splash(falsos.servicos());
  app.reset();
  EXPECT_EQ(ler_config(), (Json{{"sessoes_total", 1}}));
}

TEST_F(Partida, WindowModeComesFromTheSettings) {
  struct Caso {
    Json valor;
    std::string modo;
  };
  for (const Caso& caso : {Caso{nullptr, "tela_cheia"}, Caso{"tela_cheia", "tela_cheia"},
                           Caso{"maximizado", "maximizado"}, Caso{"TELA_CHEIA", "maximizado"},
                           Caso{3, "maximizado"}}) {
    reiniciar();
    if (caso.valor.is_null()) {
      Json cfg = ler_config();
      cfg.erase("modo_janela");
      salvar_config(cfg);
    } else {
      alterar_config("modo_janela", caso.valor);
    }
    iniciar_app_com_splash(falsos.servicos());
    mostrar(app->tk());
    EXPECT_EQ(app->modo_atual(), caso.modo) << caso.valor;
    const bool cheia = caso.modo == "tela_cheia";
    EXPECT_EQ(app->sem_moldura(), cheia) << caso.valor;
    EXPECT_EQ(app->sempre_no_topo(), cheia) << caso.valor;
    if (cheia) {
      EXPECT_EQ(app->geometria(), "1920x1080+0+0");
    }
  }
}

TEST_F(Partida, ModeSwitchesStoreTheModeAndKeepItWhenStoringFails) {
  iniciar_app();
  app->ativar_modo_maximizado();
  EXPECT_EQ(app->modo_atual(), "maximizado");
  EXPECT_FALSE(app->sem_moldura());
  EXPECT_EQ(ler_config()["modo_janela"], "maximizado");
  app->ativar_modo_fullscreen();
  EXPECT_EQ(app->modo_atual(), "tela_cheia");
  EXPECT_TRUE(app->sem_moldura());
  EXPECT_EQ(ler_config()["modo_janela"], "tela_cheia");

  // A folder where the settings file should be: the write fails.
  std::filesystem::remove(caminho_config());
  std::filesystem::create_directory(caminho_config());
  EXPECT_ANY_THROW(app->ativar_modo_maximizado());
  EXPECT_EQ(app->modo_atual(), "tela_cheia");
  EXPECT_TRUE(app->sem_moldura());
}

TEST_F(Partida, SplashLeavesAfterFourSecondsAndGivesTheRootWindowBack) {
  // Its four seconds start while the window is built, so never before this moment.
  const auto antes = std::chrono::steady_clock::now();
  iniciar_app_com_splash(falsos.servicos());
  const tk::Widget topo = app->splash_top()->tk();
  mostrar(topo);
  capturar_tela(topo, "splash");
  ASSERT_TRUE(rodar_ate([&] { return app->splash_top() == nullptr; }, 15s));
  // A busy machine can only make it later, so an early close is a real fault.
  EXPECT_GE(std::chrono::steady_clock::now() - antes, 4000ms);
  EXPECT_EQ(app->tela_atual(), "perfil");
  EXPECT_TRUE(rodar_ate([&] { return tk::chamar("focus").texto() == "."; }, 1s));
}

TEST_F(Partida, EnterLeavesOnceAndALateUpdateNoticeIsDropped) {
  iniciar_app_com_splash(falsos.servicos());
  telas::TelaSplash* splash = app->splash();
  ASSERT_NE(splash, nullptr);
  mostrar(app->splash_top()->tk());
  ASSERT_EQ(app->splash(), splash) << "the splash left by itself before the click";
  clicar(splash->botao_entrar().desenho());
  EXPECT_TRUE(rodar_ate([&] { return app->splash_top() == nullptr; }));
  responder_versao(Json{{"versao_atual", "9.9.9"}});
  rodar_por(100ms);  // the posted notice finds no splash: sanitizers watch
  for (const Json& evento : falsos.eventos) {
    EXPECT_EQ(evento["evento"], "app_aberto");  // leaving the splash ends nothing
  }
}

TEST_F(Partida, UpdateNoticeShowsTheNewerVersionOnly) {
  iniciar_app_com_splash(falsos.servicos());
  telas::TelaSplash* splash = app->splash();
  ASSERT_NE(splash, nullptr);
  responder_versao(std::nullopt);
  rodar_por(50ms);
  EXPECT_EQ(splash->aviso_update().texto(), "");
  responder_versao(Json{{"versao_atual", "2.0.0"}, {"url_download", "x"}});
  EXPECT_TRUE(rodar_ate([&] { return !splash->aviso_update().texto().empty(); }));
  EXPECT_EQ(splash->aviso_update().texto(), "Nova versão disponível: 2.0.0");
}

TEST_F(Partida, FailurePanelWaitsForTheUserAndItsButtonsCloseTheSplash) {
  iniciar_app();
  for (bool janela : {true, false}) {
    app->mostrar_splash(true);
    telas::TelaSplash* splash = app->splash();
    ASSERT_NE(splash, nullptr);
    mostrar(app->splash_top()->tk());
    EXPECT_TRUE(rodar_ate([&] { return splash->painel_erro().gerenciado(); }, 1s));
    EXPECT_FALSE(splash->painel_acao().gerenciado());
    if (janela) {
      rodar_por(4200ms);  // no auto-advance
      ASSERT_EQ(app->splash(), splash);
      capturar_tela(app->splash_top()->tk(), "splash_falha_tela_cheia");
    }
    kit::Botao& botao =
        janela ? splash->botao_continuar_janela() : splash->botao_tentar_novamente();
    mostrar(botao.desenho());
    clicar(botao.desenho());
    EXPECT_TRUE(rodar_ate([&] { return app->splash() == nullptr; }));
    EXPECT_EQ(app->modo_atual(), "maximizado");  // the second try keeps the mode
  }
  EXPECT_EQ(ler_config()["modo_janela"], "maximizado");
}

TEST_F(Partida, ClosingTheSplashWindowEndsTheProgramWithoutAQuestion) {
  iniciar_app_com_splash(falsos.servicos());
  const tk::Widget top = app->splash_top()->tk();
  tk::chamar(tk::chamar("wm", "protocol", top, "WM_DELETE_WINDOW"));
  EXPECT_FALSE(app->existe());
  EXPECT_EQ(ler_config()["sessoes_total"], 1);  // closed before the window stood: still counted
  ASSERT_EQ(falsos.eventos.size(), 2u);
  EXPECT_EQ(falsos.eventos[0]["evento"], "app_aberto");
  EXPECT_EQ(falsos.eventos[1]["evento"], "app_fechado");
  EXPECT_TRUE(falsos.eventos[1]["dados"]["duracao_segundos"].is_number_integer());
  app->destroy();  // a second closing records nothing more
  EXPECT_EQ(falsos.eventos.size(), 2u);
}

TEST_F(Partida, TheIconIsSetWhenItsDecodingArrivesAndNotOnAWindowGoneBefore) {
  const imagem::ImagemRgb icone = imagem::ImagemRgb::preenchida({16, 16}, {27, 54, 93});
  iniciar_app_com_splash(falsos.servicos());
  ASSERT_TRUE(falsos.entregar_icone);
  const tk::Widget splash = app->splash_top()->tk();
  mostrar(splash);
  EXPECT_FALSE(tem_icone(app->tk()));
  std::thread([&] { falsos.entregar_icone(icone); }).join();
  EXPECT_FALSE(tem_icone(app->tk()));  // not set on the worker
  ASSERT_TRUE(rodar_ate([&] { return tem_icone(app->tk()); }));
  EXPECT_TRUE(tem_icone(splash));  // a dialog open before it came
  auto& depois = kit::criar<kit::JanelaDialogo>(*app);
  mostrar(depois.tk());
  EXPECT_TRUE(rodar_ate([&] { return tem_icone(depois.tk()); }));

  reiniciar();
  iniciar_app_com_splash(falsos.servicos());
  app.reset();
  const std::string fotos = tk::chamar("image", "names").texto();
  std::thread([&] { falsos.entregar_icone(icone); }).join();
  rodar_por(100ms);
  EXPECT_EQ(tk::chamar("image", "names").texto(), fotos);
}

// The icon is no part of the first screen: decoded before the window stands,
// it waits for it.
TEST_F(Partida, AnIconDecodedEarlyIsSetOnlyOnceTheWindowStands) {
  reiniciar();
  iniciar_app_com_splash(falsos.servicos());
  const auto fotos = [] { return tk::chamar("image", "names").itens().size(); };
  const size_t antes = fotos();
  std::thread([&] { falsos.entregar_icone(imagem::ImagemRgb::preenchida({16, 16}, {1, 2, 3})); })
      .join();
  std::optional<size_t> no_mapa;
  app->bind("<Map>", [&](const tk::Evento& evento) {
    if (evento.widget == "." && !no_mapa) no_mapa = fotos();
  });
  mostrar(app->tk());
  ASSERT_TRUE(rodar_ate([&] { return tem_icone(app->tk()); }));
  EXPECT_EQ(no_mapa, antes);
}

// Decoded: a picture at the top of the splash; unreadable: the title in its
// place; either way from another thread, on the interface thread, and
// nothing at all on a splash gone before it came.
TEST_F(Partida, TheSplashTakesItsBannerWhenTheDecodingArrives) {
  const auto fotos = [] { return tk::chamar("image", "names").itens().size(); };
  for (const bool legivel : {true, false}) {
    SCOPED_TRACE(legivel ? "decoded" : "unreadable");
    reiniciar();
    iniciar_app_com_splash(falsos.servicos());
    ASSERT_TRUE(falsos.entregar_banner);
    telas::TelaSplash* splash = app->splash();
    ASSERT_NE(splash, nullptr);
    const size_t antes = fotos();
    const size_t filhos = tk::chamar("winfo", "children", splash->tk()).itens().size();
    std::optional<imagem::ImagemRgb> banner;
    if (legivel) banner = imagem::ImagemRgb::preenchida({90, 30}, {27, 54, 93});
    std::thread([&] { falsos.entregar_banner(banner); }).join();
    EXPECT_EQ(fotos(), antes);  // nothing made on the worker
    tk::update();
    EXPECT_EQ(fotos(), legivel ? antes + 1 : antes);
    EXPECT_EQ(tk::chamar("winfo", "children", splash->tk()).itens().size(), filhos);
    if (!legivel) {
      // The title sits where the banner would have: above the gold line.
      const std::vector<tk::Obj> empacotados = tk::chamar("pack", "slaves", splash->tk()).itens();
      const tk::Obj topo = empacotados.front();
      EXPECT_FALSE(tk::chamar("winfo", "children", topo).itens().empty());
    }
  }

  reiniciar();
  iniciar_app_com_splash(falsos.servicos());
  app->splash_top()->destroy();
  const size_t antes = fotos();
  std::thread([&] { falsos.entregar_banner(imagem::ImagemRgb::preenchida({90, 30}, {1, 2, 3})); })
      .join();
  rodar_por(100ms);
  EXPECT_EQ(fotos(), antes);
}

// The program's own banner service hands the banner at the splash's width
// for this screen, scaled on its worker when the file has another width, with
// its proportions kept.
TEST_F(Partida, TheBannerComesAtTheSplashsWidth) {
  const tk::Widget raiz(".");
  const int largura =
      telas::geometria_splash(tk::winfo_screenwidth(raiz), tk::winfo_screenheight(raiz)).largura;
  ASSERT_EQ(largura % 4, 0);
  for (const imagem::Tamanho arquivo :
       {imagem::Tamanho{largura, largura / 4}, imagem::Tamanho{400, 100}}) {
    SCOPED_TRACE(arquivo.largura);
    const std::filesystem::path caminho = PASTA_BASE() / "marca-horizontal.jpg";
    std::filesystem::remove(caminho);
    imagem::gravar_jpeg(imagem::ImagemRgb::preenchida(arquivo, {27, 54, 93}), caminho, 90);
    std::promise<std::optional<imagem::ImagemRgb>> entregue;
    servicos_padrao().abrir_banner(
        [&](std::optional<imagem::ImagemRgb> banner) { entregue.set_value(std::move(banner)); });
    const std::optional<imagem::ImagemRgb> banner = entregue.get_future().get();
    ASSERT_TRUE(banner);
    EXPECT_EQ(banner->tamanho(), (imagem::Tamanho{largura, largura / 4}));
    EXPECT_EQ(telas::tamanho_banner(banner->tamanho(), largura), banner->tamanho());
  }
}

TEST_F(Partida, AnIconFileThatCannotBeReadLeavesStartUpGoing) {
  // Unreadable first: Tk keeps a default icon for the display, across interpreters.
  for (bool legivel : {false, true}) {
    const std::filesystem::path icone = PASTA_BASE() / "icone.png";
    if (legivel) {
      const std::string foto =
          tk::chamar("image", "create", "photo", "-width", 16, "-height", 16).texto();
      tk::chamar(foto, "put", "#1B365D", "-to", 0, 0, 16, 16);
      tk::chamar(foto, "write", icone.string(), "-format", "png");
      tk::chamar("image", "delete", foto);
    } else {
      std::ofstream(icone) << "not a picture";
    }
    reiniciar();
    iniciar_app();
    // One dialog closed before its icon timer, one that outlives it.
    kit::criar<kit::JanelaDialogo>(*app).destroy();
    auto& outro = kit::criar<kit::JanelaDialogo>(*app);
    mostrar(outro.tk());
    EXPECT_EQ(rodar_ate([&] { return tem_icone(outro.tk()); }, legivel ? 5s : 300ms), legivel);
    EXPECT_TRUE(outro.existe());
    EXPECT_EQ(app->tela_atual(), "perfil");
  }
}

TEST_F(Partida, SplashGeometryFollowsTheScreen) {
  EXPECT_EQ(telas::geometria_splash(1920, 1080), (telas::GeometriaJanela{1344, 756, 288, 162}));
  EXPECT_EQ(telas::geometria_splash(1280, 720), (telas::GeometriaJanela{896, 503, 192, 108}));
  EXPECT_EQ(telas::geometria_splash(1366, 768), (telas::GeometriaJanela{956, 537, 205, 115}));
}

}  // namespace
}  // namespace vorelian::teste
