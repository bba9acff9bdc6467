// The staff login against a slow backend: the password check waits for the
// backend on a worker, so the window keeps running meanwhile, and a second
// press while it runs starts no second check; an institution that does not
// answer is announced, and this machine's own data decides at the check's
// time-out.
#include <gtest/gtest.h>

#include "comum/arquivo.h"
#include "comum/json.h"
#include "fundacao/base.h"
#include "fundacao/config_backend.h"
#include "suporte/servidor_teste.h"
#include "telas/apoio/app_teste.h"
#include "telas/participante/tela_login.h"
#include "telas/quadro/i18n.h"

namespace vorelian::teste {
namespace {

using namespace std::chrono_literals;

constexpr const char* LINHAS = "/rest/v1/senhas_institucionais";

class LoginLento : public TesteComApp {
 protected:
  LoginLento() {
    comum::escrever_atomico(caminho_configuracao_instalacao(),
                            comum::json_indentado({{"supabase_url", backend.url()},
                                                   {"supabase_key", BackendTeste::CHAVE_ANONIMA},
                                                   {"senha_padrao_perfis", "2957"}}));
    recarregar_configuracao_instalacao();
    comum::escrever_atomico(PASTA_DADOS() / "instalacao.json",
                            comum::json_indentado({{"instituicao", "Escola"}}));
  }

  std::size_t consultas_de_senha() {
    std::size_t n = 0;
    for (const auto& r : backend.servidor().requisicoes()) n += r.caminho == LINHAS;
    return n;
  }

  // The technician's login screen of a started program.
  telas::TelaLogin& abrir_login() {
    iniciar_app();
    app->sessao().perfil = "tecnico";
    app->navegar("login");
    rodar_por(100ms);
    return dynamic_cast<telas::TelaLogin&>(*app->frame_atual());
  }

  BackendTeste backend;
};

TEST_F(LoginLento, TheWindowRunsWhileTheBackendIsSlowAndASecondPressWaits) {
  telas::TelaLogin& tela = abrir_login();
  backend.servidor().limpar_requisicoes();
  backend.servidor().injetar_falha("GET", LINHAS, {.atraso = 1500ms});

  tela.entry_senha().inserir(0, "2957");
  const tk::Widget confirmar = tela.btn_confirmar().desenho();
  clicar(confirmar);
  EXPECT_TRUE(tela.verificando());
  // The loop turns while the backend takes its time.
  bool timer_rodou = false;
  app->after(100, [&] { timer_rodou = true; });
  EXPECT_TRUE(rodar_ate([&] { return timer_rodou; }, 1s));
  EXPECT_EQ(app->tela_atual(), "login");
  clicar(confirmar);  // Confirm is disabled meanwhile
  tk::chamar("event", "generate", tela.entry_senha().entrada(), "<KeyPress>", "-keysym",
             "Return");

  ASSERT_TRUE(rodar_ate([&] { return app->tela_atual() == "tecnico"; }, 10s));
  EXPECT_EQ(consultas_de_senha(), 1u);
}

TEST_F(LoginLento, AnInstitutionThatDoesNotAnswerIsAnnouncedAndTheLocalCheckDecides) {
  telas::TelaLogin& tela = abrir_login();
  // Far longer than the check's time-out of 5 s.
  backend.servidor().injetar_falha("GET", LINHAS, {.atraso = 120s});

  // A wrong password: said to be checked with the institution, then refused here.
  tela.entry_senha().inserir(0, "errada");
  clicar(tela.btn_confirmar().desenho());
  ASSERT_TRUE(rodar_ate([&] { return tela.lbl_verificando().gerenciado(); }, 2s));
  EXPECT_EQ(tela.lbl_verificando().texto(), telas::t("login.verificando"));
  ASSERT_TRUE(rodar_ate([&] { return !tela.verificando(); }, 30s));
  EXPECT_FALSE(tela.lbl_verificando().gerenciado());
  EXPECT_TRUE(tela.lbl_erro().gerenciado());
  EXPECT_EQ(app->tela_atual(), "login");

  // The right one is let in from this machine's data, long before the institution answers.
  tela.entry_senha().inserir(0, "2957");
  clicar(tela.btn_confirmar().desenho());
  ASSERT_TRUE(rodar_ate([&] { return app->tela_atual() == "tecnico"; }, 30s));
}

}  // namespace
}  // namespace vorelian::teste
