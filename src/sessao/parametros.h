// The parameters each schedule reads from a phase's `params`: one table that
// the editor's form (its fields and their first values), the editor's checks
// (their order and labels) and the pre-start range check all read, so that a
// key cannot be shown by one of them and forgotten by another. The engine
// reads the same keys in esquema.cpp; its tests hold it to this table. Beside
// it, the words in which each summary of a phase (the editor's, a card's, the
// pre-test panel's, the results file's) writes a schedule's parameters.
//
// Kept free of the toolkit: the label is a translation key, looked up by the
// screen that shows it.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "sessao/esquema.h"

namespace vorelian::sessao {

// How a parameter is chosen, checked and run.
enum class TipoParametro {
  numero,       // a whole number >= 1, typed in an entry
  lista,        // whole numbers >= 1 separated by commas, typed in an entry
  lag,          // LAG's N, 1 to 8 from a menu; a larger stored value runs as 8
  inatividade,  // Ext's minutes without a response that end the phase, from a
                // menu; the empty text means no limit
};

struct ParametroEsquema {
  Codigo esquema;
  std::string_view chave;  // its key in `params`
  TipoParametro tipo;
  std::string_view rotulo;  // translation key that names it in the editor
  std::string_view padrao;  // what the form shows when `params` lacks the key
};

// Every schedule's parameters; the rows of one schedule are adjacent and in
// the order the form shows them and the checks run.
std::span<const ParametroEsquema> parametros_dos_esquemas();

// The rows of `esquema`, in order; none for CRF and `outro`.
std::span<const ParametroEsquema> parametros_do_esquema(Codigo esquema);

// The row of `chave`, whichever schedule reads it; nullptr for a key no
// schedule reads.
const ParametroEsquema* parametro_da_chave(std::string_view chave);

// The translation key of the label the editor gives `chave`: a phase's
// display or blank time, one of its ending criteria, or a schedule
// parameter; "" for a key the editor does not name. Messages about a stored
// value name it so, never by its key.
std::string_view rotulo_do_campo(std::string_view chave);

// The places that sum a phase's schedule up in a few characters.
enum class Resumo {
  editor,      // the editor's configuration summary ("FR  N=3")
  cartao,      // an experiment card's line of phases ("FR3")
  painel,      // the pre-test panel's list of phases ("n=3")
  resultados,  // the schedule-parameter column of the results file ("3")
};
inline constexpr Resumo RESUMOS[] = {Resumo::editor, Resumo::cartao, Resumo::painel,
                                     Resumo::resultados};

// How a summary writes what `params` holds.
struct EscritaResumo {
  std::string (*valor)(const Json&);  // a stored value
  std::string_view ausente;           // a parameter that is not stored
  std::string_view sem_limite;        // an inactivity limit that is missing or blank
};

// The words of `esquema` in `resumo`, where {chave} stands for a parameter of
// that schedule; empty where the summary shows none (CRF everywhere, `outro`,
// LAG in the panel), which each summary words its own way.
std::string_view formato_resumo(Resumo resumo, Codigo esquema);

// The words of `esquema` in `resumo` with the values of `params` (any JSON:
// what is not an object holds nothing) written by `escrita`. An inactivity
// limit is trimmed and followed by "min".
std::string resumir_parametros(Resumo resumo, Codigo esquema, const Json& params,
                               const EscritaResumo& escrita);

}  // namespace vorelian::sessao
