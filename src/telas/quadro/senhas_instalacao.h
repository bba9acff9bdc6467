// The staff passwords of this installation: its data folder, its backend and
// its default profile password, the installation setting
// "senha_padrao_perfis" (one password for the three profiles). Without that
// setting no profile has a default password, so an installation that stores
// no password anywhere accepts none. What a password change runs next (the
// key backup's re-encryption) is the program's to wire in at start.
#pragma once

#include "dados/senhas.h"

namespace vorelian {

// Read at each call, so a test that points PASTA_BASE elsewhere sees it.
dados::ConfigSenhas config_senhas();

// Sets what config_senhas() gives as `atualizar_chave`; called once at start,
// before any screen. Until then it is empty: a change updates no key.
void definir_atualizacao_chave(dados::AtualizacaoChave atualizar);

}  // namespace vorelian
