// The crash event's data: short, valid text, and no folder names.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "comum/python.h"
#include "shell/registro_crash.h"

namespace vorelian {
namespace {

// Checks how dados_crash turns a type name and a message into crash data, and how nome_tipo names
// an exception. The first test passes quoted, bracketed and bare paths and expects the last
// component of each to remain, while text such as Tcl/Tk stays whole. The second covers the length
// limit, the defaults and the repair of invalid bytes.
TEST(RegistroCrash, MessageKeepsBaseNamesOnly) {
  struct Caso {
    std::string mensagem, esperada;
  };
  for (const Caso& c : {
           Caso{R"(cannot write "/home/ana/Documents/x.csv": Permission denied)",
                R"(cannot write "x.csv": Permission denied)"},
           Caso{"open /home/ana/dados/ failed", "open dados failed"},
           Caso{"filesystem error: cannot create [/home/ana/a b/c]",
                "filesystem error: cannot create [c]"},
           Caso{R"(copy "/home/ana/My Documents/a.png" to '/tmp/x y/')",
                R"(copy "a.png" to 'x y')"},
           Caso{"could not start Tcl/Tk: no display", "could not start Tcl/Tk: no display"},
           Caso{"open ~/dados/x.csv", "open x.csv"},
           Caso{"no screen named \"nenhuma\"", "no screen named \"nenhuma\""},
       }) {
    EXPECT_EQ(dados_crash("std::runtime_error", c.mensagem)["mensagem"], c.esperada) << c.mensagem;
  }
}

TEST(RegistroCrash, MessageIsCutTo300CharactersOfValidText) {
  // The two-byte ç lies past the cut, so the expected result is plain a's.
  const auto dados = dados_crash("", std::string(1000, 'a') + "ç");
  EXPECT_EQ(dados["tipo"], "Unknown");
  EXPECT_EQ(dados["mensagem"], std::string(300, 'a'));
  EXPECT_EQ(dados["traceback"], "");

  const auto acentos = dados_crash("E", std::string(400, '\xC3') + "x");
  // The limit counts characters, not bytes: 300 replacement characters take 900 bytes in UTF-8.
  EXPECT_EQ(comum::py_len(acentos["mensagem"].get<std::string>()), 300u);
  EXPECT_NO_THROW((void)acentos.dump());  // invalid bytes became U+FFFD
}

TEST(RegistroCrash, TypeNameIsReadable) {
  EXPECT_EQ(nome_tipo(std::out_of_range("x")), "std::out_of_range");
}

}  // namespace
}  // namespace vorelian
