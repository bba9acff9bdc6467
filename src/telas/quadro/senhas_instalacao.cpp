// The installation's password settings, gathered from its folders and
// installation settings, with the key update the program wired in.
#include "telas/quadro/senhas_instalacao.h"

#include <utility>

#include "fundacao/base.h"
#include "fundacao/config_backend.h"

namespace vorelian {
namespace {

dados::AtualizacaoChave& atualizacao_chave() {
  static dados::AtualizacaoChave atualizar;
  return atualizar;
}

}  // namespace

void definir_atualizacao_chave(dados::AtualizacaoChave atualizar) {
  atualizacao_chave() = std::move(atualizar);
}

dados::ConfigSenhas config_senhas() {
  dados::ConfigSenhas config;
  config.pasta_dados = PASTA_DADOS();
  config.backend = config_backend();
  config.senhas_padrao.fill(configuracao_instalacao("senha_padrao_perfis"));
  config.atualizar_chave = atualizacao_chave();
  return config;
}

}  // namespace vorelian
