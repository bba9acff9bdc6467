// The Python-compatible value rules: printing, rounding, floor division, white
// space, Unicode case and line breaks, code points and file names.
#include "comum/python.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace vorelian::comum {
namespace {

using nlohmann::ordered_json;

// Holds the helpers to the results Python gives, mostly through tables of input and expected
// output. Text goes in and out as UTF-8, but lengths, padding, case and white space are worked out
// on code points. Failures are reported in two ways: integer parsing returns an empty optional,
// while division and rounding throw, with separate exception types for an undefined result and for
// one that does not fit.
TEST(PyStr, PrintsValuesAsThePythonLanguageDoes) {
  // Text prints bare at the top level but quoted and escaped inside a container. Single quotes are
  // the default; double quotes are used when the text has a single quote and no double one, and
  // with both the single quote is escaped. Printable characters such as é stay, while the no-break
  // space becomes \xa0.
  const struct {
    ordered_json valor;
    const char* texto;
  } casos[] = {
      {nullptr, "None"},
      {true, "True"},
      {false, "False"},
      {12, "12"},
      {12.0, "12.0"},
      {0.1, "0.1"},
      {-0.0, "-0.0"},
      {"texto 'cru'", "texto 'cru'"},
      {ordered_json::array({1, "a", nullptr, 2.5, false}), "[1, 'a', None, 2.5, False]"},
      {ordered_json({{"k", "it's"}, {"a", {1}}}), R"({'k': "it's", 'a': [1]})"},
      {ordered_json::array({"tab\t\\ \x01 é \xC2\xA0 '\""}), R"(['tab\t\\ \x01 é \xa0 \'"'])"},
      {ordered_json::array({"\xE2\x80\xA8 😀"}), R"(['\u2028 😀'])"},
  };
  for (const auto& c : casos) EXPECT_EQ(py_str(c.valor), c.texto) << c.texto;
}

TEST(PyFloatRepr, ShortestRoundTripWithPythonLayout) {
  // Exponents start at 1e16 and below 0.0001, and have at least two digits, as in 1e-05. Infinity
  // keeps its sign but NaN loses it.
  const struct {
    double x;
    const char* texto;
  } casos[] = {
      {0.0, "0.0"},
      {100.0, "100.0"},
      {0.1 + 0.2, "0.30000000000000004"},
      {1e16, "1e+16"},
      {9999999999999998.0, "9999999999999998.0"},
      {1.5e300, "1.5e+300"},
      {0.0001, "0.0001"},
      {0.00012, "0.00012"},
      {0.00001, "1e-05"},
      {-1.25e-7, "-1.25e-07"},
      {123456.789, "123456.789"},
      {5e-324, "5e-324"},
      {std::numeric_limits<double>::infinity(), "inf"},
      {-std::numeric_limits<double>::infinity(), "-inf"},
      {-std::nan(""), "nan"},
  };
  for (const auto& c : casos) EXPECT_EQ(py_float_repr(c.x), c.texto) << c.texto;
}

TEST(PyVerdadeiro, FalsyValues) {
  for (const ordered_json& v :
       {ordered_json(nullptr), ordered_json(false), ordered_json(0), ordered_json(0.0),
        ordered_json(-0.0), ordered_json(""), ordered_json::array(), ordered_json::object()})
    EXPECT_FALSE(py_verdadeiro(v)) << v.dump();
  // Only emptiness makes text or a list false, so "0" and [0] are true. NaN is true because it is
  // not equal to zero.
  for (const ordered_json& v :
       {ordered_json(true), ordered_json(-1), ordered_json(0.001), ordered_json(" "),
        ordered_json("0"), ordered_json::array({0}), ordered_json(std::nan(""))})
    EXPECT_TRUE(py_verdadeiro(v)) << v.dump();
}

TEST(PyInt, TextToInteger) {
  // An underscore is accepted only singly and between digits. Some literals are split in two
  // because a hex escape takes every hex digit after it: "\x1c1" would be a single escape.
  const struct {
    std::string_view texto;
    std::optional<int64_t> valor;
  } casos[] = {
      {"42", 42},
      {"  -7\n", -7},
      {"+0010", 10},
      {"\xC2\xA0"
       "5\xE3\x80\x80",
       5},  // NBSP and ideographic space count as white space
      {"1_000", 1000},
      {"\x1c"
       "1",
       std::nullopt},  // str.isspace, but not white space to int()
      {"9223372036854775807", INT64_MAX},
      {"-9223372036854775808", INT64_MIN},
      {"9223372036854775808", std::nullopt},
      {"-9223372036854775809", std::nullopt},
      {"99999999999999999999999", std::nullopt},
      {"", std::nullopt},
      {"  ", std::nullopt},
      {"-", std::nullopt},
      {"- 1", std::nullopt},
      {"1.0", std::nullopt},
      {"1e3", std::nullopt},
      {"0x10", std::nullopt},
      {"_1", std::nullopt},
      {"1_", std::nullopt},
      {"1__0", std::nullopt},
      {"\xD9\xA3", std::nullopt},  // a non-ASCII digit
  };
  for (const auto& c : casos) EXPECT_EQ(py_int(c.texto), c.valor) << c.texto;
}

TEST(FloorDivision, RoundsTowardsMinusInfinity) {
  // Each row satisfies a = q * b + r, with r taking the sign of b: -7 over 2 is -3.5, which floors
  // to -4 and leaves -7 + 8 = 1.
  const struct {
    int64_t a, b, q, r;
  } casos[] = {
      {7, 2, 3, 1},   {-7, 2, -4, 1}, {7, -2, -4, -1},       {-7, -2, 3, -1},
      {-6, 3, -2, 0}, {0, -5, 0, 0},  {INT64_MIN, -1, 0, 0},
  };
  for (const auto& c : casos) {
    // The row dividing INT64_MIN by -1 has no quotient that fits, so its q is a placeholder and
    // only the remainder is compared. C++ leaves even that % undefined, so mod_piso cannot simply
    // apply the operator.
    if (c.b != -1) {
      EXPECT_EQ(div_piso(c.a, c.b), c.q) << c.a << " // " << c.b;
    }
    EXPECT_EQ(mod_piso(c.a, c.b), c.r) << c.a << " % " << c.b;
  }
  EXPECT_THROW(div_piso(int64_t{1}, int64_t{0}), std::domain_error);
  EXPECT_THROW(mod_piso(int64_t{1}, int64_t{0}), std::domain_error);
  EXPECT_THROW(div_piso(INT64_MIN, int64_t{-1}), std::overflow_error);

  // In the last row the exact remainder is just under 1 and rounds to 1, so a floating remainder
  // can equal its divisor.
  const struct {
    double a, b, q, r;
  } reais[] = {
      {7.5, 2, 3, 1.5},
      {-7.5, 2, -4, 0.5},
      {7.5, -2, -4, -0.5},
      {-1e-300, 1, -1, 1},
  };
  for (const auto& c : reais) {
    EXPECT_EQ(div_piso(c.a, c.b), c.q) << c.a << " // " << c.b;
    EXPECT_EQ(mod_piso(c.a, c.b), c.r) << c.a << " % " << c.b;
  }
  EXPECT_TRUE(std::signbit(mod_piso(6.0, -3.0)));  // zero takes the divisor's sign
  EXPECT_THROW(div_piso(1.0, 0.0), std::domain_error);
}

TEST(Rounding, HalvesToEvenOnTheStoredValue) {
  // Only values stored exactly are true ties: 0.125 goes to the even 0.12 and 0.375 to 0.38. The
  // double for 2.675 lies slightly below it and gives 2.67, whereas multiplying by 100 first would
  // give 267.5, a false tie that rounds to 2.68.
  const struct {
    double x;
    int casas;
    double r;
    const char* fixo;
  } casos[] = {
      {0.5, 0, 0.0, "0"},
      {1.5, 0, 2.0, "2"},
      {2.5, 0, 2.0, "2"},
      {-2.5, 0, -2.0, "-2"},
      {0.125, 2, 0.12, "0.12"},
      {0.375, 2, 0.38, "0.38"},
      {2.675, 2, 2.67, "2.67"},
      {1.005, 2, 1.0, "1.00"},
      {0.15, 1, 0.1, "0.1"},
      {0.25, 1, 0.2, "0.2"},
      {-0.001, 2, -0.0, "-0.00"},
      {123.456, 1, 123.5, "123.5"},
      {1e20, 2, 1e20, "100000000000000000000.00"},
  };
  for (const auto& c : casos) {
    EXPECT_EQ(py_round(c.x, c.casas), c.r) << c.x << ", " << c.casas;
    EXPECT_EQ(formatar_fixo(c.x, c.casas), c.fixo) << c.x << ", " << c.casas;
  }
  // Equality treats -0.0 and 0.0 as the same, so the sign needs a check of its own.
  EXPECT_TRUE(std::signbit(py_round(-0.4, 0)));
  EXPECT_EQ(formatar_fixo(-std::nan(""), 2), "nan");
  EXPECT_EQ(formatar_fixo(-INFINITY, 1), "-inf");
  EXPECT_THROW(py_round(1.0, -1), std::invalid_argument);

  const struct {
    double x;
    int64_t r;
  } inteiros[] = {{0.5, 0}, {1.5, 2}, {2.5, 2}, {-0.5, 0}, {-1.5, -2}, {2.4999, 2}, {-2.6, -3}};
  for (const auto& c : inteiros) EXPECT_EQ(py_round_int(c.x), c.r) << c.x;
  EXPECT_THROW(py_round_int(NAN), std::domain_error);
  // 1e19 is above the largest int64_t, about 9.22e18.
  EXPECT_THROW(py_round_int(1e19), std::overflow_error);
}

TEST(WhiteSpace, PythonSetAndStrip) {
  for (char32_t c :
       {U'\t', U'\n', U'\v', U'\f', U'\r', U'\x1c', U'\x1f', U' ', U'\x85', U'\xa0', U'\u1680',
        U'\u2000', U'\u200a', U'\u2028', U'\u2029', U'\u202f', U'\u205f', U'\u3000'})
    EXPECT_TRUE(py_isspace(c)) << static_cast<unsigned>(c);
  // U+180E, U+200B and U+FEFF are invisible or blank but are not white space to Python, so
  // stripping must leave them.
  for (char32_t c : {U'a', U'\0', U'\x1b', U'\u180e', U'\u200b', U'\ufeff', U'_'})
    EXPECT_FALSE(py_isspace(c)) << static_cast<unsigned>(c);

  const std::string texto = "\xE3\x80\x80 \tá b\xC2\xA0\n";
  EXPECT_EQ(py_strip(texto), "á b");
  EXPECT_EQ(py_lstrip(texto), "á b\xC2\xA0\n");
  EXPECT_EQ(py_rstrip(texto), "\xE3\x80\x80 \tá b");
  EXPECT_EQ(py_strip(" \u200b "), "\u200b");
  EXPECT_EQ(py_strip("\n\n"), "");
}

TEST(PyLower, FullUnicodeMapping) {
  EXPECT_EQ(py_lower("ÁRVORE Ção"), "árvore ção");
  EXPECT_EQ(py_lower("İ"), "i\xCC\x87");  // one code point becomes two
  // Capital sigma depends on its place: it becomes ς at the end of a word and σ at the start of
  // the next, so letters cannot be mapped one at a time without context.
  EXPECT_EQ(py_lower("ΟΔΟΣ ΣΑ"), "οδος σα");
  EXPECT_EQ(py_lower("ÆØ ẞ"), "æø ß");
}

TEST(PyUpper, FullUnicodeMapping) {
  EXPECT_EQ(py_upper("identificação"), "IDENTIFICAÇÃO");
  EXPECT_EQ(py_upper("straße"), "STRASSE");  // one code point becomes two
}

TEST(PySplitlines, FullBreakSet) {
  using V = std::vector<std::string>;
  // "\r\n" is one break but "\n\r" is two. A break at the end adds no empty line after it, and
  // 0x1f, although white space, does not split.
  const struct {
    std::string texto;
    V linhas;
  } casos[] = {
      {"", {}},
      {"\n", {""}},
      {"a", {"a"}},
      {"a\nb\n", {"a", "b"}},
      {"a\r\nb\rc\n\nd", {"a", "b", "c", "", "d"}},
      {"a\n\r", {"a", ""}},
      {"1\v2\f3\x1c"
       "4\x1d"
       "5\x1e"
       "6",
       {"1", "2", "3", "4", "5", "6"}},
      {"x\xC2\x85y\xE2\x80\xA8z\xE2\x80\xA9w", {"x", "y", "z", "w"}},
      {"tab\there\x1f", {"tab\there\x1f"}},
  };
  for (const auto& c : casos) EXPECT_EQ(py_splitlines(c.texto), c.linhas) << c.texto;
}

TEST(CodePoints, LengthCutPadAndOrder) {
  EXPECT_EQ(py_len(""), 0u);
  // Five code points in ten bytes, so a byte count or a cut by bytes would give another answer.
  EXPECT_EQ(py_len("ação😀"), 5u);
  EXPECT_EQ(py_cortar("ação😀x", 5), "ação😀");
  EXPECT_EQ(py_cortar("ação", 2), "aç");
  EXPECT_EQ(py_cortar("ab", 10), "ab");
  EXPECT_EQ(py_ljust("ção", 5), "ção  ");
  EXPECT_EQ(py_rjust("7", 3, U'0'), "007");
  EXPECT_EQ(py_ljust("é", 3, U'·'), "é··");
  // Padding never shortens: text already wider than the width is returned whole.
  EXPECT_EQ(py_rjust("longo", 2), "longo");
  EXPECT_EQ(para_u32("aé😀"), U"aé😀");
  EXPECT_EQ(para_utf8(U"aé😀"), "aé😀");
  // A byte that is not valid UTF-8 is replaced by U+FFFD and raises no error.
  EXPECT_EQ(para_u32("a\xFF"), U"a\uFFFD");
  // Byte order of UTF-8 is code-point order, including above U+FFFF.
  EXPECT_LT(std::string("Z"), std::string("a"));
  // Comparing UTF-16 units would reverse this pair, since the emoji starts with 0xD83D, which is
  // below 0xFFFD.
  EXPECT_LT(std::string("\xEF\xBF\xBD"), std::string("😀"));
  EXPECT_LT(std::string("z"), std::string("é"));
}

TEST(FileNames, BaseNameAndExtension) {
  // Both kinds of slash separate, even mixed in one path, and a path ending in a slash has an
  // empty base name.
  const struct {
    std::string_view caminho, base;
  } bases[] = {
      {"a/b/c.txt", "c.txt"}, {"a\\b\\c.txt", "c.txt"}, {"a\\b/c", "c"}, {"pasta/", ""},
      {"..", ".."},           {"nome", "nome"},
  };
  for (const auto& c : bases) EXPECT_EQ(nome_base(c.caminho), c.base) << c.caminho;

  using P = std::pair<std::string, std::string>;
  // The last dot of the final component splits, unless only dots come before it: "..x" has no
  // extension, "..x.y" has ".y". Dots in folder names do not count. The two parts joined always
  // give back the path.
  const struct {
    std::string_view caminho;
    P partes;
  } extensoes[] = {
      {"foto.PNG", {"foto", ".PNG"}},
      {"a.tar.gz", {"a.tar", ".gz"}},
      {".bashrc", {".bashrc", ""}},
      {"..x", {"..x", ""}},
      {"..x.y", {"..x", ".y"}},
      {"sem", {"sem", ""}},
      {"fim.", {"fim", "."}},
      {"pasta.d/arquivo", {"pasta.d/arquivo", ""}},
      {"pasta.d\\.oculto", {"pasta.d\\.oculto", ""}},
      {"", {"", ""}},
  };
  for (const auto& c : extensoes) EXPECT_EQ(separar_extensao(c.caminho), c.partes) << c.caminho;
}

}  // namespace
}  // namespace vorelian::comum
