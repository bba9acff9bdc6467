// The experiments screen's account dialogs on a fake context: which password
// dialog the password button leads to for each logged-in profile, the
// profile choice's showing and closing, and the usage-data question's
// answers; then, on the real screen, the question asked once.
#include <gtest/gtest.h>

#include <cstdio>
#include <optional>

#include "analytics/coletor.h"
#include "fundacao/configuracao.h"
#include "plataforma/tk/janela.h"
#include "telas/apoio/app_teste.h"
#include "telas/apoio/contexto_falso.h"
#include "telas/experimentos/conta_experimentos.h"
#include "telas/experimentos/partes_programa.h"
#include "telas/experimentos/tela_experimentos.h"
#include "telas/quadro/i18n.h"

namespace vorelian::teste {
namespace {

using telas::ContaExperimentos;
using telas::t;

bool visivel(const kit::JanelaDialogo& d) { return tk::winfo_viewable(d.tk()); }

void caixa_de_fechar(const kit::JanelaDialogo& d) {
  tk::chamar("eval", tk::chamar("wm", "protocol", d.tk(), "WM_DELETE_WINDOW"));
}

TEST(ContaMedidas, FollowTheScreen) {
  using telas::MedidasConsent;
  using telas::MedidasEscolhaPerfil;
  EXPECT_EQ(telas::medidas_consent(1920, 1080), (MedidasConsent{18, 16, 45, 180, 640, 540, 216}));
  EXPECT_EQ(telas::medidas_consent(1366, 768), (MedidasConsent{14, 13, 40, 180, 520, 400, 180}));
  EXPECT_EQ(telas::medidas_escolha_perfil(1920, 1080),
            (MedidasEscolhaPerfil{18, 16, 45, 216, 480, 270}));
  EXPECT_EQ(telas::medidas_escolha_perfil(1366, 768),
            (MedidasEscolhaPerfil{14, 13, 40, 200, 360, 220}));
}

class Conta : public TesteComApp {
 protected:
  Conta() { telas::carregar(); }  // the texts as shown, for the screenshot

  // The choice, opened by the password button and shown once its delay is over.
  ContaExperimentos::DialogoEscolhaPerfil escolha_mostrada() {
    conta.alterar_senha();
    const auto e = conta.dialogo_escolha();
    EXPECT_NE(e.janela, nullptr);
    if (!e.janela) return e;
    EXPECT_FALSE(contexto.no_topo);
    EXPECT_FALSE(visivel(*e.janela));
    EXPECT_TRUE(rodar_ate(
        [&] { return visivel(*e.janela) && tk::grab_current() == e.janela->tk().caminho(); }));
    return e;
  }

  ContextoFalso contexto{1920, 1080};
  ContaExperimentos conta{contexto, 1080};
};

TEST_F(Conta, PasswordButtonLeadsToTheDialogOfTheRightProfile) {
  // Which profiles the choice's buttons lead to ask for the current password.
  struct Caso {
    std::optional<std::string> logado;
    bool escolhe;
    std::optional<std::string> pede_atual;  // the one profile that asks
  };
  const Caso casos[] = {{"professor", true, "professor"},
                        {"tecnico", true, "tecnico"},
                        {std::nullopt, true, "professor"},
                        {"pesquisador", false, "pesquisador"},
                        {"aluno", false, "pesquisador"}};
  const char* perfis[] = {"professor", "pesquisador", "tecnico"};
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.logado.value_or("(none)"));
    contexto.estado.perfil = caso.logado;
    if (!caso.escolhe) {
      conta.alterar_senha();
      EXPECT_EQ(conta.dialogo_escolha().janela, nullptr);
      const telas::DialogoSenha* d = conta.dialogo_senha();
      ASSERT_NE(d, nullptr);
      EXPECT_NE(d->atual, nullptr);
      d->cancelar.invocar();
      EXPECT_TRUE(contexto.no_topo);
      continue;
    }
    for (int i = 0; i < 3; ++i) {
      SCOPED_TRACE(perfis[i]);
      const auto e = escolha_mostrada();
      ASSERT_NE(e.janela, nullptr);
      // 480 wide, centred; as tall as its content asks for, at least 270.
      int largura = 0, altura = 0, x = 0, y = 0;
      tk::update();
      ASSERT_EQ(std::sscanf(e.janela->geometria().c_str(), "%dx%d+%d+%d", &largura, &altura, &x, &y), 4);
      EXPECT_EQ(largura, 480);
      EXPECT_GE(altura, 270);
      EXPECT_EQ(x, 720);
      EXPECT_NEAR(y, (1080 - altura) / 2, 1);
      e.perfis[i]->invocar();
      EXPECT_EQ(conta.dialogo_escolha().janela, nullptr);
      const telas::DialogoSenha* d = conta.dialogo_senha();
      ASSERT_NE(d, nullptr);
      EXPECT_EQ(d->atual != nullptr, caso.pede_atual == perfis[i]);
      EXPECT_FALSE(contexto.no_topo);  // the password dialog took over
      caixa_de_fechar(d->janela);
      EXPECT_EQ(conta.dialogo_senha(), nullptr);
      EXPECT_TRUE(contexto.no_topo);
    }
  }
}

TEST_F(Conta, ChoiceCancelAndCloseBoxOpenNothingAndMakeTheRootTopmost) {
  for (bool pela_caixa : {false, true}) {
    const auto e = escolha_mostrada();
    ASSERT_NE(e.janela, nullptr);
    if (pela_caixa) {
      caixa_de_fechar(*e.janela);
    } else {
      e.cancelar->invocar();
    }
    EXPECT_EQ(conta.dialogo_escolha().janela, nullptr);
    EXPECT_EQ(conta.dialogo_senha(), nullptr);
    EXPECT_TRUE(contexto.no_topo);
  }
}

TEST_F(Conta, ConsentIsMarkedAtOnceAndStoresTheAnswerWhenItCloses) {
  struct Caso {
    const char* nome;
    bool antes;  // usage data before: the answer must change it
    bool depois;
  };
  const Caso casos[] = {{"decline", true, false}, {"accept", false, true}, {"close box", false, true}};
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.nome);
    alterar_config("analytics_consent_shown", false);
    analytics::coletor::definir_ativo(caso.antes);
    contexto.modo = "maximizado";  // in this mode the root is not topmost
    contexto.no_topo = false;
    conta.mostrar_consent();
    EXPECT_TRUE(analytics::coletor::consent_mostrado());
    const auto d = conta.dialogo_consent();
    ASSERT_NE(d.janela, nullptr);
    EXPECT_EQ(d.texto->obter(), t("analytics.texto_consent") + "\n");
    EXPECT_EQ(d.texto->estado(), kit::Estado::desabilitado);
    mostrar(d.janela->tk());
    EXPECT_EQ(d.janela->geometria(), "640x540+640+270");
    if (caso.nome == std::string("decline")) {
      capturar_tela(d.janela->tk(), "dialogo_consent");
      d.desativar->invocar();
    } else if (caso.nome == std::string("accept")) {
      d.aceitar->invocar();
    } else {
      caixa_de_fechar(*d.janela);
    }
    EXPECT_EQ(conta.dialogo_consent().janela, nullptr);
    EXPECT_TRUE(contexto.no_topo);
    EXPECT_EQ(ler_config()["analytics"], caso.depois);
  }
}

// A small screen gives the minimum sizes, and the whole question shows, no
// line cut at the box's foot, with both answers inside the dialog.
TEST_F(Conta, ConsentOnASmallScreenTakesTheMinimumSizesAndShowsItsWholeText) {
  for (const auto& [sw, geometria] : {std::pair{1366, "520x400+423+184"}, std::pair{1024, "520x400+252+184"}}) {
    SCOPED_TRACE(sw);
    ContextoFalso pequeno{sw, 768};
    ContaExperimentos outra{pequeno, 768};
    outra.mostrar_consent();
    const auto d = outra.dialogo_consent();
    ASSERT_NE(d.janela, nullptr);
    mostrar(d.janela->tk());
    tk::update();
    EXPECT_EQ(d.janela->geometria(), geometria);
    const tk::Widget& texto = d.texto->texto();
    EXPECT_LE(texto("count", "-update", "-ypixels", "1.0", "end").inteiro(),
              tk::chamar("winfo", "height", texto).inteiro());
    const int64_t altura = tk::chamar("winfo", "height", d.janela->tk()).inteiro();
    for (const kit::Widget* w : std::initializer_list<const kit::Widget*>{d.texto, d.aceitar, d.desativar})
      EXPECT_LE(tk::chamar("winfo", "y", w->tk()).inteiro() + tk::chamar("winfo", "height", w->tk()).inteiro(),
                altura)
          << w->caminho();
    if (sw == 1024) capturar_tela(d.janela->tk(), "dialogo_consent_1024x768");
    d.aceitar->invocar();
  }
}

// The real screen: the question comes 600 ms after it opens, only while it
// was never asked, and a screen that goes takes its open dialog along.
TEST_F(Conta, ExperimentsScreenAsksTheQuestionOnce) {
  alterar_config("analytics_consent_shown", false);
  iniciar_app();
  app->sessao().perfil = "professor";
  auto conta_da_tela = [&] {
    auto& tela = dynamic_cast<telas::TelaExperimentos&>(*app->frame_atual());
    return dynamic_cast<telas::PartesPrograma&>(tela.partes()).conta();
  };
  app->navegar("experimentos");
  EXPECT_EQ(conta_da_tela()->dialogo_consent().janela, nullptr);
  ASSERT_TRUE(rodar_ate([&] { return conta_da_tela()->dialogo_consent().janela != nullptr; }));
  const tk::Vida dialogo = conta_da_tela()->dialogo_consent().janela->vida();
  app->navegar("experimentos");  // built again: not asked again
  EXPECT_FALSE(dialogo.viva());
  rodar_por(1500ms);
  EXPECT_EQ(conta_da_tela()->dialogo_consent().janela, nullptr);
  EXPECT_FALSE(ler_config().contains("analytics"));  // unanswered: on by default
  EXPECT_TRUE(analytics::coletor::analytics_ativo());

  clicar(dynamic_cast<telas::TelaExperimentos&>(*app->frame_atual()).btn_senha().desenho());
  EXPECT_NE(conta_da_tela()->dialogo_escolha().janela, nullptr);
}

}  // namespace
}  // namespace vorelian::teste
