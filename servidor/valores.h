// How a JSON value enters a column and comes back out, by the column's type,
// and how a filter value compares with it.
#pragma once

#include <string>

#include "servidor/banco.h"
#include "servidor/esquema.h"
#include "servidor/resposta.h"

namespace vorelian::servidor {

// Binds `valor` for column `coluna`; throws ErroApi 400 when the value does
// not fit the column's type (a word for an integer, a stamp that isn't one).
void ligar_valor(Instrucao& instrucao, int i, const Coluna& coluna, const Json& valor);

// The column's value in the current row, as the backend answers it.
Json ler_valor(const Instrucao& instrucao, int i, const Coluna& coluna);

// SQL expression that filters and ordering compare for the column: stamps
// compare as instants, everything else as stored.
std::string expressao(const Coluna& coluna);

// Binds a filter's text for comparison with expressao(coluna); throws
// ErroApi 400 when it cannot be read as the column's type.
void ligar_filtro(Instrucao& instrucao, int i, const Coluna& coluna, const std::string& valor);

}  // namespace vorelian::servidor
