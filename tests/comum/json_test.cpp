// The JSON text forms, UTF-8 validity, and what counts as a damaged file or a value
// nested too deep, on reading and on writing.
#include "comum/json.h"

#include <sys/stat.h>

#include <chrono>

#include "comum/arquivo.h"
#include "suporte/pastas_teste.h"

namespace vorelian::comum {
namespace {

namespace fs = std::filesystem;
using nlohmann::ordered_json;
using teste::TesteComPastas;

// Supplies one sample value to the three writers; the rest of the tests feed tables of text or
// files to the readers and compare the resulting state. analisar_json judges text, ler_json judges
// what stands at a path and adds a state for an absent file, and ler_json_ou turns every state but
// ok into the caller's default. The nesting limit is shared by reading and writing, so it is
// probed exactly at the limit and one level past it.
ordered_json exemplo() {
  ordered_json v;
  v["z"] = 1;  // insertion order, not alphabetical
  v["nome"] = "Olá 😀";
  v["taxa"] = 12.0;
  v["lista"] = {0.1, -3, true, nullptr};
  v["vazio"] = ordered_json::object();
  v["nada"] = ordered_json::array();
  return v;
}

TEST(JsonWriters, ThreeFormsOfTheSameValue) {
  // Spaces follow the colons and commas, which the library's own compact dump leaves out.
  EXPECT_EQ(json_linha(exemplo()),
            R"({"z": 1, "nome": "Olá 😀", "taxa": 12.0, "lista": [0.1, -3, true, null], )"
            R"("vazio": {}, "nada": []})");
  // Outside the basic plane a character takes two escapes: U+1F600 less 0x10000 is 0xF600, whose
  // upper ten bits give d83d and lower ten give de00.
  EXPECT_EQ(json_linha_ascii(exemplo()),
            R"({"z": 1, "nome": "Ol\u00e1 \ud83d\ude00", "taxa": 12.0, )"
            R"("lista": [0.1, -3, true, null], "vazio": {}, "nada": []})");
  // Empty containers stay on one line, while filled ones put each element on its own.
  EXPECT_EQ(json_indentado(exemplo()),
            "{\n"
            "  \"z\": 1,\n"
            "  \"nome\": \"Olá 😀\",\n"
            "  \"taxa\": 12.0,\n"
            "  \"lista\": [\n"
            "    0.1,\n"
            "    -3,\n"
            "    true,\n"
            "    null\n"
            "  ],\n"
            "  \"vazio\": {},\n"
            "  \"nada\": []\n"
            "}");
}

TEST(JsonWriters, NumbersAndEscapes) {
  // Floats keep a mark of their type, either ".0" or an exponent, and the switch to exponents
  // falls between 1e15 and 1e16. The integer 9007199254740993 is 2^53 + 1, which a double cannot
  // hold, so it would change if it passed through one.
  const struct {
    ordered_json valor;
    const char* linha_ascii;
  } casos[] = {
      {1e16, "1e+16"},
      {1e15, "1000000000000000.0"},
      {0.00001, "1e-05"},
      {-0.0, "-0.0"},
      {2.5, "2.5"},
      {1.0 / 3, "0.3333333333333333"},
      {std::nan(""), "null"},
      {9007199254740993LL, "9007199254740993"},
      {"a\"b\\c\n\t\x01\x7f", R"("a\"b\\c\n\t\u0001\u007f")"},
      {"/", R"("/")"},
  };
  for (const auto& c : casos) EXPECT_EQ(json_linha_ascii(c.valor), c.linha_ascii) << c.linha_ascii;
  // Only the ASCII form escapes 0x7f; here it is written as it is.
  EXPECT_EQ(json_linha(ordered_json("\x7f é")), "\"\x7f é\"");
}

TEST(Utf8, ValidityAndByteOrderMark) {
  const struct {
    std::string_view texto;
    bool valido;
  } casos[] = {
      {"", true},
      {"ação 😀", true},
      {"\xC3", false},              // truncated
      {"\xC0\xAF", false},          // overlong "/"
      {"\xED\xA0\x80", false},      // surrogate
      {"\xF4\x90\x80\x80", false},  // above U+10FFFF
      {"\xFF", false},
      {"a\x80", false},
  };
  for (const auto& c : casos) EXPECT_EQ(utf8_valido(c.texto), c.valido) << c.texto;
  EXPECT_TRUE(comeca_com_bom("\xEF\xBB\xBF{}"));
  // The mark counts only as the first three bytes, not wherever it occurs.
  EXPECT_FALSE(comeca_com_bom("{}\xEF\xBB\xBF"));
}

// Gives niveis opening brackets and as many closing ones, twice niveis characters in all. A
// negative count would become a huge size in the cast.
std::string aninhado(int niveis) {
  return std::string(static_cast<size_t>(niveis), '[') +
         std::string(static_cast<size_t>(niveis), ']');
}

TEST(AnalisarJson, EveryLibraryErrorAndExcessiveNestingIsDamage) {
  // The very deep texts must come back as damage, not exhaust the stack. Numbers too large for a
  // double are syntactically valid, so they reach a different library exception from malformed
  // text.
  const struct {
    std::string texto;
    EstadoLeitura estado;
  } casos[] = {
      {R"({"a": [1.5, -2, "x"]})", EstadoLeitura::ok},
      {"1e308", EstadoLeitura::ok},
      {"[1e400]", EstadoLeitura::danificado},  // beyond a double: out_of_range, not parse_error
      {R"({"a": -1e400})", EstadoLeitura::danificado},
      {aninhado(PROFUNDIDADE_MAXIMA_JSON), EstadoLeitura::ok},
      {aninhado(PROFUNDIDADE_MAXIMA_JSON + 1), EstadoLeitura::danificado},
      {"{\"a\": " + aninhado(100000) + "}", EstadoLeitura::danificado},
      {std::string(100000, '{'), EstadoLeitura::danificado},
      {"[\"\xC0\xAF\"]", EstadoLeitura::danificado},
      {"", EstadoLeitura::danificado},
  };
  for (const auto& c : casos) {
    const LeituraJson leitura = analisar_json(c.texto);
    EXPECT_EQ(leitura.estado, c.estado) << c.texto.substr(0, 40);
    // The message is filled exactly when the state is not ok, so callers can show it without a
    // further check.
    EXPECT_EQ(leitura.erro.empty(), c.estado == EstadoLeitura::ok) << c.texto.substr(0, 40);
  }
  // What is read within the limit can be written and read back.
  const LeituraJson fundo = analisar_json(aninhado(PROFUNDIDADE_MAXIMA_JSON));
  // Nested arrays with nothing inside need no separators, so the output is one opening and one
  // closing bracket per level.
  EXPECT_EQ(json_linha(fundo.valor).size(), 2u * PROFUNDIDADE_MAXIMA_JSON);
}

TEST(JsonWriters, RefuseValuesNestedBeyondTheLimit) {
  // The empty array is already level one, hence the loop from 1: with a limit of 3 it would wrap
  // twice, giving [[[]]].
  ordered_json fundo = ordered_json::array();
  for (int i = 1; i < PROFUNDIDADE_MAXIMA_JSON; ++i) fundo = ordered_json::array({fundo});
  EXPECT_NO_THROW(json_indentado(fundo));
  // The level over the limit is an object, showing that objects and arrays count alike.
  fundo = ordered_json::object({{"a", fundo}});
  EXPECT_THROW(json_indentado(fundo), nlohmann::json::out_of_range);
  EXPECT_THROW(json_linha(fundo), nlohmann::json::out_of_range);
  EXPECT_THROW(json_linha_ascii(fundo), nlohmann::json::out_of_range);
}

class LerJson : public TesteComPastas {
 protected:
  // Only a path: nothing exists there until a test writes it, which the check for a missing file
  // relies on.
  std::filesystem::path arquivo = pastas.raiz() / "v.json";
};

TEST_F(LerJson, SortsFilesIntoMissingDamagedAndGood) {
  EXPECT_EQ(ler_json(arquivo).estado, EstadoLeitura::ausente);
  // An empty file is damaged, not missing. So is a byte order mark before good JSON, or a second
  // value after the first.
  const struct {
    std::string conteudo;
    EstadoLeitura estado;
  } casos[] = {
      {R"({"b": 1, "a": [2]})", EstadoLeitura::ok},
      {"\xEF\xBB\xBF{}", EstadoLeitura::danificado},
      {"{\"a\": \"\xC3\"}", EstadoLeitura::danificado},
      {"{\"a\": 1", EstadoLeitura::danificado},
      {"{} {}", EstadoLeitura::danificado},
      {"", EstadoLeitura::danificado},
      {R"({"a": 1e400})", EstadoLeitura::danificado},
  };
  for (const auto& c : casos) {
    escrever_atomico(arquivo, c.conteudo);
    const LeituraJson leitura = ler_json(arquivo);
    EXPECT_EQ(leitura.estado, c.estado) << c.conteudo.substr(0, 40);
    EXPECT_EQ(leitura.erro.empty(), c.estado == EstadoLeitura::ok) << c.conteudo.substr(0, 40);
  }
  // The last table entry left a damaged file, so a good one is written again; "b" before "a" shows
  // that the order of the keys is kept.
  escrever_atomico(arquivo, R"({"b": 1, "a": [2]})");
  EXPECT_EQ(json_linha(ler_json(arquivo).valor), R"({"b": 1, "a": [2]})");
  std::filesystem::create_directory(pastas.raiz() / "pasta.json");
  EXPECT_EQ(ler_json(pastas.raiz() / "pasta.json").estado, EstadoLeitura::danificado);
}

// What stands in a file's place is never followed, waited on or read without
// bound: a link (even to a good file), a FIFO with no writer, a device, a
// file over the bound. Each is damage, told at once.
TEST_F(LerJson, ALinkAFifoADeviceOrAnOversizedFileIsDamageReadAtOnce) {
  const fs::path bom = pastas.raiz() / "bom.json";
  escrever_atomico(bom, "{}");
  const fs::path link_bom = pastas.raiz() / "link.json", zero = pastas.raiz() / "zero.json",
                 fifo = pastas.raiz() / "fifo.json", solto = pastas.raiz() / "solto.json";
  fs::create_symlink(bom, link_bom);
  fs::create_symlink("/dev/zero", zero);
  // A dangling link counts as damage, not as a missing file, since something does occupy the name.
  fs::create_symlink(pastas.raiz() / "nada", solto);
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const auto inicio = std::chrono::steady_clock::now();
  for (const fs::path& p : {link_bom, zero, fifo, solto})
    EXPECT_EQ(ler_json(p).estado, EstadoLeitura::danificado) << p;
  // "{}" is two bytes, so a bound of 1 refuses it and a bound of 2 accepts it.
  EXPECT_EQ(ler_json(bom, 1).estado, EstadoLeitura::danificado);
  EXPECT_EQ(ler_json(bom, 2).estado, EstadoLeitura::ok);
  EXPECT_LT(std::chrono::steady_clock::now() - inicio, std::chrono::seconds(30));
}

// Copying or writing a deeply nested value recurses once per level: such a
// file is damage, refused before anything walks it.
TEST_F(LerJson, NestingBeyondTheLimitIsDamage) {
  // Hides the function of the same name and adds text at the deepest level.
  const auto aninhado = [](int niveis, std::string dentro = "") {
    return std::string(static_cast<size_t>(niveis), '[') + dentro +
           std::string(static_cast<size_t>(niveis), ']');
  };
  // Brackets inside a string are not nesting. The escaped quote matters: a count that took it for
  // the end of the string would include the two brackets after it.
  const std::string brackets_in_text = "\"[[[{{\\\"[[\"";
  // In the second case the object is the last permitted level, so counting even one bracket from
  // the text would turn ok into damage.
  const struct {
    std::string conteudo;
    EstadoLeitura estado;
  } casos[] = {
      {aninhado(PROFUNDIDADE_MAXIMA_JSON), EstadoLeitura::ok},
      {aninhado(PROFUNDIDADE_MAXIMA_JSON - 1, "{\"a\": " + brackets_in_text + "}"),
       EstadoLeitura::ok},
      {aninhado(PROFUNDIDADE_MAXIMA_JSON + 1), EstadoLeitura::danificado},
      {aninhado(100000), EstadoLeitura::danificado},
  };
  for (const auto& c : casos) {
    escrever_atomico(arquivo, c.conteudo);
    const LeituraJson leitura = ler_json(arquivo);
    EXPECT_EQ(leitura.estado, c.estado) << c.conteudo.size();
    if (leitura.estado == EstadoLeitura::ok) {
      // Copying recurses to the full permitted depth. The form with = is needed because braces
      // could wrap the value in a new array.
      const ordered_json copia = leitura.valor;
      EXPECT_EQ(copia, leitura.valor);
    }
  }
}

TEST_F(LerJson, DefaultStandsInForMissingOrDamaged) {
  EXPECT_EQ(ler_json_ou(arquivo, {{"x", 1}}), ordered_json({{"x", 1}}));
  // The content would be [1] if the mark were skipped, so an empty array can only be the default.
  escrever_atomico(arquivo, "\xEF\xBB\xBF[1]");
  EXPECT_EQ(ler_json_ou(arquivo, ordered_json::array()), ordered_json::array());
  escrever_atomico(arquivo, "[1]");
  EXPECT_EQ(ler_json_ou(arquivo, ordered_json::array()), ordered_json({1}));
}

}  // namespace
}  // namespace vorelian::comum
