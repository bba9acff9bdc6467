// The encrypted package format and the key file: round trips, every way a
// package fails to open, plain packages passing through, and which key files
// count as a key.
#include "sync/cripto.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "comum/arquivo.h"
#include "comum/cifra.h"
#include "fundacao/instalacao_teste.h"

namespace vorelian::sync {
namespace {

namespace fs = std::filesystem;

class Cripto : public teste::TesteComInstalacao {
 protected:
  fs::path pasta() const { return pastas.dados_usuario() / "Vorelian"; }
  fs::path arquivo_k1() const { return pasta() / "inst_key.bin"; }
  // A key of this machine, stored as set-up stores it.
  std::string guardar_chave() {
    const std::string k1 = comum::bytes_aleatorios(32);
    salvar_k1(k1);
    return k1;
  }
};

TEST_F(Cripto, PackageRoundTripsWithAFreshNonceEachTime) {
  guardar_chave();
  const std::string zip = std::string("PK\x03\x04", 4) + std::string(1000, 'x');
  const std::string a = criptografar(zip), b = criptografar(zip);
  ASSERT_EQ(a.size(), zip.size() + 33);
  EXPECT_EQ(a.substr(0, 5), "VRXF\x01");
  EXPECT_NE(a, b);
  EXPECT_EQ(descriptografar(a), zip);
  EXPECT_EQ(descriptografar(b), zip);

  const std::string vazio = criptografar("");
  EXPECT_EQ(vazio.size(), 33u);
  EXPECT_EQ(descriptografar(vazio), "");

  std::string outra_versao = a;
  outra_versao[4] = 0x07;  // the version byte is not covered and not examined
  EXPECT_EQ(descriptografar(outra_versao), zip);
}

TEST_F(Cripto, EveryDamageMakesThePackageFailToOpen) {
  guardar_chave();
  const std::string pacote = criptografar("conteudo do pacote");
  for (size_t i = 5; i < pacote.size(); ++i) {  // nonce, ciphertext and tag
    std::string alterado = pacote;
    alterado[i] ^= 0x20;
    EXPECT_FALSE(descriptografar(alterado)) << "byte " << i;
  }
  EXPECT_FALSE(descriptografar(""));
  EXPECT_FALSE(descriptografar(pacote.substr(0, 32)));  // magic, but short of nonce and tag
  EXPECT_FALSE(descriptografar("VRXF"));

  salvar_k1(comum::bytes_aleatorios(32));  // another machine's key
  EXPECT_FALSE(descriptografar(pacote));
}

TEST_F(Cripto, WithoutAKeyPlainDataPassesAndEncryptedDataDoesNot) {
  const std::string zip = std::string("PK\x03\x04", 4) + "resto";
  EXPECT_EQ(descriptografar(zip), zip);
  EXPECT_FALSE(fs::exists(arquivo_k1()));

  guardar_chave();
  const std::string pacote = criptografar(zip);
  EXPECT_EQ(descriptografar(zip), zip);  // plain still passes with a key
  fs::remove(arquivo_k1());
  EXPECT_FALSE(descriptografar(pacote));
}

// Encryption reads the key itself and refuses without one, so nothing a
// caller checked earlier can let a package out in the clear.
TEST_F(Cripto, EncryptionWithoutAReadableKeyRefuses) {
  EXPECT_THROW(criptografar("pacote"), SemChave);  // no key file
  guardar_chave();
  std::string alterado = comum::ler_arquivo(arquivo_k1());
  alterado.back() ^= 1;
  comum::escrever_atomico(arquivo_k1(), alterado);
  EXPECT_THROW(criptografar("pacote"), SemChave);
  // A key file that cannot be read at all.
  fs::remove(arquivo_k1());
  fs::create_directory(arquivo_k1());
  EXPECT_THROW(criptografar("pacote"), SemChave);
}

TEST_F(Cripto, KeyFileIsSealedPrivateAndOnlyExactKeysCount) {
  const std::string k1 = guardar_chave();
  EXPECT_EQ(carregar_k1(), k1);
  const std::string selado = comum::ler_arquivo(arquivo_k1());
  EXPECT_EQ(selado.find(k1), std::string::npos);
  EXPECT_NE(selado.size(), 32u);
  EXPECT_EQ(fs::status(arquivo_k1()).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(fs::status(pasta()).permissions() & fs::perms::all, fs::perms::owner_all);

  std::string alterado = selado;
  alterado.back() ^= 1;
  for (const std::string& conteudo : {alterado, std::string(31, 'k'), std::string(33, 'k'),
                                      std::string()}) {
    comum::escrever_atomico(arquivo_k1(), conteudo);
    EXPECT_FALSE(carregar_k1()) << conteudo.size();
  }
  // A bare 32-byte file is the key itself.
  comum::escrever_atomico(arquivo_k1(), k1);
  EXPECT_EQ(carregar_k1(), k1);
}

}  // namespace
}  // namespace vorelian::sync
