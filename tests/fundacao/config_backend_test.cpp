// The backend address and key read from the installation settings.
#include "fundacao/config_backend.h"

#include <gtest/gtest.h>

#include "comum/arquivo.h"
#include "fundacao/instalacao_teste.h"

namespace vorelian {
namespace {

// Each test writes raw settings text into a private installation and reads it back through the
// backend accessors. These share values that are loaded once, so after a read, a changed file
// shows only once recarregar_configuracao_instalacao has run.
class ConfigBackend : public teste::TesteComInstalacao {
 protected:
  void escrever(const std::string& conteudo) {
    comum::escrever_atomico(caminho_configuracao_instalacao(), conteudo);
  }
};

TEST_F(ConfigBackend, MissingOrUnusableSettingsAreEmpty) {
  // The case without a file must come first, since later cases leave theirs behind. The others are
  // cut-off JSON, a root that is not an object, and members of the wrong type.
  const char* casos[] = {nullptr, "{\"supabase_url\": ", "[\"http://x\"]",
                         "{\"supabase_url\": 5, \"supabase_key\": null}"};
  for (const char* conteudo : casos) {
    SCOPED_TRACE(conteudo ? conteudo : "(no file)");
    if (conteudo) escrever(conteudo);
    recarregar_configuracao_instalacao();
    EXPECT_EQ(SUPABASE_URL(), "");
    EXPECT_EQ(SUPABASE_KEY(), "");
    EXPECT_FALSE(config_backend().configurado());
  }
}

TEST_F(ConfigBackend, ReadsTheFileOnceAndDropsAClosingSlash) {
  escrever(
      "{\"supabase_url\": \"http://127.0.0.1:54321//\", \"supabase_key\": \"eyJ.a.b\", "
      "\"chave_publica_atualizacao\": \"-----BEGIN PUBLIC KEY-----\"}");
  EXPECT_EQ(SUPABASE_URL(), "http://127.0.0.1:54321");
  // Both closing slashes are gone, so an appended path starts with exactly one.
  EXPECT_EQ(config_backend().url + "/rest/v1/", "http://127.0.0.1:54321/rest/v1/");
  EXPECT_EQ(config_backend().chave, "eyJ.a.b");
  EXPECT_EQ(configuracao_instalacao("chave_publica_atualizacao"), "-----BEGIN PUBLIC KEY-----");
  EXPECT_EQ(configuracao_instalacao("nao_existe"), "");

  escrever("{\"supabase_url\": \"https://outro.example\"}");
  EXPECT_EQ(SUPABASE_URL(), "http://127.0.0.1:54321") << "a change waits for the next start";
  recarregar_configuracao_instalacao();
  EXPECT_EQ(SUPABASE_URL(), "https://outro.example");
}

}  // namespace
}  // namespace vorelian
