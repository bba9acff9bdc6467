// Reading values out of stored phase records.
//
// Records come from JSON files written by the editor, by older versions and by
// hand, so every reader here accepts any JSON value and falls back quietly.
// Whole numbers are read into 64-bit integers; a value outside that range
// counts as not a number.
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vorelian::sessao {

using Json = nlohmann::ordered_json;

// The value under `chave`, or null when `registro` is not an object or lacks
// the key.
const Json* campo(const Json& registro, std::string_view chave);

// str() of the stored value; `padrao` when the key is missing.
std::string texto_campo(const Json& registro, std::string_view chave, std::string_view padrao);

// A whole number stored as an integer or as the text of one (sign and blanks
// allowed). Fractions, floats, booleans and out-of-range values: nullopt.
std::optional<std::int64_t> inteiro_estrito(const Json& valor);

// A whole number of seconds: integers as they are, real numbers truncated
// toward zero, texts of integers. Anything else: nullopt.
std::optional<std::int64_t> inteiro_truncado(const Json& valor);

// An ending criterion (`criterio_tempo_min`, `criterio_reforcos`): nullopt
// when the stored text is blank, missing or not a whole number.
std::optional<std::int64_t> criterio(const Json& fase, std::string_view chave);

// a * b, held at the int64 limits instead of overflowing.
std::int64_t multiplicar_saturado(std::int64_t a, std::int64_t b);

// a + b, held at the int64 limits likewise.
std::int64_t somar_saturado(std::int64_t a, std::int64_t b);

}  // namespace vorelian::sessao
