// The program's screens, registered by name into the frame's table
// (telas/quadro/tabela_telas.h), which knows none of them.
#pragma once

namespace vorelian {

// Registers the eleven screens; a second call changes nothing.
void registrar_telas();

}  // namespace vorelian
