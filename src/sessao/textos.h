// Numbers and texts made from counts and schedule state: the unpredictability
// statistic U, the schedule parameter summary and the two progress texts (the
// operator's progress label and the "Progresso" column of the results).
//
// Every rounding follows the rules the results files have always used:
// round-half-even, "%.Nf" formatting.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "sessao/esquema.h"

namespace vorelian::sessao {

// Responses below which U is not reported: 50 for 7 or more figures, 30 for
// 4 to 6, 20 otherwise.
std::int64_t min_resp_u(std::int64_t n_figs);

// Normalised Shannon entropy of the clicks over `n_figs` figures, rounded to
// four places; nullopt (not reported) with fewer than two figures or fewer
// clicks than min_resp_u.
std::optional<double> calcular_u(std::span<const std::int64_t> cliques, std::int64_t n_figs);

// Short text of a phase's schedule parameters ("n=5", "j=4s/3r", "inat=—");
// empty for CRF, LAG and unknown codes. A missing parameter shows "?".
std::string resumo_params(std::string_view esq, const Json& params);

// Text of the operator's progress label for the running schedule.
std::string progresso_rotulo(const EstadoEsquema& st, std::int64_t reforcos_fase, Instante agora);

// Compact progress text of a part-1 results row.
std::string progresso_csv(const EstadoEsquema& st, std::int64_t reforcos_fase, Instante agora);

}  // namespace vorelian::sessao

namespace vorelian::sessao {

// A schedule with its parameter summary ("FR  n=5"); the code alone when the
// summary is empty.
std::string texto_esquema(const std::string& codigo, const Json& params);

// One ending criterion of `fase` (`criterio_reforcos` or
// `criterio_tempo_min`) as text, trimmed; "" when it is missing, null or
// blank: the phase has none.
std::string valor_criterio(const Json& fase, std::string_view chave);

// The phase's ending criteria as every screen words them: the reinforcer
// criterion (left out of an extinction phase, which earns no point) and the
// time criterion, as valor_criterio reads them; "—" when there is none.
// Compact for the fixed-width summary lines ("25ref/5min"), spaced for the
// operator's panels ("25 ref / 5 min").
enum class FormaCriterio { compacta, espacada };
std::string texto_criterio(const Json& fase, FormaCriterio forma);

// The detail lines of a phase's card on the operator's phase list.
std::vector<std::string> detalhes_fase(const Json& fase);

// "1 fase", "4 fases".
std::string rotulo_numero_fases(std::size_t n);

}  // namespace vorelian::sessao
