// Value rules of the language the system was first written in. Stored files,
// results and on-screen texts depend on them to the character: how a value
// prints ("True", "12.0"), which text counts as a number, how division and
// rounding treat negatives and halves, what counts as white space, and that
// lengths are counted in code points. Every layer uses these and never C++'s
// own, which differ in exactly those places.
//
// Text is UTF-8; an invalid byte is read as U+FFFD.
#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vorelian::comum {

// --- printing values ---

// str() of a value: null "None", booleans "True"/"False", floats as
// py_float_repr, a string as itself, lists and objects as they print
// ("[1, 'a', None]", "{'k': 2.5}").
std::string py_str(const nlohmann::ordered_json& valor);

// repr() of a value: as py_str, but a string is quoted and escaped ('a\n').
std::string py_repr(const nlohmann::ordered_json& valor);

// Shortest text that reads back as the same double: "12.0", "0.1", "1e+16",
// "1.5e-05", "inf", "-inf", "nan"; the exponent form starts at 1e16 and below 1e-4.
std::string py_float_repr(double x);

// Truthiness: null, false, 0, 0.0, "", [] and {} are false; all else true.
bool py_verdadeiro(const nlohmann::ordered_json& valor);

// --- numbers ---

// int() of text in base 10: white space around (py_isspace, less the ASCII
// separators \x1c..\x1f, as int() does), an optional
// sign, ASCII digits with single "_" between them. nullopt if the text is not
// such a number or does not fit in int64.
std::optional<int64_t> py_int(std::string_view texto);

// Floor division and modulo: the quotient rounds towards minus infinity and
// the remainder takes the divisor's sign (-7 // 2 == -4, -7 % 2 == 1).
// Throw std::domain_error when b is zero; div_piso throws std::overflow_error
// for INT64_MIN // -1.
int64_t div_piso(int64_t a, int64_t b);
int64_t mod_piso(int64_t a, int64_t b);
double div_piso(double a, double b);
double mod_piso(double a, double b);

// round(x, casas): the exact binary value of x rounded to `casas` decimals,
// exact halves to even (round(2.5) == 2, round(2.675, 2) == 2.67 because the
// stored value lies below the half). inf and nan come back unchanged.
// Requires casas >= 0 (throws std::invalid_argument otherwise).
double py_round(double x, int casas);

// round(x) with no digits: the nearest integer, halves to even. Throws
// std::domain_error for inf/nan and std::overflow_error outside int64.
int64_t py_round_int(double x);

// "%.Nf" % x: fixed with `casas` decimals, exact halves to even, "inf",
// "-inf", "nan" for the special values, "-0.00" kept for small negatives.
// Requires casas >= 0.
std::string formatar_fixo(double x, int casas);

// --- text ---

// str.isspace for one code point (the ASCII controls \t..\r and \x1c..\x1f,
// space, U+0085, U+00A0 and the Unicode space and separator characters).
bool py_isspace(char32_t c);

// strip() / lstrip() / rstrip() with no argument: remove py_isspace code points.
std::string py_strip(std::string_view texto);
std::string py_lstrip(std::string_view texto);
std::string py_rstrip(std::string_view texto);

// lower(): full Unicode lower-case, context-free except the final sigma
// ("İ" becomes two code points, "ΟΔΟΣ" becomes "οδος").
std::string py_lower(std::string_view texto);

// upper(): full Unicode upper-case ("ß" becomes "SS").
std::string py_upper(std::string_view texto);

// splitlines() without the line ends. Breaks: \n, \r, \r\n, \v, \f, \x1c,
// \x1d, \x1e, U+0085, U+2028, U+2029. A final break adds no empty line;
// "" gives no lines.
std::vector<std::string> py_splitlines(std::string_view texto);

// len(): number of code points.
size_t py_len(std::string_view texto);

// texto[:n] in code points.
std::string py_cortar(std::string_view texto, size_t n);

// ljust / rjust: pad with `preenchimento` to `largura` code points; a longer
// text comes back unchanged.
std::string py_ljust(std::string_view texto, size_t largura, char32_t preenchimento = U' ');
std::string py_rjust(std::string_view texto, size_t largura, char32_t preenchimento = U' ');

std::u32string para_u32(std::string_view texto);
std::string para_utf8(std::u32string_view texto);

// Ordering by code point needs no helper: std::string's operator< compares
// bytes as unsigned, which on UTF-8 is code-point order.

// --- file names ---

// Last component of a path split on both "/" and "\\" ("a\\b/c.txt" -> "c.txt",
// "pasta/" -> "").
std::string nome_base(std::string_view caminho);

// os.path.splitext with "/" and "\\" as separators: the extension starts at
// the last dot of the last component, unless only dots precede it
// (".bashrc" -> {".bashrc", ""}, "a.tar.gz" -> {"a.tar", ".gz"}).
std::pair<std::string, std::string> separar_extensao(std::string_view caminho);

}  // namespace vorelian::comum
