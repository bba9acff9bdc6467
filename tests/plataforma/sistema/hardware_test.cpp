// The processor's identity read from /proc/cpuinfo: the lines a fingerprint
// has always been made of.
#include "plataforma/sistema/hardware.h"

#include <gtest/gtest.h>

#include "comum/arquivo.h"
#include "plataforma/sistema/processo.h"

namespace vorelian::sistema {
namespace {

using namespace std::chrono_literals;

TEST(IdentidadeProcessador, KeepsTheFirstFourNamingLines) {
  const std::string dois_processadores =
      "processor\t: 0\nvendor_id\t: GenuineIntel\ncpu family\t: 6\nmodel\t\t: 158\n"
      "model name\t: Intel(R) Core(TM) i7\nstepping\t: 10\nmicrocode\t: 0xf4\n\n"
      "processor\t: 1\nvendor_id\t: GenuineIntel\ncpu family\t: 6\nmodel\t\t: 158\n";
  struct Caso {
    const char* nome;
    std::string cpuinfo;
    std::optional<std::string> esperado;
  } casos[] = {
      {"the first processor's four lines, not the model name", dois_processadores,
       "vendor_id\t: GenuineIntel\ncpu family\t: 6\nmodel\t\t: 158\nstepping\t: 10\n"},
      {"a name followed by anything but blanks and a colon does not count",
       "models : 2\nmodel name: x\nstepping  :3\n vendor_id : y\nmodel:7",
       "stepping  :3\nmodel:7\n"},
      {"none of the lines", "processor : 0\nCPU implementer : 0x41\n", std::nullopt},
      {"empty", "", std::nullopt},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    EXPECT_EQ(identidade_processador(c.cpuinfo), c.esperado);
  }
}

// Fingerprints already stored (groups without an institution) were made from
// grep's answer: the file read directly must give the same text.
TEST(IdentidadeProcessador, MatchesWhatGrepPrintsOnThisMachine) {
  const ResultadoProcesso grep =
      executar_processo({"/usr/bin/grep", "--max-count=4", "--extended-regexp",
                         "^(vendor_id|cpu family|model|stepping)[[:space:]]*:", "/proc/cpuinfo"},
                        5s);
  const auto lida = identidade_processador(comum::ler_arquivo("/proc/cpuinfo"));
  if (grep.sucesso()) {
    EXPECT_EQ(lida, grep.saida);
  } else {
    EXPECT_EQ(lida, std::nullopt);
  }
  EXPECT_EQ(consultas_hardware().at(2)(5s), lida);
}

}  // namespace
}  // namespace vorelian::sistema
