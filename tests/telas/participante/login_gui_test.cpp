// The staff login on the real root window: a wrong password is refused on the
// screen, the right one opens the profile's screen, and the default password
// brings up the notice that asks for it to be changed.
#include <gtest/gtest.h>

#include "comum/arquivo.h"
#include "dados/senhas.h"
#include "fundacao/config_backend.h"
#include "telas/apoio/app_teste.h"
#include "telas/participante/tela_login.h"
#include "telas/quadro/i18n.h"
#include "telas/quadro/senhas_instalacao.h"

namespace vorelian::teste {
namespace {

class Login : public TesteComApp {
 protected:
  // The configuration is written and reloaded before config_senhas() is read, so the store works
  // with the default password set here. Professor then gets a password of its own, with a blank at
  // either end, while tecnico is left on the default 2957; the tests below rely on that
  // difference.
  Login() {
    comum::escrever_atomico(caminho_configuracao_instalacao(),
                            R"({"senha_padrao_perfis": "2957"})");
    recarregar_configuracao_instalacao();
    dados::Senhas(config_senhas()).salvar_senha("professor", " segredo ");
  }

  // The profile must be in the session before the navigation, because the login screen takes its
  // help text and its destination from it. The returned reference holds only while the login
  // screen is the current one.
  telas::TelaLogin& abrir(const char* perfil) {
    app->sessao().perfil = perfil;
    app->navegar("login");
    rodar_por(100ms);
    auto* tela = dynamic_cast<telas::TelaLogin*>(app->frame_atual());
    EXPECT_NE(tela, nullptr);
    return *tela;
  }

  // Types `senha`, presses Confirm and waits for the check's answer.
  void confirmar(const telas::TelaLogin& tela, const std::string& senha) {
    tela.entry_senha().inserir(0, senha);
    // A handle of its own, so that the click does not depend on a button that the press may take
    // away with its screen.
    const tk::Widget alvo = tela.btn_confirmar().desenho();
    clicar(alvo);
    esperar_resposta(tela);
  }
  // The screen is gone once the answer opened the next one.
  void esperar_resposta(const telas::TelaLogin& tela) {
    // The order of the two tests matters: once another screen is open, `tela` refers to a screen
    // that is gone, and the short circuit keeps verificando() from being called on it.
    EXPECT_TRUE(rodar_ate([&] { return app->tela_atual() != "login" || !tela.verificando(); }));
  }

  // The dialog windows open now.
  static std::vector<std::string> dialogos() {
    std::vector<std::string> saida;
    // Looks at the direct children of the root window only, and tells dialogs from screens by
    // their Tk class.
    for (const tk::Obj& filho : tk::chamar("winfo", "children", ".").itens()) {
      if (tk::chamar("winfo", "class", filho).texto() == "Toplevel") saida.push_back(filho.texto());
    }
    return saida;
  }
};

TEST_F(Login, WrongPasswordIsRefusedOnTheScreen) {
  iniciar_app();
  auto& tela = abrir("professor");
  EXPECT_FALSE(tela.lbl_erro().gerenciado());
  // Blanks are part of a password: "segredo" must not match the stored " segredo ".
  confirmar(tela, "segredo");  // without the spaces it was stored with
  EXPECT_EQ(app->tela_atual(), "login");
  EXPECT_EQ(tela.entry_senha().obter(), "");
  EXPECT_EQ(tela.entry_frame().cor_borda(), "#E53935");
  EXPECT_TRUE(tela.lbl_erro().gerenciado());
  EXPECT_EQ(tela.lbl_erro().texto(), telas::t("login.erro"));
  rodar_por(50ms);
  capturar_tela(app->tk(), "tela_login_erro");

  // An empty entry fails too, through Return.
  const tk::Widget entrada = tela.entry_senha().entrada();
  // Tk sends key events to the window that has the focus, so the entry must hold it before Return
  // is generated.
  tk::chamar("focus", "-force", entrada);
  tk::chamar("event", "generate", entrada, "<KeyPress>", "-keysym", "Return");
  esperar_resposta(tela);
  EXPECT_EQ(app->tela_atual(), "login");
  // After 2.1 s the red border has gone back to grey, but the error text stays.
  rodar_por(2100ms);
  EXPECT_EQ(tela.entry_frame().cor_borda(), "gray35");
  EXPECT_TRUE(tela.lbl_erro().gerenciado());
}

TEST_F(Login, EyeAndHelpToggleWithoutTouchingTheTypedText) {
  iniciar_app();
  auto& tela = abrir("tecnico");
  tela.entry_senha().inserir(0, "abc");
  clicar(tela.btn_olho().desenho());
  EXPECT_TRUE(tela.mostrar_senha());
  // An empty -show makes a Tk entry display its plain text; the second press must bring the mask
  // character back.
  EXPECT_EQ(tk::Widget(tela.entry_senha().entrada()).cget("-show").texto(), "");
  clicar(tela.btn_olho().desenho());
  EXPECT_EQ(tk::Widget(tela.entry_senha().entrada()).cget("-show").texto(), "●");
  EXPECT_EQ(tela.entry_senha().obter(), "abc");
  EXPECT_EQ(tela.btn_olho().texto(), "👁");

  EXPECT_FALSE(tela.texto_ajuda().gerenciado());
  EXPECT_EQ(tela.texto_ajuda().texto(), telas::t("login.ajuda_tecnico"));
  clicar(tela.selo_ajuda().desenho());
  EXPECT_TRUE(tela.texto_ajuda().gerenciado());
  rodar_por(50ms);
  capturar_tela(app->tk(), "tela_login_tecnico_ajuda");
  clicar(tela.selo_ajuda().desenho());
  EXPECT_FALSE(tela.texto_ajuda().gerenciado());

  const tk::Widget cancelar = tela.btn_cancelar().desenho();
  clicar(cancelar);
  EXPECT_EQ(app->tela_atual(), "perfil");
}

TEST_F(Login, RightPasswordOpensTheProfilesScreenWithoutNotice) {
  iniciar_app();
  confirmar(abrir("professor"), " segredo ");
  EXPECT_EQ(app->tela_atual(), "experimentos");
  // The notice opens some time after the next screen does, so an immediate look would find no
  // dialog even if one were coming.
  rodar_por(600ms);
  EXPECT_TRUE(dialogos().empty());
}

TEST_F(Login, DefaultPasswordOpensTheNextScreenThenTheNotice) {
  iniciar_app();
  // The notice takes the main window out of the topmost state while it is open; the value from
  // before is kept to check that both ways of closing restore it.
  const bool no_topo = app->sempre_no_topo();
  confirmar(abrir("tecnico"), "2957");
  EXPECT_EQ(app->tela_atual(), "tecnico");
  ASSERT_TRUE(rodar_ate([] { return dialogos().size() == 1; }, 2s));
  EXPECT_FALSE(app->sempre_no_topo());
  rodar_por(200ms);
  capturar_tela(tk::Widget(dialogos().front()), "aviso_senha_padrao");

  // The close button does what OK does.
  tk::chamar_vetor({"eval", tk::chamar("wm", "protocol", dialogos().front(), "WM_DELETE_WINDOW")});
  rodar_por(50ms);
  EXPECT_TRUE(dialogos().empty());
  EXPECT_EQ(app->sempre_no_topo(), no_topo);

  // Opened directly this time, without a login, to close it through its OK button.
  auto aviso = telas::avisar_senha_padrao(*app);
  const tk::Widget ok = aviso.ok.desenho();
  rodar_por(200ms);
  clicar(ok);
  rodar_por(50ms);
  EXPECT_TRUE(dialogos().empty());
  EXPECT_EQ(app->sempre_no_topo(), no_topo);
}

}  // namespace
}  // namespace vorelian::teste
