// Version stamps compared by instant, and the time text of the index.
#include "sync/indice.h"

#include <gtest/gtest.h>

#include <regex>

namespace vorelian::sync {
namespace {

// Calls three text helpers of the index directly, with no backend or installation behind them.
// Each is pinned by its exact result, since stamps, times and storage paths all travel as plain
// text.
TEST(Indice, VersionStampsCompareByInstant) {
  struct Caso {
    const char* a;
    const char* b;
    bool igual;
  };
  // 11:07:09 at -03:00 is 14:07:09 UTC, hence equal. A stamp without an offset differs from one
  // with it, an empty text equals nothing, and unreadable text matches only itself.
  const Caso casos[] = {
      {"2024-03-05T14:07:09Z", "2024-03-05T14:07:09+00:00", true},
      {"2024-03-05T11:07:09-03:00", "2024-03-05T14:07:09+00:00", true},
      {"2024-03-05T14:07:09.000000+00:00", "2024-03-05T14:07:09+00:00", true},
      {"2024-03-05T14:07:09", "2024-03-05T14:07:09+00:00", false},
      {"2024-03-05 14:07:09", "2024-03-05T14:07:09", true},
      {"2024-03-05", "2024-03-05T00:00", true},
      {"2024-03-05T14:07:10+00:00", "2024-03-05T14:07:09+00:00", false},
      {"", "", false},
      {"", "2024-03-05T14:07:09Z", false},
      {"versao x", "versao x", true},
      {"versao x", "2024-03-05T14:07:09Z", false},
  };
  for (const Caso& c : casos) {
    EXPECT_EQ(mesmo_instante(c.a, c.b), c.igual) << c.a << " / " << c.b;
    // Swapped arguments must give the same answer.
    EXPECT_EQ(mesmo_instante(c.b, c.a), c.igual) << c.b << " / " << c.a;
  }
}

TEST(Indice, NowIsWholeSecondsUtc) {
  EXPECT_TRUE(std::regex_match(agora_iso(),
                               std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\+00:00)")))
      << agora_iso();
}

TEST(Indice, ObjectPathKeepsSlashesAndEncodesTheRest) {
  // á is two bytes in UTF-8, so it becomes %C3%A1.
  EXPECT_EQ(caminho_objeto("Instituto Paraná/aula/x.vorx"),
            "experimentos-lab/Instituto%20Paran%C3%A1/aula/x.vorx");
}

}  // namespace
}  // namespace vorelian::sync
