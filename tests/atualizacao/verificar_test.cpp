// Which version is newer: dotted whole numbers compared from the left.
#include "atualizacao/verificar.h"

#include <gtest/gtest.h>

namespace vorelian::atualizacao {
namespace {

using nlohmann::ordered_json;

// Passes pairs of JSON values to versao_maior() and expects true only where the first is strictly
// newer.
TEST(VersaoMaior, ComparesDottedWholeNumbersFromTheLeft) {
  struct Caso {
    ordered_json nova, atual;
    bool maior;
  };
  const Caso casos[] = {
      {"1.4.3", "1.4.2", true},
      {"1.4.2", "1.4.2", false},
      {"1.4.10", "1.4.9", true},
      {"1.10", "1.9", true},
      {"2", "1.9.9", true},
      {"1.4.2", "1.4", true},
      {"1.4.0", "1.4", true},
      {"1.4", "1.4.0", false},
      {"1.3.9", "1.4", false},
      {" 1.5\t", "1.4.2", true},
      {"1. 5", "1.4.2", true},
      {"+1.5", "1.4.2", true},
      {1.5, "1.4.2", true},
      {2, "1.4.2", true},
      // Not a version: reads as 0.0.0.
      {"v1.5", "1.4.2", false},
      {"1.5-beta", "1.4.2", false},
      {"1..5", "1.4.2", false},
      {"", "1.4.2", false},
      {nullptr, "1.4.2", false},
      {true, "0.0.0", false},
      {"0.0.1", "x", true},
      {"0.0.0", "x", false},
      {"0.0.0.0", "x", true},
  };
  for (const Caso& caso : casos) {
    // dump() keeps the quotes of strings, so a failure tells the number 1.5 from the string "1.5".
    SCOPED_TRACE(caso.nova.dump() + " vs " + caso.atual.dump());
    EXPECT_EQ(versao_maior(caso.nova, caso.atual), caso.maior);
  }
}

}  // namespace
}  // namespace vorelian::atualizacao
