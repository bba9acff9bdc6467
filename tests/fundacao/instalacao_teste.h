// Fixture for tests of the shell: the private folders of TesteComPastas, with
// the installation folder pointed at the temporary one and the installation
// settings read afresh from there. Restores both afterwards.
#pragma once

#include "fundacao/base.h"
#include "fundacao/config_backend.h"
#include "suporte/pastas_teste.h"

namespace vorelian::teste {

class TesteComInstalacao : public TesteComPastas {
 protected:
  TesteComInstalacao() : anterior_(PASTA_BASE()) {
    definir_pasta_base(pastas.instalacao());
    recarregar_configuracao_instalacao();
  }
  ~TesteComInstalacao() override {
    definir_pasta_base(anterior_);
    recarregar_configuracao_instalacao();
  }

 private:
  std::filesystem::path anterior_;
};

}  // namespace vorelian::teste
