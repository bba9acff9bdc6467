// Fixture for tests of whole screens: a fresh interpreter, a temporary
// installation holding the shipped translation files, a results folder
// already chosen and the usage-data question already asked (so neither
// first-run question comes up) and the root window built by the program's
// own start-up, with the splash closed.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "atualizacao/verificar.h"
#include "plataforma/tk/apoio/tk_teste.h"
#include "shell/vorelian_app.h"

namespace vorelian::teste {

// Start-up services that note each call, in order, and do nothing else. The
// identity is handed over at once unless `instalacao_depois` is set: its
// callback then waits for the test, as do the icon's and the version
// check's; there is no banner. Must outlive the root window built with it.
struct ServicosFalsos {
  std::vector<std::string>
      chamadas;  // "importar_exemplos", "registrar:app_aberto", "presenca:<grupo>"...
  std::vector<nlohmann::ordered_json> eventos;  // {"evento", "dados"} of every registrar call
  nlohmann::ordered_json instalacao = {
      {"instituicao", "Lab"}, {"fingerprint", "f00d"}, {"numero_maquina", 1}};
  bool instalacao_depois = false;
  std::function<void(nlohmann::ordered_json)> entregar_instalacao;
  std::function<void(imagem::ImagemRgb)> entregar_icone;
  std::function<void(std::optional<imagem::ImagemRgb>)> entregar_banner;
  atualizacao::RetornoVerificacao retorno_versao;

  ServicosPartida servicos();
};

class TesteComApp : public TesteComTk {
 protected:
  TesteComApp();
  ~TesteComApp() override;

  // Builds the root window and closes the splash, so the profile screen is
  // usable; the settings file may be written before.
  VorelianApp& iniciar_app();
  // Builds the root window with `servicos` and leaves the splash open.
  VorelianApp& iniciar_app_com_splash(ServicosPartida servicos = servicos_padrao());

  std::unique_ptr<VorelianApp> app;

 private:
  std::filesystem::path pasta_base_anterior_;
};

}  // namespace vorelian::teste
