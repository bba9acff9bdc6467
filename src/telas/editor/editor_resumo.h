// The experiment editor's one-line phase summaries and the experiment totals
// that saving stores. Summaries are fixed Portuguese texts in fixed-width
// columns counted in code points, shown in a monospaced font whatever the
// interface language.
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vorelian::telas::editor {

using Json = nlohmann::ordered_json;

// "  F01  FR  N=3 ...  Encerra:25ref/5min ...": the monitor's line of phase
// `idx` for the phase record `d`.
std::string resumir_fase(std::int64_t idx, const Json& d);

// The schedule part of the line ("DRH  N=3 / 4s"); a missing parameter
// shows "?".
std::string resumir_esquema(std::string_view esquema, const Json& params);

// Seconds as "59s", "1min", "1m01s"; a value that is not a whole number of
// seconds (fractions cut) shows "0s".
std::string fmt_seg(const Json& seg);

// "3 fases configuradas", "1 fase configuradas".
std::string texto_total_fases(std::size_t n);

// (total, undefined) of the reinforcer criteria, Ext phases left out, and of
// the time criteria in minutes over every phase. A criterion that is empty
// or not a whole number makes the total undefined and adds nothing.
std::pair<std::int64_t, bool> calcular_total_reforcos(const std::vector<Json>& fases);
std::pair<std::int64_t, bool> calcular_tempo_total(const std::vector<Json>& fases);

}  // namespace vorelian::telas::editor
