// Rows the session records in memory, in the column order of the results
// file, and the session's click count per figure.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vorelian::sessao {

// Clicks per figure name since the session began, in the order the names
// were first met (a phase adds its stimuli's names at its start).
using ContagemFiguras = std::vector<std::pair<std::string, std::int64_t>>;

// One second of display.
struct LinhaP1 {
  std::int64_t tempo = 0;  // display seconds since the session began
  std::int64_t fase = 0;   // 1-based
  // Counts of every figure met so far, in ContagemFiguras order, then zeros
  // up to nine values. The results file widens it to its click columns.
  std::vector<std::int64_t> cliques;
  std::int64_t pontos = 0;
  std::string progresso;
  std::int64_t quantidade_figuras = 0;  // the phase's pictures that loaded
  std::string figura_alvo;              // "—" when the phase has none
  std::int64_t lag_apresentado = 0;
  std::int64_t lag_apresentado_acumulado = 0;
  std::optional<double> u;  // unpredictability; none when not reported
  std::int64_t cliques_vazia_exibicao = 0;
  std::array<std::string, 9> grade;  // figure names, "vazio" for an empty cell
  bool operator==(const LinhaP1&) const = default;
};

// One second of blank screen.
struct LinhaP2 {
  std::int64_t fase = 0;
  std::int64_t ocorrencia_vazia = 0;  // blank screens begun since the session began
  std::int64_t cliques_vazia = 0;     // clicks on the blank screen since then
  bool operator==(const LinhaP2&) const = default;
};

// One confirmed between-phase text.
struct LinhaP3 {
  std::int64_t fase = 0;  // the phase that had ended
  std::string texto;      // its first 200 characters
  std::string resposta;   // stripped; empty without an answer box
  bool operator==(const LinhaP3&) const = default;
};

}  // namespace vorelian::sessao
