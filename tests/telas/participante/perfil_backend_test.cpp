// The profile screen's update badge against the stand-in backend: a newer
// version found earlier shows at once, one found while the screen is up
// reaches the badge through the interface thread without moving the
// technician's button beside it, and one found after the screen has gone
// touches nothing.
#include <gtest/gtest.h>

#include <future>
#include <memory>

#include "atualizacao/verificar.h"
#include "comum/arquivo.h"
#include "comum/json.h"
#include "fundacao/config_backend.h"
#include "suporte/servidor_teste.h"
#include "telas/apoio/app_teste.h"
#include "telas/participante/tela_perfil.h"

namespace vorelian::teste {
namespace {

using Json = nlohmann::ordered_json;

constexpr const char* ROTA = "/rest/v1/config_sistema";
constexpr const char* TEXTO = "⬆ v99.1  atualização disponível";

class BadgePerfil : public TesteComApp {
 protected:
  BadgePerfil() {
    comum::escrever_atomico(caminho_configuracao_instalacao(),
                            comum::json_indentado({{"supabase_url", backend.url()},
                                                   {"supabase_key", BackendTeste::CHAVE_ANONIMA}}));
    recarregar_configuracao_instalacao();
  }

  // Runs one check to its end, so that what it found is remembered.
  static void verificar_agora() {
    auto prometida = std::make_shared<std::promise<void>>();
    auto fim = prometida->get_future();
    atualizacao::verificar_async(
        [prometida](const atualizacao::Oferta&) { prometida->set_value(); });
    fim.get();
  }

  void oferecer() {
    backend.inserir("config_sistema", {{"id", 1}, {"versao_atual", "99.1"}, {"url_download", "x"}});
  }

  telas::TelaPerfil& perfil() { return dynamic_cast<telas::TelaPerfil&>(*app->frame_atual()); }

  BackendTeste backend;
};

TEST_F(BadgePerfil, RememberedOfferShowsAtOnceWithoutANewRequest) {
  oferecer();
  verificar_agora();
  iniciar_app();
  backend.servidor().limpar_requisicoes();
  app->navegar("perfil");
  EXPECT_EQ(perfil().lbl_upd().texto(), TEXTO);
  EXPECT_EQ(telas::texto_atualizacao({{"url_download", "x"}}), "⬆ v  atualização disponível");
  rodar_por(300ms);
  // Start-up sends usage events and presence on its own; only a version check counts here.
  for (const auto& requisicao : backend.servidor().requisicoes())
    EXPECT_NE(requisicao.caminho, ROTA);
}

TEST_F(BadgePerfil, LateAnswerFillsTheBadgeOnlyWhileTheScreenLives) {
  verificar_agora();  // no row: nothing remembered
  iniciar_app();
  oferecer();
  backend.servidor().injetar_falha("GET", ROTA, {.atraso = 300ms});
  app->navegar("perfil");
  EXPECT_EQ(perfil().lbl_upd().texto(), "");
  // The technician's button stays where a returning user is about to click.
  const auto x_tecnico = [&] {
    tk::chamar("update", "idletasks");
    return tk::chamar("winfo", "rootx", perfil().botao_perfil("tecnico").caminho()).inteiro();
  };
  const int64_t antes = x_tecnico();
  EXPECT_TRUE(rodar_ate([&] { return perfil().lbl_upd().texto() == TEXTO; }));
  EXPECT_EQ(x_tecnico(), antes);

  // Forget the offer, then leave the screen while a slow check runs.
  backend.servidor().limpar_falhas();
  http::chamar_backend(backend.config_servico(),
                       {.metodo = "DELETE", .caminho = "config_sistema?id=eq.1"});
  verificar_agora();
  oferecer();
  backend.servidor().injetar_falha("GET", ROTA, {.atraso = 300ms});
  backend.servidor().limpar_requisicoes();
  app->navegar("perfil");
  app->navegar("login");
  rodar_por(800ms);
  EXPECT_EQ(backend.servidor().requisicoes().size(), 1u);
  EXPECT_EQ(app->tela_atual(), "login");
}

}  // namespace
}  // namespace vorelian::teste
