// SHA-256 digests of texts and their comparison.
#include "comum/resumo.h"

#include <gtest/gtest.h>

namespace vorelian::comum {
namespace {

TEST(Resumo, Sha256OfUtf8BytesInLowerCaseHex) {
  EXPECT_EQ(sha256_hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(sha256_hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  // The explicit length of 3 keeps the zero byte and the "b" in the view; built from the literal
  // alone, the view would end after "a". Differing from the digest of "a" proves that the bytes
  // past a zero are hashed too.
  EXPECT_EQ(sha256_hex(std::string_view("a\0b", 3)).size(), 64u);
  EXPECT_NE(sha256_hex(std::string_view("a\0b", 3)), sha256_hex("a"));
}

TEST(Resumo, ComparesWholeTexts) {
  EXPECT_TRUE(iguais_em_tempo_constante("", ""));
  EXPECT_TRUE(iguais_em_tempo_constante("abc", "abc"));
  EXPECT_FALSE(iguais_em_tempo_constante("abc", "abd"));
  EXPECT_FALSE(iguais_em_tempo_constante("abc", "ab"));
  EXPECT_FALSE(iguais_em_tempo_constante("abc", "ABC"));
}

}  // namespace
}  // namespace vorelian::comum
