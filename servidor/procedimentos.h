// The backend's remote procedures (POST /rest/v1/rpc/<name>, arguments as one
// JSON object). The caller holds the database lock.
#pragma once

#include <string>
#include <string_view>

#include "servidor/banco.h"
#include "servidor/resposta.h"

namespace vorelian::servidor {

// Throws ErroApi: 404 for an unknown procedure, 400 for missing or unknown
// arguments and for a refused change, 409 for a rename onto a name in use,
// 412 for a rename from a name the institution left meanwhile.
Saida chamar_procedimento(Banco& banco, std::string_view nome, const std::string& corpo);

}  // namespace vorelian::servidor
