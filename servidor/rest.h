// The REST routes of the tables: read with filters, order and limit; insert
// (or upsert) one object or an array; update and delete by filters. The
// caller holds the database lock for the whole call.
#pragma once

#include <string>

#include "servidor/banco.h"
#include "servidor/consulta.h"
#include "servidor/esquema.h"
#include "servidor/resposta.h"

namespace vorelian::servidor {

// Every function throws ErroApi for a request it refuses: 401 when the role
// may not do it, 400 for an unknown column or an unreadable value, 409 for a
// duplicate key (an array with one duplicate inserts nothing).
Saida ler_linhas(Banco& banco, const Tabela& tabela, const Consulta& consulta, Papel papel);
Saida inserir_linhas(Banco& banco, const Tabela& tabela, const Consulta& consulta,
                     const Preferencias& preferencias, const std::string& corpo, Papel papel);
// PATCH and DELETE refuse a request without any filter.
Saida alterar_linhas(Banco& banco, const Tabela& tabela, const Consulta& consulta,
                     const Preferencias& preferencias, const std::string& corpo, Papel papel);
Saida apagar_linhas(Banco& banco, const Tabela& tabela, const Consulta& consulta,
                    const Preferencias& preferencias, Papel papel);

// Reads a JSON request body; throws ErroApi 400 when it is not JSON or nests
// deeper than the shared limit.
Json ler_corpo_json(const std::string& corpo);

}  // namespace vorelian::servidor
