// The program-version check: asks the backend, in the background, for the
// newest released version (row 1 of "config_sistema") and tells whether it is
// newer than the running VERSION; remembers the last offer found for screens
// that come later. Also holds the version comparison used wherever versions
// are compared.
//
// The callback runs on the check's own thread, outside any lock, exactly once
// per check. It must not touch the interface: screens hand the result to the
// user-interface thread themselves (the toolkit layer's post()).
#pragma once

#include <nlohmann/json.hpp>

#include <functional>
#include <optional>

#include "plataforma/http/backend.h"

namespace vorelian::atualizacao {

// The backend's version row as received: "versao_atual", "url_download",
// "descricao_atualizacao", "notas_versao", "obrigatorio". Empty means no offer.
using Oferta = std::optional<nlohmann::ordered_json>;
using RetornoVerificacao = std::function<void(const Oferta& oferta)>;

// Starts one check on a detached thread and returns at once. `callback` gets
// the row when the backend offers a newer version, and nothing for the same
// or an older version, no row, or any failure (no backend settings, no
// connection, the 8-second time-out, an error status, a reply that is not a
// list of objects). A check that completes sets the remembered offer to its
// result; a failed one leaves it as it was. When no thread can be started,
// `callback` gets nothing on the caller's thread. An exception from
// `callback` is written to standard error.
void verificar_async(RetornoVerificacao callback);

// One exchange with the backend: the version row as received, whatever its
// version, or nothing when the table holds no row 1. Blocks up to 8 s; throws
// on every failure (no key, no connection, the time-out, an error status, a
// reply that is not a list of objects).
Oferta ler_linha_versao(const http::ConfigBackend& backend);

// The offer remembered by the last check that completed (several may run at
// once: the last to end decides); nothing before any check has found one.
Oferta obter_info();

// True when version `nova` is higher than `atual`. Each is read as text (a
// number through its decimal form, null as no version), trimmed and split at
// "." into whole numbers (blanks and a sign allowed around each); anything
// else is 0.0.0. Sequences compare from the left; when one is the beginning
// of the other, the longer is higher ("1.4.0" > "1.4").
bool versao_maior(const nlohmann::ordered_json& nova, const nlohmann::ordered_json& atual);

}  // namespace vorelian::atualizacao
