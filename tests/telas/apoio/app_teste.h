// Fixture for tests of whole screens: a fresh interpreter, a temporary
// installation holding the shipped translation files, a results folder
// already chosen (so the first-run question stays away) and the root window
// built by the program's own start-up.
#pragma once

#include <memory>

#include "plataforma/tk/apoio/tk_teste.h"
#include "vorelian_app.h"

namespace vorelian::teste {

class TesteComApp : public TesteComTk {
 protected:
  TesteComApp();
  ~TesteComApp() override;

  // Builds the root window; the settings file may be written before.
  VorelianApp& iniciar_app();

  std::unique_ptr<VorelianApp> app;

 private:
  std::filesystem::path pasta_base_anterior_;
};

}  // namespace vorelian::teste
