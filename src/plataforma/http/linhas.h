// Reading the rows of a backend table: one GET of a table query below the
// REST root, whose answer counts only when it came whole with a status of
// 200-299 and a body that is a JSON array. The body is read by the rules of
// every outside JSON (comum::analisar_json: valid UTF-8, one complete value,
// nested no deeper than comum::PROFUNDIDADE_MAXIMA_JSON), so a damaged or
// hostile answer fails here the same way for every caller. What each row
// must hold is the caller's rule.
#pragma once

#include <nlohmann/json.hpp>

#include <optional>

#include "plataforma/http/backend.h"

namespace vorelian::http {

// The answer's body as JSON. Throws ErroResposta saying why for a body
// comum::analisar_json refuses (an empty body included); the status is not
// looked at.
nlohmann::ordered_json corpo_json(const Resposta& resposta);

// The rows `chamada` answers: a JSON array, whatever its elements. `chamada`
// is a GET below the REST root (its defaults) of "tabela?filtros&select=...".
// Throws ErroHttp on every failure: those of chamar_backend (no backend
// address, no connection, the time-out, a body cut short or over the guard's
// cap), and ErroResposta for a status outside 200-299 and a body that is not
// JSON or not an array.
nlohmann::ordered_json ler_linhas(const ConfigBackend& config, const ChamadaBackend& chamada);

// The first of `linhas` (rows as ler_linhas gives them), or nothing when
// there is none. Throws ErroResposta when it is not an object: a table answers
// rows as objects.
std::optional<nlohmann::ordered_json> primeira_linha(nlohmann::ordered_json linhas);

}  // namespace vorelian::http
