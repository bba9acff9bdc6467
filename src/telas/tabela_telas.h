// The table of screens that navigation accepts, by name.
#pragma once

#include <string_view>

#include "telas/tela.h"

namespace vorelian::telas {

// Whether `nome` names a screen of the table.
bool tela_existe(std::string_view nome);

// Builds the screen named `nome` in `app` (tree-owned) and returns it.
// Throws std::out_of_range for a name outside the table.
Tela& construir_tela(std::string_view nome, VorelianApp& app, const ArgumentosTela& argumentos);

}  // namespace vorelian::telas
