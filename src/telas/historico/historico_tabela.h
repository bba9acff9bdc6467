// What the history screen shows, worked out with no toolkit: the periods and
// columns it offers, its two formatters (a backend time stamp to a short
// local text, seconds to a duration), the machine label, the menus' values
// built from the records that arrived, the local filters, the column widths
// the footer count, the texts of a row and of the details panel, and the CSV
// export. All texts are fixed Portuguese texts.
//
// A field present but null is shown and exported as if it were absent.
#pragma once

#include <nlohmann/json.hpp>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vorelian::telas::historico {

using Json = nlohmann::ordered_json;

struct Periodo {
  std::string_view rotulo;
  int dias;
};
inline constexpr std::array<Periodo, 4> PERIODOS{
    {{"7 dias", 7}, {"30 dias", 30}, {"90 dias", 90}, {"1 ano", 365}}};
// The days of the period labelled `rotulo`; 30 for any other text.
int dias_do_periodo(std::string_view rotulo);

struct Coluna {
  std::string_view titulo;
  int peso;
};
inline constexpr std::array<Coluna, 7> COLUNAS{{{"Data", 2},
                                                {"Máquina", 2},
                                                {"Experimento", 4},
                                                {"Sujeito", 2},
                                                {"Res.", 1},
                                                {"Ref.", 1},
                                                {"Concluído", 2}}};
// Pixel width of each column for screen width `sw`: (sw - 48) shared by
// weight, each at least 30.
std::array<int, COLUNAS.size()> larguras_colunas(int sw);

// "%d/%m %Hh%M" in local time of an ISO 8601 time stamp ("Z" or an offset:
// converted; no offset: already local). A text that does not read gives its
// first 10 code points; a missing, empty or non-text value gives "—".
std::string fmt_data(const Json& iso);

// "45s", "1m05s", "61m00s" (no hours); "—" for a value that is not a whole
// number of seconds (fractions are cut).
std::string fmt_dur(const Json& seg);

// "Máq. " + `numero_maquina` (1 when missing).
std::string label_maquina(const Json& registro);

// The machine menu's values ("Todas" then the distinct labels) and the
// experiment menu's ("Todos" then the distinct non-empty names), each sorted
// by code point.
std::pair<std::vector<std::string>, std::vector<std::string>> valores_menus(
    const std::vector<Json>& registros);

struct Filtros {
  std::string ambiente = "Todos";  // "Todos", "Aula" or "Pesquisa"
  std::string maquina = "Todas";   // "Todas" or a machine label
  std::string experimento = "Todos";
};
// The records that pass the three filters, in their order; "" and the
// "Todos"/"Todas" texts filter nothing.
std::vector<Json> aplicar_filtros(const std::vector<Json>& registros, const Filtros& filtros);
// Whether `filtros` lets every record through.
bool filtra_nada(const Filtros& filtros);

// The footer under the table: "1 sessão encontrada.", "25 sessões
// encontradas.", or with none shown "0 sessões (de 12 no período)." ("0
// sessões." when nothing was loaded).
std::string texto_rodape(size_t mostradas, size_t carregadas);

// The seven cell texts of a record's row, in column order: date, machine
// label, experiment ("—" when absent), pseudonym ("—" when absent or
// empty), responses, reinforcers (0 when absent), "✓" or "✗".
std::array<std::string, COLUNAS.size()> celulas(const Json& registro);

// Whether the session reached its normal end (`concluido` by truth value).
bool concluido(const Json& registro);

// The three lines of the details panel: experiment, pseudonym and start;
// machine, environment and duration; the counts and how the session ended.
std::array<std::string, 3> linhas_detalhe(const Json& registro);

// The exported columns, in order.
inline constexpr std::array<std::string_view, 13> COLUNAS_CSV{
    "iniciado_em",   "finalizado_em",   "duracao_segundos", "ambiente",       "experimento_nome",
    "sujeito",       "numero_maquina",  "total_respostas",  "total_erros",    "total_reforcos",
    "fase_final",    "total_fases",     "concluido"};

// The export file's bytes: a UTF-8 byte-order mark, the header row, then one
// row per record in its order; texts unchanged, numbers in decimal, flags as
// "True"/"False", an absent or null field empty.
std::string gerar_csv(const std::vector<Json>& registros);

}  // namespace vorelian::telas::historico
