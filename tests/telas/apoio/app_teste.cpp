#include "telas/apoio/app_teste.h"

#include "base.h"
#include "config_backend.h"
#include "configuracao.h"

namespace vorelian::teste {

namespace fs = std::filesystem;

TesteComApp::TesteComApp() : pasta_base_anterior_(PASTA_BASE()) {
  definir_pasta_base(pastas.instalacao());
  recarregar_configuracao_instalacao();
  fs::copy(fs::path(VORELIAN_FONTES) / "recursos" / "dados" / "idiomas", PASTA_DADOS() / "idiomas",
           fs::copy_options::recursive);
  alterar_config("pasta_csv", (pastas.home() / "resultados").string());
}

TesteComApp::~TesteComApp() {
  app.reset();
  definir_pasta_base(pasta_base_anterior_);
  recarregar_configuracao_instalacao();
}

VorelianApp& TesteComApp::iniciar_app() {
  app = std::make_unique<VorelianApp>();
  mostrar(app->tk());
  return *app;
}

}  // namespace vorelian::teste
