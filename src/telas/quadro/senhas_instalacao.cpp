// The installation's password settings, gathered from the shell's folders and
// installation settings.
#include "telas/quadro/senhas_instalacao.h"

#include "fundacao/base.h"
#include "fundacao/config_backend.h"
#include "sync/cripto.h"

namespace vorelian {

dados::ConfigSenhas config_senhas() {
  dados::ConfigSenhas config;
  config.pasta_dados = PASTA_DADOS();
  config.backend = config_backend();
  config.senhas_padrao.fill(configuracao_instalacao("senha_padrao_perfis"));
  config.atualizar_chave = sync::atualizar_k1_supabase;
  return config;
}

}  // namespace vorelian
