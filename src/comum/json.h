// JSON text in the three forms stored files and queues use, and strict
// reading. Keys keep their insertion order (ordered_json). The writers print
// numbers as the original system did: floats as the shortest text that reads
// back the same ("12.0", "0.1", "1e+16"), integers without ".0"; inf and nan
// have no JSON form and are written as null.
//
// Reading is stricter than nlohmann's own: a byte-order mark or invalid
// UTF-8 makes a file damaged instead of being skipped or passed through, and
// so does any error of the JSON library (a number beyond the range of a
// double, say) or nesting deeper than PROFUNDIDADE_MAXIMA_JSON: the library
// parses without recursion, but copying, comparing and writing a value recurse
// once per level, so a deep enough document overflows the stack later.
// Every reader of outside JSON goes through analisar_json or ler_json.
#pragma once

#include <nlohmann/json.hpp>

#include "comum/arquivo.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace vorelian::comum {

// Indented by 2, "," at line ends and ": " after keys, non-ASCII kept, no
// final newline. Empty containers print as "[]" and "{}".
std::string json_indentado(const nlohmann::ordered_json& valor);

// One line, ", " and ": " separators, every non-ASCII code point (and DEL)
// as \uXXXX in lower-case hex, those above U+FFFF as a surrogate pair.
std::string json_linha_ascii(const nlohmann::ordered_json& valor);

// One line, ", " and ": " separators, non-ASCII kept.
std::string json_linha(const nlohmann::ordered_json& valor);

// All writers throw nlohmann::json::exception for a value they cannot write:
// type_error for a string that is not valid UTF-8, out_of_range for arrays or
// objects nested deeper than PROFUNDIDADE_MAXIMA_JSON.

bool utf8_valido(std::string_view texto);

// Most arrays and objects one document may hold inside each other, on
// reading and on writing; far beyond any document the system writes or reads.
inline constexpr int PROFUNDIDADE_MAXIMA_JSON = 512;

// Whether the JSON text `texto` nests arrays and objects more than `limite`
// levels deep. Brackets inside strings do not count; for text that is not
// JSON the answer means nothing (the parser refuses such text anyway).
bool aninhamento_excede(std::string_view texto, int limite = PROFUNDIDADE_MAXIMA_JSON);
bool comeca_com_bom(std::string_view texto);

enum class EstadoLeitura { ausente, danificado, ok };

struct LeituraJson {
  EstadoLeitura estado;
  nlohmann::ordered_json valor;  // null unless estado == ok
  std::string erro;              // why the file is damaged; empty otherwise
};

// Reads one JSON document taken from outside the program (a network reply,
// a queue line, a package member). danificado when it is not valid UTF-8, not
// one complete JSON value, or refused by the rules above; never ausente.
// Throws nothing but std::bad_alloc.
LeituraJson analisar_json(std::string_view texto);

// Reads a whole JSON file of ours through ler_arquivo_regular. ausente when
// nothing is at the path; danificado when it is a link, a FIFO, a device or
// a folder, holds more than `limite` bytes, cannot be read, starts with a
// BOM, is not valid UTF-8, nests too deep or is not one complete JSON value;
// ok otherwise. Never blocks.
LeituraJson ler_json(const std::filesystem::path& caminho,
                     std::uint64_t limite = LIMITE_ARQUIVO_PROPRIO);

// What ler_json makes of the bytes of a file of ours already read through
// ler_arquivo_regular (for a reader that keeps what it parsed from them).
LeituraJson analisar_arquivo_json(std::string_view texto);

// The file's value, or `padrao` when it is missing or damaged.
nlohmann::ordered_json ler_json_ou(const std::filesystem::path& caminho,
                                   nlohmann::ordered_json padrao);

}  // namespace vorelian::comum
