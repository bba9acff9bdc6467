// What a phase panel of the experiment editor holds, without the toolkit:
// the values a panel starts with when it is built from a stored phase record,
// the parameter fields each schedule shows, the phase record read back from
// the panel, the target-figure check along "Manter da fase anterior", and the
// small rules the panel follows for its target-figure menus and for the
// phase-count entry. The editor screen's widgets hold an EstadoFase and
// nothing else is remembered between calls.
//
// Stored records come from files written by hand, by older versions and by
// packages: every value is read totally, so no stored phase leaves a panel
// that cannot be built.
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vorelian::telas::editor {

using Json = nlohmann::ordered_json;

// Target-figure modes and between-phase types, stored in Portuguese whatever
// the interface language.
inline constexpr std::string_view SORTEADA = "Sorteada";
inline constexpr std::string_view FIXA = "Fixa";
inline constexpr std::string_view MANTER = "Manter da fase anterior";
inline constexpr std::string_view SEM_TEXTO = "Sem texto";
inline constexpr std::string_view SO_TEXTO = "Só texto";
inline constexpr std::string_view TEXTO_E_CAIXA = "Texto + caixa de resposta";

// The fixed-figure placeholder while no picture can be chosen.
inline constexpr std::string_view SEM_FIGURA = "—";

inline constexpr std::string_view TEXTO_ENTRE_FASES_PADRAO =
    "Fase concluída.\n\nAguarde para continuar.";

// --- Parameter fields -------------------------------------------------------

enum class TipoCampo {
  entrada,   // single-line entry
  menu_lag,  // option menu "1" to "8"
  menu_ext,  // option menu "1" to "10" with the no-inactivity check box
};

struct CampoParametro {
  std::string_view chave;   // parameter key, also the help-key suffix
  std::string_view rotulo;  // translation key of the label
  std::string_view padrao;  // shown when the stored parameters lack the key
  TipoCampo tipo = TipoCampo::entrada;
  int largura = 120;
  std::string_view sufixo;  // unit label after the entry; empty for none
};

// The fields of a schedule, in the order they are built and registered; none
// for CRF and any code outside the eleven.
std::vector<CampoParametro> campos_do_esquema(std::string_view esquema);

// The choices of an option-menu field.
std::vector<std::string> escolhas_do_menu(TipoCampo tipo);

// The first value of a field. For menu_ext, `sem_inatividade` is the check
// box's state and `texto` the menu's value.
struct ValorInicial {
  std::string texto;
  bool sem_inatividade = false;
};
ValorInicial valor_inicial(const CampoParametro& campo, const Json& params);

// The stored `params` of a record, or an empty object when missing or not an
// object.
Json parametros_armazenados(const Json& dados);

// --- Panel state ------------------------------------------------------------

// What the panel's widgets hold, as texts where they are entries.
struct EstadoFase {
  std::string esquema;
  std::string criterio_reforcos;
  bool sem_criterio_reforcos = false;
  std::string criterio_tempo_min;
  std::vector<std::string> estimulos;  // picture paths in selection order
  std::string n_min, n_seg;            // display time
  std::string x_min, x_seg;            // blank time
  std::string figura_alvo;
  std::string figura_fixa;
  std::vector<std::pair<std::string, std::string>> params;  // registration order
  std::string tipo_entre_fases;
  std::string texto_entre_fases;  // the text gallery's text
};

// The state a panel built from `dados` starts with; an empty record gives a
// new phase's defaults. `params` holds the first values of the starting
// schedule's fields (the empty text for a ticked no-inactivity box).
EstadoFase estado_inicial(const Json& dados);

// Display or blank time in seconds from its two field texts: an empty text is
// 0, a text that is not a whole number makes the pair 0; the sum is held at
// the 64-bit limits.
std::int64_t segundos_dos_campos(std::string_view minutos, std::string_view segundos);

// The phase record, its 13 keys in order, with `pasta_figuras` as the
// managed picture folder.
Json registro_fase(const EstadoFase& estado, const std::string& pasta_figuras);

// --- Target figure ----------------------------------------------------------

// A phase panel as the target-figure check sees it: its number and its
// collected record.
struct PainelColetado {
  std::int64_t indice = 1;
  Json fase;
};

// The check of the panel at `posicao` of `todas`: nullopt when acceptable,
// otherwise one of the four fixed texts.
std::optional<std::string> validar_figura_alvo(const std::vector<PainelColetado>& todas,
                                               std::size_t posicao);

// The target modes offered to phase `indice`, and the menu's width.
std::vector<std::string> modos_alvo(std::int64_t indice);
int largura_menu_alvo(std::int64_t indice);

// The fixed-figure choices: the selection's file names in order, or "—".
std::vector<std::string> escolhas_figura_fixa(const std::vector<std::string>& estimulos);

// The fixed figure kept when the choices are rebuilt: `atual` when it is one
// of them, else the first.
std::string figura_fixa_mantida(const std::string& atual, const std::vector<std::string>& escolhas);

// The first path of `estimulos` whose file name is exactly `nome`.
std::optional<std::string> caminho_da_figura(std::string_view nome,
                                             const std::vector<std::string>& estimulos);

// --- Phase count ------------------------------------------------------------

// The count typed in the phase-count entry: the number, or the translation
// key of the problem ("editor.erro_num_fases_invalido" or
// "editor.erro_num_fases_range").
struct LeituraNumFases {
  std::optional<std::int64_t> numero;
  std::string_view erro;
};
LeituraNumFases ler_num_fases(std::string_view texto);

inline constexpr std::int64_t MAX_FASES_APLICAR = 10;

}  // namespace vorelian::telas::editor
