// The staff passwords of this installation: its data folder, its backend and
// its default profile password, the installation setting
// "senha_padrao_perfis" (one password for the three profiles). Without that
// setting no profile has a default password, so an installation that stores
// no password anywhere accepts none.
#pragma once

#include "dados/senhas.h"

namespace vorelian {

// Read at each call, so a test that points PASTA_BASE elsewhere sees it.
dados::ConfigSenhas config_senhas();

}  // namespace vorelian
