// The usage-event collector: the user's usage-data choice and the flag that
// the usage-data question was shown (both in config.json), the anonymous
// installation tag, and `registrar`, which queues one event. Events are
// anonymous: they carry the program version, an 8-character tag that groups
// one installation's events without identifying the machine, a UTC time and
// the caller's named values.
//
// The choice is read afresh from config.json at every use. config.json is
// only ever replaced whole and atomically, so a reader never sees a
// half-written file; a missing or damaged file reads as "on", as before the
// user has answered. Nothing here throws or reports a failure.
#pragma once

#include <nlohmann/json.hpp>

#include <functional>
#include <string>
#include <string_view>

namespace vorelian::analytics::coletor {

// Key "analytics" of config.json: true when absent; any other value by its truthiness.
bool analytics_ativo();
// Sets "analytics", keeping every other key. Not stored when the write fails
// or the data folder is missing.
void definir_ativo(bool ativo);

// Key "analytics_consent_shown": false when absent.
bool consent_mostrado();
// Sets "analytics_consent_shown" to true, as definir_ativo.
void marcar_consent_mostrado();

// The tag from a fingerprint source: its first 8 characters (all of it when
// shorter), or "desconhecido" when `obter` throws.
std::string tag_anonima(const std::function<std::string()>& obter);

// This installation's tag, from the machine fingerprint. Worked out on first
// use and kept: the fingerprint is the same at every call and may take seconds.
std::string fingerprint_anonimo();

// Queues the event {"evento", "versao", "fingerprint", "timestamp_utc",
// "dados"} when usage data is on; with it off, nothing is read beyond the
// choice and nothing is written. `dados`: the event's named values in the
// caller's order (null counts as none). Never throws.
void registrar(std::string_view evento,
               nlohmann::ordered_json dados = nlohmann::ordered_json::object());

}  // namespace vorelian::analytics::coletor
