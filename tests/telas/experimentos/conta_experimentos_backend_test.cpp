// A staff password changed from the experiments screen against the stand-in
// backend: stored for the institution while the backend answers, stored on
// this machine only while it is unreachable, and the dialog saying which
// before it closes.
#include <gtest/gtest.h>

#include "comum/arquivo.h"
#include "comum/json.h"
#include "comum/resumo.h"
#include "dados/senhas.h"
#include "fundacao/base.h"
#include "fundacao/config_backend.h"
#include "suporte/servidor_teste.h"
#include "telas/apoio/app_teste.h"
#include "telas/experimentos/partes_programa.h"
#include "telas/experimentos/tela_experimentos.h"
#include "telas/quadro/i18n.h"
#include "telas/quadro/senhas_instalacao.h"

namespace vorelian::teste {
namespace {

using Json = nlohmann::ordered_json;
using telas::t;

class ContaBackend : public TesteComApp {
 protected:
  ContaBackend() {
    comum::escrever_atomico(PASTA_DADOS() / "instalacao.json",
                            comum::json_indentado({{"instituicao", "Lab"}}));
  }

  void instalar(const std::string& url) {
    comum::escrever_atomico(caminho_configuracao_instalacao(),
                            comum::json_indentado({{"supabase_url", url},
                                                   {"supabase_key", BackendTeste::CHAVE_ANONIMA},
                                                   {"senha_padrao_perfis", "padrao"}}));
    recarregar_configuracao_instalacao();
  }

  telas::ContaExperimentos& conta() {
    auto& tela = dynamic_cast<telas::TelaExperimentos&>(*app->frame_atual());
    return *dynamic_cast<telas::PartesPrograma&>(tela.partes()).conta();
  }
  // With "professor" logged in: the password button, `perfil` picked, then
  // `nova` saved (the current password typed where it is asked for). The
  // dialog's message and its colour once the store has answered; the dialog
  // then closes by itself.
  std::pair<std::string, std::string> trocar(const std::string& perfil, const std::string& nova) {
    iniciar_app();
    app->sessao().perfil = "professor";
    app->navegar("experimentos");
    auto& tela = dynamic_cast<telas::TelaExperimentos&>(*app->frame_atual());
    clicar(tela.btn_senha().desenho());
    const auto escolha = conta().dialogo_escolha();
    EXPECT_NE(escolha.janela, nullptr);
    if (!escolha.janela) return {};
    const int i = perfil == "professor" ? 0 : perfil == "pesquisador" ? 1 : 2;
    escolha.perfis[i]->invocar();
    const telas::DialogoSenha* d = conta().dialogo_senha();
    EXPECT_NE(d, nullptr);
    if (!d) return {};
    if (d->atual) d->atual->inserir(0, "padrao");
    d->nova.inserir(0, nova);
    d->confirmar.inserir(0, nova);
    d->salvar.invocar();
    EXPECT_TRUE(rodar_ate([&] { return d->salvar.estado() == kit::Estado::normal; }, 20s));
    std::pair<std::string, std::string> mensagem{d->mensagem.texto(), d->mensagem.cor_texto()};
    EXPECT_TRUE(rodar_ate([&] { return conta().dialogo_senha() == nullptr; }));
    return mensagem;
  }

  BackendTeste backend;
};

TEST_F(ContaBackend, ChangeReachesTheInstitutionWhileTheBackendAnswers) {
  instalar(backend.url());
  const auto mensagem = trocar("professor", "nova senha");
  EXPECT_EQ(mensagem, std::pair(t("senha.sucesso_inst"), std::string("#43A047")));
  const Json linhas = backend.ler("senhas_institucionais?instituicao=eq.Lab");
  ASSERT_EQ(linhas.size(), 1u);
  EXPECT_EQ(linhas[0]["hash_professor"], comum::sha256_hex("nova senha"));
}

TEST_F(ContaBackend, ChangeIsKeptOnThisMachineOnlyWhileTheBackendIsUnreachable) {
  instalar("http://127.0.0.1:1");
  const auto mensagem = trocar("pesquisador", "outra");
  EXPECT_EQ(mensagem, std::pair(t("senha.sucesso"), std::string("#43A047")));
  const dados::Senhas senhas(config_senhas());
  EXPECT_TRUE(senhas.verificar_senha("pesquisador", "outra"));
  EXPECT_FALSE(senhas.verificar_senha("pesquisador", "padrao"));
}

}  // namespace
}  // namespace vorelian::teste
