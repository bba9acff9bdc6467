// The history screen's texts, filters and CSV export, with no toolkit; see
// historico_tabela.h.
#include "telas/historico/historico_tabela.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <set>

#include "comum/csv.h"
#include "comum/python.h"
#include "comum/tempo.h"
#include "sessao/valores.h"

namespace vorelian::telas::historico {
namespace {

namespace chr = std::chrono;

constexpr const char* TRACO = "—";

// Whether the time stamp carries a zone: a "Z", or a sign after the date.
bool tem_zona(std::string_view iso) {
  // The search for a sign starts at index 10 because the hyphens of "2024-03-05" sit at indices 4
  // and 7 and would otherwise pass for an offset. In "2024-03-05T10:00-03:00" the first match is
  // the "-" at index 16. A bare date of ten characters fails the size test and counts as having no
  // zone.
  return iso.find('Z') != std::string_view::npos ||
         (iso.size() > 10 && iso.find_first_of("+-", 10) != std::string_view::npos);
}

// The clock fields of `instante` read as UTC, as "%d/%m %Hh%M".
std::string campos_utc(chr::system_clock::time_point instante) {
  // Rounding down, rather than toward zero, keeps the remainder `instante - dia` at zero or more
  // even for instants before 1970, so the hour and minute are never negative.
  const auto dia = chr::floor<chr::days>(instante);
  const chr::year_month_day data{dia};
  // Seconds are dropped, not rounded: 10:05:59 gives "10h05".
  const chr::hh_mm_ss hora{chr::floor<chr::minutes>(instante - dia)};
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02u/%02u %02dh%02d", static_cast<unsigned>(data.day()),
                static_cast<unsigned>(data.month()), static_cast<int>(hora.hours().count()),
                static_cast<int>(hora.minutes().count()));
  return buf;
}

// The field under `chave`; nullptr when absent or null.
const Json* presente(const Json& registro, std::string_view chave) {
  const Json* v = sessao::campo(registro, chave);
  return v && !v->is_null() ? v : nullptr;
}

// str() of the field; `padrao` when absent or null.
std::string texto(const Json& registro, std::string_view chave, std::string_view padrao) {
  const Json* v = presente(registro, chave);
  return v ? comum::py_str(*v) : std::string(padrao);
}

// The field's text, "—" when it is absent or empty.
std::string texto_ou_traco(const Json& registro, std::string_view chave) {
  // With "" as the fallback, an absent, a null and an empty field all end in the same test and
  // give the same dash.
  std::string t = texto(registro, chave, "");
  return t.empty() ? TRACO : t;
}

// Turns the pointer from `presente` into a value that the formatters can take by reference. A null
// pointer becomes a JSON null, which `fmt_data` shows as a dash because it is not a string.
Json ou_nulo(const Json* v) {
  return v ? *v : Json();
}

}  // namespace

int dias_do_periodo(std::string_view rotulo) {
  for (const Periodo& p : PERIODOS)
    if (p.rotulo == rotulo) return p.dias;
  return 30;
}

std::array<int, COLUNAS.size()> larguras_colunas(int sw) {
  int total = 0;
  for (const Coluna& c : COLUNAS) total += c.peso;
  // The weights add up to 14, so a width of 1448 leaves 1400 and a unit of 100: "Data" gets 200,
  // "Experimento" 400 and "Res." 100. Each product is cut to whole pixels, so the sum stays within
  // `sw - 48` until the minimum of 30 applies. At 328 the unit is 20, the two narrowest columns
  // are raised from 20 to 30, and the sum is 300 instead of 280.
  const double unidade = static_cast<double>(sw - 48) / total;
  std::array<int, COLUNAS.size()> larguras{};
  for (size_t i = 0; i < COLUNAS.size(); ++i)
    larguras[i] = std::max(30, static_cast<int>(unidade * COLUNAS[i].peso));
  return larguras;
}

std::string fmt_data(const Json& iso) {
  if (!iso.is_string() || iso.get<std::string>().empty()) return TRACO;
  const std::string texto = iso.get<std::string>();
  const auto instante = comum::ler_iso(texto);
  if (!instante) return comum::py_cortar(texto, 10);
  // Only a stamp with a zone is converted. Without one the clock fields come back as they were
  // written, so "2024-03-05T14:30:00" gives "05/03 14h30" whatever the computer's zone.
  return tem_zona(texto) ? comum::formatar_local(*instante, "%d/%m %Hh%M") : campos_utc(*instante);
}

std::string fmt_dur(const Json& seg) {
  const auto n = sessao::inteiro_truncado(seg);
  if (!n) return TRACO;
  // Negative values also leave here, as in "-5s", so the division below sees only 60 and above and
  // the remainder is between 0 and 59. For 65 that is 65 / 60 = 1 and 65 % 60 = 5, hence "1m05s".
  if (*n < 60) return std::to_string(*n) + "s";
  char resto[8];
  std::snprintf(resto, sizeof resto, "%02d", static_cast<int>(*n % 60));
  return std::to_string(*n / 60) + "m" + resto + "s";
}

std::string label_maquina(const Json& registro) {
  // A record with no machine number gets the same label as one numbered 1. The menu and the filter
  // both go through this function, so the two are listed and filtered as one machine.
  return "Máq. " + texto(registro, "numero_maquina", "1");
}

std::pair<std::vector<std::string>, std::vector<std::string>> valores_menus(
    const std::vector<Json>& registros) {
  // The sets drop duplicates and sort by bytes, which for UTF-8 is code point order. Labels are
  // compared as text, so "Máq. 10" comes before "Máq. 2".
  std::set<std::string> maquinas, experimentos;
  for (const Json& r : registros) {
    maquinas.insert(label_maquina(r));
    const std::string nome = texto(r, "experimento_nome", "");
    if (!nome.empty()) experimentos.insert(nome);
  }
  // The catch-all text must stay first: the screen falls back to the front value when the current
  // choice is no longer on offer.
  std::vector<std::string> menu_maquinas{"Todas"}, menu_experimentos{"Todos"};
  menu_maquinas.insert(menu_maquinas.end(), maquinas.begin(), maquinas.end());
  menu_experimentos.insert(menu_experimentos.end(), experimentos.begin(), experimentos.end());
  return {menu_maquinas, menu_experimentos};
}

namespace {

bool ativo(const std::string& valor, const char* todos) {
  return !valor.empty() && valor != todos;
}

}  // namespace

bool filtra_nada(const Filtros& f) {
  return !ativo(f.ambiente, "Todos") && !ativo(f.maquina, "Todas") &&
         !ativo(f.experimento, "Todos");
}

std::vector<Json> aplicar_filtros(const std::vector<Json>& registros, const Filtros& f) {
  // The menu offers "Aula" and "Pesquisa" while the records hold lower-case values, so the choice
  // is lowered once, before the loop.
  const std::string ambiente = comum::py_lower(f.ambiente);
  std::vector<Json> resultado;
  for (const Json& r : registros) {
    // A record with no environment reads as "" here and is left out as soon as an environment is
    // chosen.
    if (ativo(f.ambiente, "Todos") && texto(r, "ambiente", "") != ambiente) continue;
    if (ativo(f.maquina, "Todas") && label_maquina(r) != f.maquina) continue;
    if (ativo(f.experimento, "Todos") &&
        texto(r, "experimento_nome", "") != f.experimento)
      continue;
    resultado.push_back(r);
  }
  return resultado;
}

std::string texto_rodape(size_t mostradas, size_t carregadas) {
  if (mostradas == 0) {
    return "0 sessões" +
           (carregadas > 0 ? " (de " + std::to_string(carregadas) + " no período)" : "") + ".";
  }
  const bool uma = mostradas == 1;
  return std::to_string(mostradas) + (uma ? " sessão encontrada." : " sessões encontradas.");
}

bool concluido(const Json& registro) {
  const Json* v = presente(registro, "concluido");
  return v && comum::py_verdadeiro(*v);
}

std::array<std::string, COLUNAS.size()> celulas(const Json& registro) {
  // The list below is positional and must follow the order of COLUNAS. An experiment name that is
  // present but empty stays blank, since `texto` uses its fallback only for absent or null; the
  // `sujeito` cell shows the dash for an empty text too.
  const bool fim = concluido(registro);
  return {fmt_data(ou_nulo(presente(registro, "iniciado_em"))),
          label_maquina(registro),
          texto(registro, "experimento_nome", TRACO),
          texto_ou_traco(registro, "sujeito"),
          texto(registro, "total_respostas", "0"),
          texto(registro, "total_reforcos", "0"),
          fim ? "✓" : "✗"};
}

std::array<std::string, 3> linhas_detalhe(const Json& registro) {
  // Only the exact value "aula" is shown as "Aula"; any other value, or none, reads "Pesquisa".
  const bool aula = texto(registro, "ambiente", "") == "aula";
  return {
      texto(registro, "experimento_nome", TRACO) + "  —  " + texto_ou_traco(registro, "sujeito") +
          "  —  " + fmt_data(ou_nulo(presente(registro, "iniciado_em"))),
      label_maquina(registro) + "  ·  " + (aula ? "Aula" : "Pesquisa") + "  ·  Duração: " +
          fmt_dur(ou_nulo(presente(registro, "duracao_segundos"))),
      "Respostas: " + texto(registro, "total_respostas", "0") +
          "    Erros: " + texto(registro, "total_erros", "0") +
          "    Reforços: " + texto(registro, "total_reforcos", "0") +
          "    Fase final: " + texto(registro, "fase_final", "1") + " de " +
          texto(registro, "total_fases", "1") + "    " +
          (concluido(registro) ? "Concluído" : "Interrompido")};
}

std::string gerar_csv(const std::vector<Json>& registros) {
  // The three bytes are the UTF-8 byte-order mark, by which spreadsheet programs recognise the
  // encoding and show the accents correctly.
  std::string saida = "\xEF\xBB\xBF";
  std::vector<std::string> campos(COLUNAS_CSV.begin(), COLUNAS_CSV.end());
  comum::escrever_linha_csv(saida, campos);
  for (const Json& r : registros) {
    // Every slot is overwritten for each record, with "" for an absent field, so no value of the
    // previous row or of the header carries over in the reused vector.
    for (size_t i = 0; i < COLUNAS_CSV.size(); ++i) campos[i] = texto(r, COLUNAS_CSV[i], "");
    comum::escrever_linha_csv(saida, campos);
  }
  return saida;
}

}  // namespace vorelian::telas::historico
