// Phase summaries and experiment totals of the editor; see editor_resumo.h.
#include "telas/editor/editor_resumo.h"

#include <cstdio>

#include "comum/python.h"
#include "sessao/parametros.h"
#include "sessao/textos.h"
#include "sessao/valores.h"

namespace vorelian::telas::editor {

using comum::py_int;
using comum::py_ljust;
using comum::py_str;
using comum::py_strip;
using sessao::campo;
using sessao::texto_campo;

namespace {

constexpr std::string_view TRACO = "—";

// Sum of a criterion over the phases that count; see calcular_total_reforcos.
std::pair<std::int64_t, bool> somar_criterio(const std::vector<Json>& fases,
                                             std::string_view chave, bool sem_extincao) {
  std::int64_t total = 0;
  bool indefinido = false;
  for (const Json& fase : fases) {
    // The skip comes before the criterion is read, so an Ext phase with an empty reinforcer
    // criterion does not make the total undefined.
    if (sem_extincao && texto_campo(fase, "esquema", "") == "Ext") continue;
    // Reading goes on after an unusable criterion, so the sum covers the usable ones: "10", "" and
    // "5" give (15, true).
    const auto valor = py_int(py_strip(texto_campo(fase, chave, "")));
    if (!valor) {
      indefinido = true;
      continue;
    }
    total = sessao::somar_saturado(total, *valor);
  }
  return {total, indefinido};
}

}  // namespace

std::string resumir_esquema(std::string_view esquema, const Json& params) {
  const std::string texto = sessao::resumir_parametros(
      sessao::Resumo::editor, sessao::codigo_esquema(esquema), params, {py_str, "?", TRACO});
  // A schedule for which the summary comes back empty is shown by its stored text.
  return texto.empty() ? std::string(esquema) : texto;
}

std::string fmt_seg(const Json& seg) {
  const auto s = sessao::inteiro_truncado(seg);
  if (!s) return "0s";
  // Negative values also end here, so -5 shows as "-5s".
  if (*s < 60) return std::to_string(*s) + "s";
  const std::int64_t m = *s / 60;
  const std::int64_t r = *s % 60;
  if (r == 0) return std::to_string(m) + "min";
  // The remainder is between 1 and 59 here, so two digits and the terminator fit. 125 seconds
  // gives m = 2 and r = 5, shown as "2m05s", while 120 has already returned "2min".
  char resto[8];
  std::snprintf(resto, sizeof resto, "%02lld", static_cast<long long>(r));
  return std::to_string(m) + "m" + resto + "s";
}

std::string resumir_fase(std::int64_t idx, const Json& d) {
  const std::string esquema = texto_campo(d, "esquema", "?");
  const Json* params = campo(d, "params");
  const std::string s_esq = resumir_esquema(esquema, params ? *params : Json::object());

  const std::string s_crit = sessao::texto_criterio(d, sessao::FormaCriterio::compacta);

  const std::string n_fig = texto_campo(d, "num_figuras", "0");
  const Json* n = campo(d, "n_segundos");
  const Json* x = campo(d, "x_segundos");
  // A missing time counts as 0, so a record with 30 display seconds and no blank time shows
  // "30s/0s".
  const std::string s_grade = fmt_seg(n ? *n : Json(0)) + "/" + fmt_seg(x ? *x : Json(0));

  std::string alvo = texto_campo(d, "figura_alvo", "Sorteada");
  if (alvo == "Fixa") {
    const Json* fixa = campo(d, "figura_fixa");
    // An unset picture and a path without a file name both end up as an empty name, shown as
    // "Fixa:—".
    const std::string nome =
        fixa && comum::py_verdadeiro(*fixa) ? comum::nome_base(py_str(*fixa)) : std::string();
    alvo = "Fixa:" + (nome.empty() ? std::string(TRACO) : nome);
  }
  const std::string entre = texto_campo(d, "tipo_entre_fases", "Sem texto");

  // The longest 64-bit number takes 20 characters with its sign, so 24 bytes hold any index; two
  // digits are a minimum, and phase 100 prints in full.
  char numero[24];
  std::snprintf(numero, sizeof numero, "%02lld", static_cast<long long>(idx));
  return "  F" + std::string(numero) + "  " + py_ljust(s_esq, 18) + "  Encerra:" +
         py_ljust(s_crit, 12) + "  " + n_fig + "fig.  Exibição:" + py_ljust(s_grade, 10) +
         "  Alvo:" + py_ljust(alvo, 22) + "  Entre:" + entre;
}

std::string texto_total_fases(std::size_t n) {
  return std::to_string(n) + (n == 1 ? " fase" : " fases") + " configuradas";
}

std::pair<std::int64_t, bool> calcular_total_reforcos(const std::vector<Json>& fases) {
  return somar_criterio(fases, "criterio_reforcos", true);
}

std::pair<std::int64_t, bool> calcular_tempo_total(const std::vector<Json>& fases) {
  // Ext phases count here, so one with an empty time criterion makes this total undefined while
  // leaving the reinforcer total untouched.
  return somar_criterio(fases, "criterio_tempo_min", false);
}

}  // namespace vorelian::telas::editor
