// A finished session's history record, as the session engine keeps it,
// turned into the record the history client sends: the engine does not link
// the client, so the session screen converts it where it hands it over.
#pragma once

#include "dados/historico.h"
#include "sessao/encerramento.h"

namespace vorelian::telas {

dados::RegistroHistorico registro_para_envio(const sessao::RegistroHistorico& r);

}  // namespace vorelian::telas
