// What the history screen shows, worked out with no toolkit: the periods and
// columns it offers, its two formatters (a backend time stamp to a short
// local text, seconds to a duration), the machine label, the menus' values
// built from the records that arrived, the local filters, the column widths
// and the footer count. All texts are fixed Portuguese texts.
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

// The footer under the table: "1 sessão encontrada.", "25 sessões
// encontradas.", or with none shown "0 sessões (de 12 no período)." ("0
// sessões." when nothing was loaded).
std::string texto_rodape(size_t mostradas, size_t carregadas);

}  // namespace vorelian::telas::historico
