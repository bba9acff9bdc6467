// The profile table against what each profile may do: where it works, whether
// it logs in, and what the experiments browser offers it. A name outside the
// table (the empty text of a session with no profile) may do nothing.
#include "dados/perfis.h"

#include <gtest/gtest.h>

#include <string>

namespace vorelian::dados {
namespace {

TEST(Perfis, EachProfileWithItsRulesAndUnknownNamesWithNone) {
  struct Caso {
    std::string_view perfil, ambiente, ambiente_selecao;
    bool senha, laboratorio, historico, historico_completo, manual, escolhe_senha, configuracoes;
    std::string_view destino_login;
  };
  const Caso casos[] = {
      {"aluno", "aula", "aula", false, false, false, false, false, false, false, ""},
      {"professor", "aula", "pesquisa", true, true, true, true, true, true, true, "experimentos"},
      {"participante", "pesquisa", "pesquisa", false, false, false, false, false, false, false, ""},
      {"pesquisador", "pesquisa", "pesquisa", true, true, true, false, false, false, false,
       "experimentos"},
      {"tecnico", "aula", "pesquisa", true, false, false, false, false, true, true, "tecnico"},
      {"", "pesquisa", "pesquisa", false, false, false, false, false, false, false, "experimentos"},
      {"Professor", "pesquisa", "pesquisa", false, false, false, false, false, false, false,
       "experimentos"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(std::string(c.perfil));
    const RegrasPerfil r = regras_do_perfil(c.perfil);
    EXPECT_EQ(r.ambiente, c.ambiente);
    EXPECT_EQ(r.ambiente_selecao, c.ambiente_selecao);
    EXPECT_EQ(r.senha, c.senha);
    EXPECT_EQ(r.laboratorio, c.laboratorio);
    EXPECT_EQ(r.historico, c.historico);
    EXPECT_EQ(r.historico_completo, c.historico_completo);
    EXPECT_EQ(r.manual, c.manual);
    EXPECT_EQ(r.escolhe_senha, c.escolhe_senha);
    EXPECT_EQ(r.configuracoes, c.configuracoes);
    EXPECT_EQ(r.destino_login, c.destino_login);
  }
}

TEST(Perfis, PasswordProfilesInTheOrderTheChoiceShowsThem) {
  EXPECT_EQ(PERFIS_SENHA, (std::array<std::string_view, 3>{"professor", "pesquisador", "tecnico"}));
}

}  // namespace
}  // namespace vorelian::dados
