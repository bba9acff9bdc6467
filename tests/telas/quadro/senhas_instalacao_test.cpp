// The staff default password comes only from the installation settings.
#include "telas/quadro/senhas_instalacao.h"

#include <gtest/gtest.h>

#include "comum/arquivo.h"
#include "fundacao/config_backend.h"
#include "fundacao/instalacao_teste.h"

namespace vorelian {
namespace {

class SenhasInstalacao : public teste::TesteComInstalacao {};

TEST_F(SenhasInstalacao, DefaultPasswordComesFromTheInstallationSettings) {
  // The file has to be written before the reload, and the reload has to come before
  // config_senhas(), for the new values to be seen.
  comum::escrever_atomico(
      caminho_configuracao_instalacao(),
      R"({"supabase_url": "http://127.0.0.1:9", "senha_padrao_perfis": "2957"})");
  recarregar_configuracao_instalacao();
  const dados::ConfigSenhas config = config_senhas();
  EXPECT_EQ(config.pasta_dados, PASTA_DADOS());
  EXPECT_EQ(config.backend.url, "http://127.0.0.1:9");
  // The single setting fills each entry of senhas_padrao. This loop would also pass on an empty
  // list, so the check of "tecnico" below proves the password works.
  for (const std::string& senha : config.senhas_padrao) EXPECT_EQ(senha, "2957");
  EXPECT_TRUE(dados::Senhas(config).verificar_senha("tecnico", "2957"));
}

TEST_F(SenhasInstalacao, WithoutTheSettingNoDefaultPasswordIsAccepted) {
  const dados::Senhas senhas(config_senhas());
  // A missing setting must not act as an empty default password that an empty entry would match.
  EXPECT_FALSE(senhas.verificar_senha("professor", ""));
  EXPECT_FALSE(senhas.verificar_senha("professor", "2957"));
}

}  // namespace
}  // namespace vorelian
