// The whole-screen test fixture and its watched start-up services; see app_teste.h.
#include "telas/apoio/app_teste.h"

#include "fundacao/base.h"
#include "fundacao/config_backend.h"
#include "fundacao/configuracao.h"

namespace vorelian::teste {

namespace fs = std::filesystem;

// The lambdas hold `this`, not a copy: a ServicosFalsos moved or copied after this call still has
// its old object written to by the services already handed out.
ServicosPartida ServicosFalsos::servicos() {
  return ServicosPartida{
      .abrir_banner =
          [this](std::function<void(std::optional<imagem::ImagemRgb>)> entregar) {
            // Kept without a note in `chamadas`, as is the icon's below, so an expected list of
            // calls has no entry for either.
            entregar_banner = std::move(entregar);
          },
      .abrir_icone =
          [this](std::function<void(imagem::ImagemRgb)> entregar) {
            entregar_icone = std::move(entregar);
          },
      .importar_exemplos = [this] { chamadas.push_back("importar_exemplos"); },
      .carregar_instalacao =
          [this](std::function<void(nlohmann::ordered_json)> entregar) {
            chamadas.push_back("carregar_instalacao");
            // With the flag unset the identity arrives inside the call itself, before the caller's
            // next line runs.
            if (instalacao_depois) {
              entregar_instalacao = std::move(entregar);
            } else {
              entregar(instalacao);
            }
          },
      .registrar =
          [this](std::string_view evento, nlohmann::ordered_json dados) {
            chamadas.push_back("registrar:" + std::string(evento));
            eventos.push_back({{"evento", evento}, {"dados", std::move(dados)}});
          },
      .tentar_envio = [this] { chamadas.push_back("tentar_envio"); },
      .relatar_presenca = [this](std::string grupo) { chamadas.push_back("presenca:" + grupo); },
      .verificar_versao =
          [this](atualizacao::RetornoVerificacao retorno) {
            chamadas.push_back("verificar_versao");
            retorno_versao = std::move(retorno);
          },
      .preparar_imagens = [this] { chamadas.push_back("preparar_imagens"); },
  };
}

// The old base folder has to be read here, before the body replaces it, or the destructor would
// have nothing to go back to.
TesteComApp::TesteComApp() : pasta_base_anterior_(PASTA_BASE()) {
  definir_pasta_base(pastas.instalacao());
  recarregar_configuracao_instalacao();
  fs::copy(fs::path(VORELIAN_FONTES) / "recursos" / "dados" / "idiomas", PASTA_DADOS() / "idiomas",
           fs::copy_options::recursive);
  alterar_config("pasta_csv", (pastas.home() / "resultados").string());
  alterar_config("analytics_consent_shown", true);
}

TesteComApp::~TesteComApp() {
  // The window goes first, while the base folder is still the temporary one. Left to the member's
  // own destruction, it would close after the folder had been put back.
  app.reset();
  definir_pasta_base(pasta_base_anterior_);
  recarregar_configuracao_instalacao();
}

VorelianApp& TesteComApp::iniciar_app() {
  // The window is shown only once the splash is closed.
  iniciar_app_com_splash();
  app->fechar_splash();
  mostrar(app->tk());
  return *app;
}

VorelianApp& TesteComApp::iniciar_app_com_splash(ServicosPartida servicos) {
  // A second call in one test builds the new window before the assignment destroys the old one.
  app = std::make_unique<VorelianApp>(std::move(servicos));
  return *app;
}

}  // namespace vorelian::teste
