// Random identifiers and the identifiers made from a name.
#include "comum/uuid.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>

namespace vorelian::comum {

TEST(Uuid4, VersionFourTextAndNoRepeats) {
  // The fixed 4 is the version digit, and [89ab] allows the four values whose top two bits are the
  // variant 10.
  const std::regex forma("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
  std::set<std::string> vistos;
  for (int i = 0; i < 200; ++i) {
    const std::string u = uuid4();
    EXPECT_TRUE(std::regex_match(u, forma)) << u;
    vistos.insert(u);
  }
  EXPECT_EQ(vistos.size(), 200u);
}

TEST(UuidDeNome, SameNameSameIdentifierInTheVersionEightForm) {
  const std::regex forma("[0-9a-f]{8}-[0-9a-f]{4}-8[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
  const std::string u = uuid_de_nome("7-v1.2/aula/a.vorx");
  EXPECT_TRUE(std::regex_match(u, forma)) << u;
  EXPECT_EQ(uuid_de_nome("7-v1.2/aula/a.vorx"), u);
  EXPECT_NE(uuid_de_nome("7-v1.2/pesquisa/a.vorx"), u);
  // The first 16 bytes of SHA-256("abc") = ba7816bf8f01cfea414140de5dae2223.
  EXPECT_EQ(uuid_de_nome("abc"), "ba7816bf-8f01-8fea-8141-40de5dae2223");
}

}  // namespace vorelian::comum
