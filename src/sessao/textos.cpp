// U, parameter summaries and progress texts; see textos.h.
#include "sessao/textos.h"

#include <algorithm>
#include <cmath>

#include "comum/python.h"
#include "sessao/parametros.h"

namespace vorelian::sessao {

using comum::formatar_fixo;
using comum::py_round;
using comum::py_str;

namespace {

const std::string TRACO = "—";

std::string num(std::int64_t v) {
  return std::to_string(v);
}

// `ms` as seconds with `casas` decimals.
std::string seg(double ms, int casas) {
  return formatar_fixo(ms / 1000.0, casas);
}

// A: the requirement in force; B: the interval running (FT/VT advance `idx`
// when they start an interval).
std::int64_t valor_a(const EstadoEsquema& st) {
  // `idx` may grow past the end of the list, and the remainder wraps it: with 3 values, `idx` 4
  // reads element 1. The list must not be empty, as the remainder by zero is undefined.
  return st.lista[st.idx % st.lista.size()];
}
std::int64_t valor_b(const EstadoEsquema& st) {
  // `idx` already points past the running interval, hence the step back: with 3 values, `idx` 3
  // reads element 2. The lower bound of 0 covers the time before a first interval has started. The
  // list must not be empty here either.
  return st.lista[std::max<std::int64_t>(0, st.idx - 1) % st.lista.size()];
}

// E: seconds since the last FI/VI point, one decimal.
std::string decorrido(const EstadoEsquema& st, Instante agora) {
  return formatar_fixo(std::chrono::duration<double>(agora - st.ultimo_ref).count(), 1);
}

}  // namespace

// The click minimum rises with the number of figures: 3 figures need 20 clicks, 6 need 30 and 7
// need 50.
std::int64_t min_resp_u(std::int64_t n_figs) {
  if (n_figs >= 7) return 50;
  if (n_figs >= 4) return 30;
  return 20;
}

// U is the Shannon entropy of the click shares divided by log2(n_figs), the entropy of an even
// spread. Four figures with 10 clicks each give h = 2 and U = 2 / 2 = 1; 40 clicks on a single one
// give 0. `n_figs` is passed apart from `cliques` and is not checked against its size.
std::optional<double> calcular_u(std::span<const std::int64_t> cliques, std::int64_t n_figs) {
  std::int64_t total = 0;
  for (std::int64_t v : cliques) total += v;
  // Two figures are the least that work, since log2(1) = 0 would be the divisor below. The minimum
  // count also keeps `total` above zero for the shares.
  if (n_figs < 2 || total < min_resp_u(n_figs)) return {};
  double h = 0;
  for (std::int64_t v : cliques) {
    // A zero count adds nothing to the entropy, but computing it would give 0 times minus
    // infinity, a NaN that spoils the sum.
    if (v <= 0) continue;
    double p = static_cast<double>(v) / static_cast<double>(total);
    h -= p * std::log2(p);
  }
  return py_round(h / std::log2(static_cast<double>(n_figs)), 4);
}

std::string resumo_params(std::string_view esq, const Json& params) {
  return resumir_parametros(Resumo::painel, codigo_esquema(esq), params, {py_str, "?", TRACO});
}

// Must stay in step with progresso_csv, which reads the same state for the same codes but writes a
// more compact text.
std::string progresso_rotulo(const EstadoEsquema& st, std::int64_t reforcos_fase, Instante agora) {
  switch (st.codigo) {
    case Codigo::CRF:
      return "CRF: " + num(reforcos_fase) + " reforço(s)";
    case Codigo::FR:
      return "FR" + num(st.n) + ": " + num(st.cont) + "/" + num(st.n) + " resp";
    case Codigo::VR:
      return "VR: " + num(st.cont) + "/" + num(valor_a(st)) + " resp";
    case Codigo::FI:
    case Codigo::VI:
      // Measured from the last point up to `agora` and not capped, so it can pass the requirement,
      // as in "7.2 / 5s".
      return decorrido(st, agora) + " / " + num(valor_a(st)) + "s";
    case Codigo::FT:
    case Codigo::VT:
      // FT and VT read their own counter `ms` and valor_b, because `idx` has already advanced;
      // valor_a would show the next interval's length.
      return seg(st.ms, 1) + " / " + num(valor_b(st)) + "s";
    case Codigo::DRL:
      return seg(st.ms, 1) + " / " + seg(st.min_ms, 0) + "s";
    case Codigo::DRH:
      return "DRH: " + num(st.alvo_ts.size()) + "/" + num(st.n_req) + " resp | janela " +
             num(st.janela) + "s";
    case Codigo::Ext:
      // Without an inactivity limit there is no second figure to show, and the dereference below
      // needs one.
      if (!st.inativ_ms) return seg(st.ms_ext, 0) + "s";
      return seg(st.ms_ext, 0) + " / " + seg(*st.inativ_ms, 0) + "s";
    default:
      return TRACO;
  }
}

std::string progresso_csv(const EstadoEsquema& st, std::int64_t reforcos_fase, Instante agora) {
  switch (st.codigo) {
    case Codigo::CRF:
      return "CRF:" + num(reforcos_fase);
    case Codigo::FR:
      return "FR" + num(st.n) + ":" + num(st.cont) + "/" + num(st.n);
    case Codigo::VR:
      return "VR:" + num(st.cont) + "/" + num(valor_a(st));
    case Codigo::FI:
    case Codigo::VI:
      // The requirement appears twice, in the label and after the slash: FI with 5 s and 3.2 s
      // elapsed gives "FI5:3.2/5s".
      return st.esq + num(valor_a(st)) + ":" + decorrido(st, agora) + "/" + num(valor_a(st)) + "s";
    case Codigo::FT:
    case Codigo::VT:
      return st.esq + num(valor_b(st)) + ":" + seg(st.ms, 1) + "/" + num(valor_b(st)) + "s";
    case Codigo::DRL: {
      // The minimum is rounded to whole seconds for both places it appears. With min_ms 3000, ms
      // 1200 and `esperando` set, the text is "IRT3:1.2/3s(aguard)".
      std::string m = seg(st.min_ms, 0);
      return "IRT" + m + ":" + seg(st.ms, 1) + "/" + m + "s(" + (st.esperando ? "aguard" : "disp") +
             ")";
    }
    case Codigo::DRH:
      return "DRH:" + num(st.alvo_ts.size()) + "/" + num(st.n_req) + "|" + num(st.janela) + "s";
    case Codigo::Ext:
      if (!st.inativ_ms) return "Ext:" + seg(st.ms_ext, 0) + "s";
      return "Ext:" + seg(st.ms_ext, 0) + "/" + seg(*st.inativ_ms, 0) + "s";
    default:
      return TRACO;
  }
}

}  // namespace vorelian::sessao

namespace vorelian::sessao {

namespace {

// "s" unless exactly one.
std::string plural(std::size_t n, const std::string& palavra) {
  return std::to_string(n) + " " + palavra + (n == 1 ? "" : "s");
}

}  // namespace

std::string texto_esquema(const std::string& codigo, const Json& params) {
  const std::string resumo = resumo_params(codigo, params);
  return resumo.empty() ? codigo : comum::py_strip(codigo + "  " + resumo);
}

// Missing, null and blank values come back empty, which texto_criterio reads as "not set". A
// stored 0 comes back as "0" and is therefore shown.
std::string valor_criterio(const Json& fase, std::string_view chave) {
  const Json* v = campo(fase, chave);
  return v == nullptr || v->is_null() ? "" : comum::py_strip(comum::py_str(*v));
}

std::string texto_criterio(const Json& fase, FormaCriterio forma) {
  const bool espacada = forma == FormaCriterio::espacada;
  const std::string ref = valor_criterio(fase, "criterio_reforcos");
  const std::string tempo = valor_criterio(fase, "criterio_tempo_min");
  std::string r;
  // An Ext phase leaves out the reinforcement criterion even when the record holds one, so just
  // its time can appear.
  if (!ref.empty() && texto_campo(fase, "esquema", "") != "Ext")
    r = ref + (espacada ? " ref" : "ref");
  // The separator is added when a reinforcement part precedes it. Values 25 and 5 give "25 ref / 5
  // min" spaced and "25ref/5min" compact; the time alone gives "5 min".
  if (!tempo.empty()) r += (r.empty() ? "" : espacada ? " / " : "/") + tempo + (espacada ? " min" : "min");
  return r.empty() ? "—" : r;
}

std::vector<std::string> detalhes_fase(const Json& fase) {
  const std::string codigo = texto_campo(fase, "esquema", "CRF");
  const Json* p = campo(fase, "params");
  const Json* estimulos = campo(fase, "estimulos");
  // Parameters that are missing or not an object are replaced by an empty object, and stimuli that
  // are not an array count as 0, so an incomplete phase record still yields its lines.
  std::vector<std::string> linhas = {
      "Esquema:  " + texto_esquema(codigo, p && p->is_object() ? *p : Json::object()),
      "Grade visível: " + texto_campo(fase, "n_segundos", "?") +
          "s  |  Intervalo: " + texto_campo(fase, "x_segundos", "0") + "s",
      "Critério: " + texto_criterio(fase, FormaCriterio::espacada),
      "Figuras:  " + plural(estimulos && estimulos->is_array() ? estimulos->size() : 0, "estímulo"),
  };
  // Ext and LAG phases get no target line; for the others a missing target reads "Sorteada".
  if (codigo != "Ext" && codigo != "LAG")
    linhas.push_back("Figura-alvo: " + texto_campo(fase, "figura_alvo", "Sorteada"));
  linhas.push_back("Entre fases: " + texto_campo(fase, "tipo_entre_fases", "Sem texto"));
  return linhas;
}

std::string rotulo_numero_fases(std::size_t n) {
  return plural(n, "fase");
}

}  // namespace vorelian::sessao
