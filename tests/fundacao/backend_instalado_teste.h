// Fixture for tests of code that reaches the backend through the
// installation settings: the private installation folder of
// TesteComInstalacao, a fresh stand-in backend, and installation settings
// pointing at it with the anonymous key.
#pragma once

#include <string>

#include "comum/arquivo.h"
#include "comum/json.h"
#include "fundacao/config_backend.h"
#include "fundacao/instalacao_teste.h"
#include "suporte/servidor_teste.h"

namespace vorelian::teste {

// Writes the running installation's backend settings (with the key that
// signs releases when one is given) and has them read afresh.
inline void instalar_backend(const std::string& url, const std::string& chave,
                             const std::string& chave_atualizacao = {}) {
  nlohmann::ordered_json ajustes = {{"supabase_url", url}, {"supabase_key", chave}};
  if (!chave_atualizacao.empty()) ajustes["chave_publica_atualizacao"] = chave_atualizacao;
  comum::escrever_atomico(caminho_configuracao_instalacao(), comum::json_indentado(ajustes));
  recarregar_configuracao_instalacao();
}

class TesteComBackendInstalado : public TesteComInstalacao {
 protected:
  TesteComBackendInstalado() { instalar_backend(backend.url(), BackendTeste::CHAVE_ANONIMA); }

  void instalar_backend(const std::string& url, const std::string& chave) {
    teste::instalar_backend(url, chave);
  }

  BackendTeste backend;
};

}  // namespace vorelian::teste
