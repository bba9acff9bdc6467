// The table of schedule parameters; see parametros.h.
#include "sessao/parametros.h"

#include <utility>

#include <algorithm>

#include "comum/python.h"

namespace vorelian::sessao {
namespace {

using enum TipoParametro;

// Rows of one schedule must stay together: `parametros_do_esquema` returns a single run, so a VR
// row placed after FI would be left out of VR's span. Keys must be unique across schedules,
// because `parametro_da_chave` stops at the first match.
constexpr ParametroEsquema PARAMETROS[] = {
    {Codigo::LAG, "lag_n", lag, "editor.lag_n", "1"},
    {Codigo::FR, "fr_valor", numero, "editor.fr_valor", "3"},
    {Codigo::VR, "vr_media", numero, "editor.vr_media", "3"},
    {Codigo::VR, "vr_lista", lista, "editor.vr_lista", "1,2,3,4,5"},
    {Codigo::FI, "fi_segundos", numero, "editor.fi_segundos", "5"},
    {Codigo::VI, "vi_media", numero, "editor.vi_media", "5"},
    {Codigo::VI, "vi_lista", lista, "editor.vi_lista", "3,4,5,6,7"},
    {Codigo::FT, "ft_segundos", numero, "editor.ft_segundos", "5"},
    {Codigo::VT, "vt_media", numero, "editor.vt_media", "5"},
    {Codigo::VT, "vt_lista", lista, "editor.vt_lista", "3,4,5,6,7"},
    {Codigo::DRL, "drl_segundos", numero, "editor.drl_segundos", "4"},
    {Codigo::DRH, "drh_janela", numero, "editor.drh_janela", "4"},
    {Codigo::DRH, "drh_respostas", numero, "editor.drh_respostas", "3"},
    {Codigo::Ext, "ext_inatividade", inatividade, "editor.ext_inatividade", "2"},
};

struct FormatosResumo {
  Codigo esquema;
  std::string_view editor, cartao, painel, resultados;
};

// A name in braces must be a key that PARAMETROS gives to the same schedule; any other name is
// printed with its braces. A schedule without a row here gets the same empty text as CRF.
constexpr FormatosResumo FORMATOS[] = {
    {Codigo::CRF, "", "", "", ""},
    {Codigo::LAG, "LAG  N={lag_n}", "", "", "LAG {lag_n}"},
    {Codigo::FR, "FR  N={fr_valor}", "FR{fr_valor}", "n={fr_valor}", "{fr_valor}"},
    {Codigo::VR, "VR  média={vr_media}", "VR{vr_media}", "m={vr_media}", "media={vr_media}"},
    {Codigo::FI, "FI  T={fi_segundos}s", "FI{fi_segundos}s", "{fi_segundos}s", "{fi_segundos}s"},
    {Codigo::VI, "VI  média={vi_media}s", "VI{vi_media}s", "m={vi_media}s", "media={vi_media}s"},
    {Codigo::FT, "FT  T={ft_segundos}s", "FT{ft_segundos}s", "{ft_segundos}s", "{ft_segundos}s"},
    {Codigo::VT, "VT  média={vt_media}s", "VT{vt_media}s", "m={vt_media}s", "media={vt_media}s"},
    {Codigo::DRL, "DRL  mín={drl_segundos}s", "DRL{drl_segundos}s", "min={drl_segundos}s",
     "{drl_segundos}s"},
    {Codigo::DRH, "DRH  N={drh_respostas} / {drh_janela}s", "DRH{drh_respostas}/{drh_janela}s",
     "j={drh_janela}s/{drh_respostas}r", "{drh_respostas}resp/{drh_janela}s"},
    {Codigo::Ext, "Ext  inativ={ext_inatividade}", "Ext({ext_inatividade})",
     "inat={ext_inatividade}", "{ext_inatividade}"},
};

std::string escrever(const ParametroEsquema& p, const Json& params, const EscritaResumo& escrita) {
  const auto it = params.is_object() ? params.find(p.chave) : params.end();
  // `it` may be dereferenced only when this is true; `params` that is not an object counts as
  // holding nothing.
  const bool guardado = params.is_object() && it != params.end();
  if (p.tipo == TipoParametro::inatividade) {
    // A missing limit and one that is blank after trimming both end as `sem_limite`. If `valor`
    // returns " 2 ", the result is "2min". Other parameter types are written untrimmed, even when
    // the stored text is empty.
    const std::string limite = guardado ? comum::py_strip(escrita.valor(*it)) : "";
    return limite.empty() ? std::string(escrita.sem_limite) : limite + "min";
  }
  return guardado ? escrita.valor(*it) : std::string(escrita.ausente);
}

}  // namespace

std::span<const ParametroEsquema> parametros_dos_esquemas() {
  return PARAMETROS;
}

std::span<const ParametroEsquema> parametros_do_esquema(Codigo esquema) {
  const auto de_esquema = [esquema](const ParametroEsquema& p) { return p.esquema == esquema; };
  // For VR the run starts at `vr_media` and stops at the first FI row, giving two rows. For CRF
  // both searches end at the table's end, giving an empty span. The span points into the static
  // table, so callers own nothing and it stays valid.
  const auto inicio = std::find_if(std::begin(PARAMETROS), std::end(PARAMETROS), de_esquema);
  const auto fim = std::find_if_not(inicio, std::end(PARAMETROS), de_esquema);
  return {inicio, fim};
}

const ParametroEsquema* parametro_da_chave(std::string_view chave) {
  for (const ParametroEsquema& p : PARAMETROS)
    if (p.chave == chave) return &p;
  return nullptr;
}

std::string_view rotulo_do_campo(std::string_view chave) {
  static constexpr std::pair<std::string_view, std::string_view> CAMPOS_DA_FASE[] = {
      {"n_segundos", "editor.tempo_exibicao"},
      {"x_segundos", "editor.tela_vazia"},
      {"criterio_tempo_min", "editor.criterio_tempo"},
      {"criterio_reforcos", "editor.criterio_reforcos"},
  };
  // The phase's own fields are tried first, then the schedule parameters; a key in neither gives
  // an empty view.
  for (const auto& [campo, rotulo] : CAMPOS_DA_FASE)
    if (campo == chave) return rotulo;
  const ParametroEsquema* p = parametro_da_chave(chave);
  return p ? p->rotulo : std::string_view();
}

std::string_view formato_resumo(Resumo resumo, Codigo esquema) {
  for (const FormatosResumo& f : FORMATOS) {
    if (f.esquema != esquema) continue;
    switch (resumo) {
      case Resumo::editor:
        return f.editor;
      case Resumo::cartao:
        return f.cartao;
      case Resumo::painel:
        return f.painel;
      case Resumo::resultados:
        return f.resultados;
    }
  }
  return "";
}

// Each turn copies the words up to a brace, writes that parameter's value and moves past the
// closing brace. For DRH in the editor summary, values written as 3 and 4 build "DRH  N=3", then "
// / 4", and the last turn adds "s".
std::string resumir_parametros(Resumo resumo, Codigo esquema, const Json& params,
                               const EscritaResumo& escrita) {
  const std::string_view formato = formato_resumo(resumo, esquema);
  std::string texto;
  std::size_t i = 0;
  while (i < formato.size()) {
    const std::size_t abre = formato.find('{', i);
    // With no opening brace `abre` is npos, so this search also yields npos and the `substr` below
    // is skipped.
    const std::size_t fecha = formato.find('}', abre);
    const ParametroEsquema* p =
        fecha == std::string_view::npos
            ? nullptr
            : parametro_da_chave(formato.substr(abre + 1, fecha - abre - 1));
    // Copying through the opening brace makes `i` advance on every turn, so the loop ends, and a
    // valid name later in the text is still found: "a{b{fr_valor}" first yields "a{", then "b" and
    // the value.
    if (p == nullptr || p->esquema != esquema) {
      // Words only, or a name that is not this schedule's: kept as written.
      const std::size_t fim = abre == std::string_view::npos ? formato.size() : abre + 1;
      texto += formato.substr(i, fim - i);
      i = fim;
      continue;
    }
    texto += formato.substr(i, abre - i);
    // The value goes straight to the output and is never scanned, so braces inside a stored value
    // are not expanded.
    texto += escrever(*p, params, escrita);
    i = fecha + 1;
  }
  return texto;
}

}  // namespace vorelian::sessao
