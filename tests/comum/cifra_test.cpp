// The cryptographic primitives against published vectors, and the strict
// base64 reader.
#include "comum/cifra.h"

#include <gtest/gtest.h>

namespace vorelian::comum {
namespace {

// Compares the key derivation and the MAC with fixed vectors, written out as hex, and tests
// AES-GCM and base64 by round trip and by refusal. Decoding and decryption report bad input as an
// empty result, which is distinct from a present but empty text, while encryption throws on a
// nonce of the wrong length.
std::string hex(std::string_view bytes) {
  static constexpr char digitos[] = "0123456789abcdef";
  std::string s;
  // Unsigned, because a negative char would index before the table: 0xAF must give 10 and 15,
  // "af".
  for (unsigned char c : bytes) {
    s += digitos[c >> 4];
    s += digitos[c & 15];
  }
  return s;
}

TEST(Cifra, PublishedVectors) {
  EXPECT_TRUE(aes_gcm_disponivel());
  // RFC 7914, section 11.
  EXPECT_EQ(hex(pbkdf2_sha256("passwd", "salt", 1, 64)),
            "55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc"
            "49ca9cccf179b645991664b39d77ef317c71b845b1e30bd509112041d3a19783");
  // RFC 4231, test case 2.
  EXPECT_EQ(hex(hmac_sha256("Jefe", "what do ya want for nothing?")),
            "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
}

TEST(Cifra, GcmOpensOnlyUnderTheSameKeyAndNonceUnchanged) {
  const std::string chave = bytes_aleatorios(32), nonce = bytes_aleatorios(12);
  const std::string dados = "pacote de teste";
  const std::string cifrado = cifrar_gcm(chave, nonce, dados);
  ASSERT_EQ(cifrado.size(), dados.size() + TAMANHO_TAG_GCM);
  EXPECT_EQ(decifrar_gcm(chave, nonce, cifrado), dados);
  EXPECT_EQ(decifrar_gcm(chave, nonce, cifrar_gcm(chave, nonce, "")), "");
  // The fourth argument is only put in front: the bytes after it equal those made without it.
  EXPECT_EQ(cifrar_gcm(chave, nonce, dados, "cabecalho"), "cabecalho" + cifrado);

  // Covers the tag as well as the encrypted data, one flipped bit at a time.
  for (size_t i = 0; i < cifrado.size(); ++i) {
    std::string alterado = cifrado;
    alterado[i] ^= 1;
    EXPECT_FALSE(decifrar_gcm(chave, nonce, alterado)) << i;
  }
  EXPECT_FALSE(decifrar_gcm(bytes_aleatorios(32), nonce, cifrado));
  EXPECT_FALSE(decifrar_gcm(chave, bytes_aleatorios(12), cifrado));
  EXPECT_FALSE(decifrar_gcm(chave, nonce, cifrado.substr(0, TAMANHO_TAG_GCM - 1)));
  EXPECT_FALSE(decifrar_gcm(chave.substr(1), nonce, cifrado));
  EXPECT_THROW(cifrar_gcm(chave, nonce.substr(1), dados), std::runtime_error);
}

TEST(Cifra, Base64RoundTripsAndRefusesOtherText) {
  for (std::string bytes : {std::string(), std::string("f"), std::string("fo"),
                            std::string("foo"), std::string("\xff\xfe\0\x01", 4)})
    EXPECT_EQ(decodificar_base64(codificar_base64(bytes)), bytes) << bytes;
  // The bits 111110 111111 111100 are 62, 63 and 60, so both symbols outside the alphanumerics
  // appear.
  EXPECT_EQ(codificar_base64("\xfb\xff"), "+/8=");
  // "Zh==" has the right shape but sets bits that the padding discards; "Zg==" is the one accepted
  // spelling of "f".
  for (const char* ruim : {"Zm9", "Zm9v\n", "Zm-v", " Zm9v", "Z===", "Zm=v", "Zg=\x80",
                          "+E+=", "Zh==", "Zm9vYh=="})
    EXPECT_FALSE(decodificar_base64(ruim)) << ruim;
}

}  // namespace
}  // namespace vorelian::comum
