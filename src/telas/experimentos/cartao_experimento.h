// What one card of the experiments browser says, worked out from the
// experiment record and its laboratory status entry with no toolkit at all:
// the title, the two short dates, the info line, the laboratory warning, the
// laboratory-state and availability buttons, and the fixed-width phase
// summary. The screen only lays these texts out.
//
// Stored times are UTC ISO 8601 texts; the cards show them in the machine's
// local time, with the daylight-saving rule of that instant. Phase summaries
// line up in a monospaced font, so every width here counts code points.
#pragma once

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorelian::telas {

// --- Dates ------------------------------------------------------------------

// The instant of an ISO 8601 text: a date, or a date and a time after "T" or
// a space, with optional fractional seconds and an optional "Z" or offset; a
// text without zone, and a date alone (midnight), are UTC. nullopt for any
// other text.
std::optional<std::chrono::system_clock::time_point> parse_utc(std::string_view iso);

// That instant in local time as "%d/%m %H:%M"; "" for a value that is not
// such a text (none, empty, not text, not a date).
std::string fmt_data_curta(const nlohmann::ordered_json& iso);

// --- Phase summaries --------------------------------------------------------

// The compact schedule text: "FR3", "FI5s", "DRH3/4s", "Ext(2min)",
// "Ext(∞)"; parameters print as stored, "?" when missing; codes without a
// parameter of their own ("CRF", "LAG", unknown ones) print alone. `params`
// that is not an object counts as empty.
std::string resumir_esquema(std::string_view esquema, const nlohmann::ordered_json& params);

// One summary line for phase number `idx` (from 1): number, schedule,
// ending criteria, picture count, display and blank times, target figure
// (durations in the editor monitor's form, editor::fmt_seg) and between-phase
// type, in columns that widen but never cut, except the
// target figure, cut to 22 code points with "…". Missing keys take their
// defaults; a record that is not an object counts as empty. Never throws.
std::string resumir_fase(int64_t idx, const nlohmann::ordered_json& fase);

// --- The card ---------------------------------------------------------------

// What a click on the laboratory-state button asks for.
enum class AcaoLab { publicar, visibilidade, nenhuma };

struct BotaoCartao {
  std::string texto;
  std::string cor;
  std::string cor_hover;
};

struct EstadoLab {
  BotaoCartao botao;  // text of two lines
  AcaoLab acao = AcaoLab::nenhuma;
};

struct Cartao {
  std::string titulo;
  std::string datas;  // "" : the card has no dates label
  std::string info;
  std::string aviso;  // "" : the card has no warning label
  // Changed here since the version this machine last published or received.
  bool modificado_apos_pub = false;
  // Only for the profiles "professor" and "pesquisador".
  std::optional<EstadoLab> lab;
  // Only for an experiment without a laboratory status entry.
  std::optional<BotaoCartao> disponivel;
  std::vector<std::string> resumo;  // one line per phase, in order
};

// The card of `exp` (an experiment record as the store lists it) in
// environment `ambiente` for the session's profile `perfil`; `status` is the
// experiment's laboratory status entry, or nullptr when it has none.
// `lab_conhecido` false: the laboratory's states are unknown (it cannot be
// reached and none were ever read), so an experiment without an entry is not
// claimed to be unpublished. `alterado`: the copy holds changes made here
// since the version this machine last published or received
// (sync/versoes_locais.h); it counts only for a published experiment.
// Translated texts are looked up now, in the current language.
Cartao montar_cartao(const nlohmann::ordered_json& exp, const nlohmann::ordered_json* status,
                     std::string_view ambiente, std::string_view perfil, bool lab_conhecido = true,
                     bool alterado = false);

// Every text the laboratory-state button can show in `ambiente` (waiting
// for up to 99 machines), and both texts of the availability button there:
// a card's buttons are as wide as the widest text they can show, so that a
// change of state moves none of them.
std::vector<std::string> textos_estado_lab(std::string_view ambiente);
std::vector<std::string> textos_disponivel(std::string_view ambiente);

}  // namespace vorelian::telas
