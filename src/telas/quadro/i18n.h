// The interface language of the whole process and the lookup of on-screen
// texts by key. Texts live in one flat JSON file per language in
// PASTA_IDIOMAS ("pt.json", "en.json", "es.json"), shipped beside the
// program. A screen looks its texts up when it builds its widgets, so a
// language change shows only on screens built afterwards.
//
// State: the current language code ("pt" until the first load) and its table
// of texts (empty until then, so every lookup returns its key). A load builds
// the new table whole and then swaps it in, so a lookup on any thread sees the
// old table or the new one, never a mix.
#pragma once

#include <nlohmann/json.hpp>

#include <array>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vorelian::telas {

struct IdiomaOferecido {
  std::string_view codigo;
  std::string_view rotulo;  // button label, never translated
};

// The languages the selector offers, in button order.
inline constexpr std::array<IdiomaOferecido, 3> IDIOMAS{{{"pt", "PT"}, {"en", "EN"}, {"es", "ES"}}};

// PASTA_DADOS / "idiomas".
std::filesystem::path PASTA_IDIOMAS();

// Sets the current language and loads its table. An empty `idioma` means the
// code stored under "idioma" in the settings file ("pt" when the file is
// missing or damaged, the key absent or not a text). When the language has no
// file (or the code is not a plain file name) the language becomes "pt" and
// "pt.json" is read. A file that cannot be read, is not UTF-8 JSON, starts
// with a byte-order mark or holds no object gives an empty table while the
// language stays as chosen: no other language's texts stand in. Members whose
// value is not a text are left out of the table. Never throws.
void carregar(std::string_view idioma = {});

// The code stored under "idioma" in the settings object `cfg` by the rule
// above ("pt" when absent or not a text), for a caller that already read it.
std::string idioma_guardado(const nlohmann::ordered_json& cfg);

// Stores `idioma` unchanged under "idioma" in the settings file (a damaged
// file is rewritten holding that key alone), then carregar(idioma). Throws
// what alterar_config throws when the file cannot be written; the current
// language and table are then unchanged.
void definir_idioma(std::string_view idioma);

std::string idioma_atual();

// Named values for the placeholders of a text; each prints as Python's str()
// would ("P01", 3, 2.5 -> "2.5", true -> "True").
using ValoresNomeados = std::vector<std::pair<std::string, nlohmann::ordered_json>>;

// The text stored under `chave` in the current table, or `chave` itself.
// Placeholders are plain names between braces ("Olá, {nome}!"); "{{" and "}}"
// stand for single braces. With no values the text comes back as written.
// With values, every placeholder is filled, or, when one names a missing
// value, has no name or a brace is unmatched, the text comes back unfilled,
// whole. Values the text does not use are ignored.
std::string t(std::string_view chave);
std::string t(std::string_view chave, const ValoresNomeados& valores);

// The placeholder names of `texto`, or nullopt when its braces do not follow
// the rules above (an unmatched brace, an empty or nested name).
std::optional<std::set<std::string>> campos_do_texto(std::string_view texto);

}  // namespace vorelian::telas
