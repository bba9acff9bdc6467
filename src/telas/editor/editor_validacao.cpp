// Checks and records of the experiment editor; see editor_validacao.h.
#include "telas/editor/editor_validacao.h"

#include <algorithm>
#include <functional>
#include <map>

#include "comum/python.h"
#include "sessao/esquema.h"
#include "sessao/fora_do_alcance.h"
#include "sessao/parametros.h"
#include "sessao/valores.h"
#include "telas/editor/editor_resumo.h"
#include "telas/quadro/i18n.h"
#include "telas/quadro/recursos_editor.h"
#include "telas/quadro/rotulo_campo.h"

namespace vorelian::telas::editor {

using comum::py_int;
using comum::py_str;
using comum::py_strip;
using sessao::campo;
using sessao::codigo_esquema;
using sessao::ParametroEsquema;
using sessao::texto_campo;
using sessao::TipoParametro;

namespace {

// A whole number above the largest the session runs is whole and positive
// all the same: the range pass names it.
bool inteiro_positivo(std::string_view texto) {
  const auto v = py_int(texto);
  return (v && *v > 0) || sessao::texto_alem_do_maximo(texto);
}

bool lista_valida(const std::string& texto) {
  // Stays false when every piece is blank, so "" and "," are refused. Blank pieces beside a number
  // are skipped: "5,,10" is accepted, while "5,x" fails at its second piece.
  bool alguma = false;
  size_t inicio = 0;
  while (inicio <= texto.size()) {
    // Without a further comma, `find` gives npos and the minimum turns it into the text's length.
    // The next start is then one past the end, which stops the loop.
    size_t fim = std::min(texto.find(',', inicio), texto.size());
    const std::string peca = py_strip(std::string_view(texto).substr(inicio, fim - inicio));
    if (!peca.empty()) {
      if (!inteiro_positivo(peca)) return false;
      alguma = true;
    }
    inicio = fim + 1;
  }
  return alguma;
}

std::int64_t inteiro_ou(const Json& fase, std::string_view chave, std::int64_t padrao) {
  const Json* v = campo(fase, chave);
  // A missing key and a value that cannot be read as a whole number both give `padrao`.
  return v ? sessao::inteiro_truncado(*v).value_or(padrao) : padrao;
}

// Display time, blank time and the time limit.
void passada_tempos(const std::vector<Json>& fases, std::vector<std::string>& problemas) {
  for (size_t i = 0; i < fases.size(); ++i) {
    const Json& fase = fases[i];
    const std::int64_t n = static_cast<std::int64_t>(i) + 1;
    const std::string esquema = texto_campo(fase, "esquema", "");
    const Json* nv = campo(fase, "n_segundos");
    const Json* xv = campo(fase, "x_segundos");
    // A missing time is taken as 0 and not as unreadable, so a phase without `n_segundos` gets the
    // range message below.
    const auto n_seg = nv ? sessao::inteiro_truncado(*nv) : std::optional<std::int64_t>(0);
    const auto x_seg = xv ? sessao::inteiro_truncado(*xv) : std::optional<std::int64_t>(0);
    if (!n_seg || !x_seg) {
      problemas.push_back(t("editor.erro_tempo_invalido", {{"n", n}}));
      // With either time unreadable there is no cycle to compare, so the phase gets this single
      // message from the pass.
      continue;
    }
    if (*n_seg < 1 || *n_seg > 3600) problemas.push_back(t("editor.erro_n_range", {{"n", n}}));

    const std::string tmp_min = texto_campo(fase, "criterio_tempo_min", "");
    if (py_strip(tmp_min).empty()) continue;
    const auto minutos = py_int(tmp_min);
    if (!minutos || *minutos < 1) continue;  // passada_criterio_tempo names it
    // Saturating arithmetic keeps a huge number of minutes at the 64-bit limit instead of
    // overflowing into a small or negative limit that would raise a false message.
    const std::int64_t teto = sessao::multiplicar_saturado(*minutos, 60);
    const std::int64_t ciclo = sessao::somar_saturado(*n_seg, *x_seg);
    // Display plus blank must fit in the time limit, and an exact fit passes: with 1 minute, 40 +
    // 20 is accepted and 50 + 20 gives 70 > 60.
    if (ciclo > teto) {
      problemas.push_back(t("editor.erro_ciclo_excede",
                            {{"n", n}, {"ciclo", ciclo}, {"tmp_min", tmp_min}, {"teto", teto}}));
    } else if (esquema_de_tempo(esquema) && *n_seg > teto) {
      // Reached when the cycle fits but the display time alone does not, which takes a negative
      // blank time: 70 and -20 make a cycle of 50 against a limit of 60.
      problemas.push_back(t("editor.erro_n_excede", {{"n", n},
                                                     {"esquema", esquema},
                                                     {"n_seg", *n_seg},
                                                     {"tmp_min", tmp_min},
                                                     {"teto", teto}}));
    }
  }
}

// Figures, ending criteria and schedule parameters.
void passada_conteudo(const std::vector<Json>& fases, std::vector<std::string>& problemas) {
  for (size_t i = 0; i < fases.size(); ++i) {
    const Json& fase = fases[i];
    const std::int64_t n = static_cast<std::int64_t>(i) + 1;
    const std::string esquema = texto_campo(fase, "esquema", "");
    const bool extincao = esquema == "Ext";
    const Json* p = campo(fase, "params");
    // Parameters that are missing or not an object are read as an empty object, so the loop below
    // can report each required field by its label.
    const Json params = p && p->is_object() ? *p : Json::object();
    // An unreadable figure count becomes 0. That triggers the minimum-figures message, and in a
    // lag phase it also makes any N from 1 to 8 too large.
    const std::int64_t n_figs = inteiro_ou(fase, "num_figuras", 0);

    if (n_figs < 1) problemas.push_back(t("editor.erro_min_figuras", {{"n", n}}));

    const std::string tmp = py_strip(texto_campo(fase, "criterio_tempo_min", ""));
    // Ext is the one schedule that may be saved without a time criterion.
    if (!extincao && tmp.empty())
      problemas.push_back(t("editor.erro_sem_tempo", {{"n", n}, {"esquema", esquema}}));

    for (const ParametroEsquema& c : sessao::parametros_do_esquema(codigo_esquema(esquema))) {
      if (c.tipo == TipoParametro::inatividade) continue;  // "no limit" is a valid choice
      const std::string v = py_strip(texto_campo(params, c.chave, ""));
      if (c.tipo == TipoParametro::lag) {
        // Only plain digits pass, so a signed text such as "+3" is refused before it is converted.
        const bool digitos =
            !v.empty() && std::all_of(v.begin(), v.end(), [](char ch) { return ch >= '0' && ch <= '9'; });
        // Text with other characters and numbers too large to convert both become 0, which the
        // range test below rejects.
        const std::int64_t lag = digitos ? py_int(v).value_or(0) : 0;
        if (lag < 1 || lag > 8) {
          problemas.push_back(t("editor.erro_param_obrigatorio",
                                {{"n", n}, {"esquema", "LAG"}, {"label", "N"}}));
        } else if (lag >= n_figs) {
          // N must stay below the number of figures: with 4 figures, N = 3 passes and N = 4 is
          // reported.
          problemas.push_back(
              t("editor.erro_lag_n_excede", {{"n", n}, {"lag_n", v}, {"n_figs", n_figs}}));
        }
        // Without this, an empty N would be reported a second time by the general check for empty
        // values below.
        continue;
      }
      const ValoresNomeados valores{{"n", n}, {"esquema", esquema}, {"label", t(c.rotulo)}};
      // Emptiness is tested first, so a blank field is reported as required and not also as
      // malformed. Types other than number and list only have to be filled in.
      if (v.empty()) {
        problemas.push_back(t("editor.erro_param_obrigatorio", valores));
      } else if (c.tipo == TipoParametro::numero && !inteiro_positivo(v)) {
        problemas.push_back(t("editor.erro_param_positivo", valores));
      } else if (c.tipo == TipoParametro::lista && !lista_valida(v)) {
        problemas.push_back(t("editor.erro_param_lista_invalida", valores));
      }
    }
  }
}

// A time criterion typed is blank or a whole number of minutes of at least 1.
// The session runs 0 and below (ending the phase at its first check) for the
// stored experiments that use it; staff are not offered it.
void passada_criterio_tempo(const std::vector<Json>& fases, std::vector<std::string>& problemas) {
  for (size_t i = 0; i < fases.size(); ++i) {
    if (!sessao::criterio_aceito(campo(fases[i], "criterio_tempo_min")))
      problemas.push_back(t("editor.erro_criterio_invalido",
                            {{"n", static_cast<std::int64_t>(i) + 1},
                             {"label", t("editor.criterio_tempo")}}));
  }
}

// What the session would refuse to run, by its own rule: values above its
// maximum and reinforcer criteria that are no whole number of at least 1.
// The display time is left out: its own range check already refuses it.
void passada_sessao(const std::vector<Json>& fases, std::vector<std::string>& problemas) {
  for (const sessao::ValorForaDoAlcance& fora : sessao::valores_fora_do_alcance(Json(fases))) {
    if (fora.campo == "n_segundos") continue;
    const std::string rotulo = rotulo_campo(fora.campo);
    // An invalid criterion has no maximum to quote, so it gets its own text and skips the one
    // below.
    if (fora.motivo == sessao::Motivo::criterio_invalido) {
      problemas.push_back(t("editor.erro_criterio_invalido", {{"n", fora.fase}, {"label", rotulo}}));
      continue;
    }
    problemas.push_back(t("editor.erro_acima_do_maximo", {{"n", fora.fase},
                                                          {"esquema", fora.esquema},
                                                          {"label", rotulo},
                                                          {"maximo", sessao::MAXIMO_PARAMETRO}}));
  }
}

void passada_alvo(const std::vector<PainelColetado>& paineis, std::vector<std::string>& problemas) {
  for (size_t i = 0; i < paineis.size(); ++i) {
    // The LAG phase is skipped for its own check but stays in `paineis`, because the check of
    // another phase receives the whole list and may look at it.
    if (texto_campo(paineis[i].fase, "esquema", "") == "LAG") continue;
    // The number shown is the position in the list plus one, not the panel's own `indice`.
    if (auto erro = validar_figura_alvo(paineis, i); erro && !erro->empty())
      problemas.push_back("Fase " + std::to_string(i + 1) + ": " + *erro);
  }
}

Json identidade(const Json& experimento, std::string_view chave) {
  // Both an absent experiment and a present one lacking the key give null, so callers can store
  // the result directly.
  if (!experimento_presente(experimento)) return nullptr;
  const Json* v = campo(experimento, chave);
  return v ? *v : Json(nullptr);
}

// The keys both records open with, in order.
Json conteudo(const CamposExperimento& campos, const std::vector<Json>& fases) {
  // The JSON type keeps insertion order, so the order of these assignments is the order of the
  // stored keys.
  Json r = Json::object();
  r["nome"] = py_strip(campos.nome);
  r["nome_exibido"] = py_strip(campos.nome_exibido);
  r["descricao"] = py_strip(campos.descricao);
  // Unlike the three texts above, the instructions keep their leading and trailing blanks and line
  // breaks.
  r["instrucoes"] = campos.instrucoes;
  r["fases"] = fases;
  return r;
}

}  // namespace

std::string verificar(const std::string& nome, const std::vector<PainelColetado>& paineis,
                      Verificacao tipo) {
  // A blank name is reported alone and without a bullet; no other check runs until it is filled
  // in.
  if (py_strip(nome).empty()) return t("editor.erro_nome");
  std::vector<Json> fases;
  for (const PainelColetado& p : paineis) fases.push_back(p.fase);

  std::vector<std::string> problemas;
  // The passes append to one list, so their order here is the order of the messages shown, grouped
  // by pass and not by phase.
  passada_tempos(fases, problemas);
  // Only this pass depends on the kind of check; the others run for every kind.
  if (tipo == Verificacao::salvar) passada_conteudo(fases, problemas);
  passada_criterio_tempo(fases, problemas);
  passada_sessao(fases, problemas);
  passada_alvo(paineis, problemas);

  std::string texto;
  // The separator depends on whether the text is still empty: problems a and b give "• a\n• b",
  // and no problems leave an empty text.
  for (const std::string& p : problemas) texto += (texto.empty() ? "• " : "\n• ") + p;
  return texto;
}

Json registro_experimento(const CamposExperimento& campos, const std::vector<Json>& fases) {
  const auto [tempo, tempo_indefinido] = calcular_tempo_total(fases);
  const auto [reforcos, reforcos_indefinido] = calcular_total_reforcos(fases);
  Json r = conteudo(campos, fases);
  r["tempo_total_min"] = tempo;
  // The flag has to be read with the total: time criteria "10" and "" store 10 with the flag true,
  // so 10 is then only a partial sum.
  r["tempo_total_indefinido"] = tempo_indefinido;
  r["reforcos_total"] = reforcos;
  r["reforcos_indefinido"] = reforcos_indefinido;
  // Both nulls are placeholders that `GravacaoEditor::gravar` replaces before storing. Assigning
  // to an existing key keeps its place, so they stay ahead of keys carried over from the stored
  // entry.
  r["id"] = nullptr;
  r["criado_em"] = nullptr;
  return r;
}

Json registro_pre_teste(const CamposExperimento& campos, const std::vector<Json>& fases,
                        const Json& experimento_aberto) {
  Json r = conteudo(campos, fases);
  // The opened experiment's identity is carried along, and a new experiment has null for both
  // keys; unlike the saved record, this one holds no totals.
  r["id"] = identidade(experimento_aberto, "id");
  r["criado_em"] = identidade(experimento_aberto, "criado_em");
  return r;
}

bool experimento_presente(const Json& experimento) {
  // Null and an empty object both mean that no experiment is open. `gravar` relies on this to
  // choose between the opened entry and a newly created one.
  return !experimento.is_null() && !(experimento.is_object() && experimento.empty());
}

}  // namespace vorelian::telas::editor
