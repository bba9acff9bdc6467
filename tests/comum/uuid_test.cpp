#include "comum/uuid.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>

namespace vorelian::comum {

TEST(Uuid4, VersionFourTextAndNoRepeats) {
  const std::regex forma("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
  std::set<std::string> vistos;
  for (int i = 0; i < 200; ++i) {
    const std::string u = uuid4();
    EXPECT_TRUE(std::regex_match(u, forma)) << u;
    vistos.insert(u);
  }
  EXPECT_EQ(vistos.size(), 200u);
}

}  // namespace vorelian::comum
