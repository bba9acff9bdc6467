// Renames followed from the backend's own record of them: by machines whose
// presence rows say otherwise, through a chain made while a machine was off,
// and never from a presence row that anyone with the anonymous key can move;
// two renames from one name, of which the second is told and follows.
#include <gtest/gtest.h>

#include <memory>

#include "comum/segredo.h"
#include "fundacao/instalacao.h"
#include "sync/laboratorio_teste.h"
#include "sync/maquina.h"
#include "sync/renomeacao.h"

namespace vorelian::sync {
namespace {

const std::string A = "Instituto Ávila";
const std::string B = "Instituto Bela Vista";
const std::string C = "Instituto Central";

class Renomeacoes : public teste::TesteComBackendInstalado {
 protected:
  // Makes `nome` the running machine with the identity its file holds, the
  // first time with `instituicao` there.
  void em(const std::string& nome, const std::string& instituicao = A) {
    maquina_.reset();
    maquina_ = std::make_unique<teste::MaquinaEmUso>(pastas.raiz(), nome, backend.url());
    const std::string fingerprint = "fp-" + nome;
    if (!std::filesystem::exists(caminho_instalacao())) {
      EXPECT_TRUE(atualizar_instituicao_no_cache(instituicao));
    }
    definir_instalacao(carregar_instalacao(fingerprint));
  }

  // The running machine renames its institution from the name in force.
  ResultadoRenomeacao renomear(const std::string& novo) {
    return renomear_instituicao(instituicao_em_vigor(), novo, comum::Segredo());
  }

  // How many machines have a presence row under `grupo`.
  size_t presentes(const std::string& grupo) { return listar_ativas(grupo).size(); }

 private:
  std::unique_ptr<teste::MaquinaEmUso> maquina_;
};

// A machine whose technician logged in before the name was set keeps a row
// under its fingerprint, dated like the moved one; it follows all the same,
// says so once, and leaves no row under the old name, not even one written
// there after the rename.
TEST_F(Renomeacoes, AMachineWithAPreNamePresenceRowFollows) {
  em("a", "");
  registrar_ativa(grupo_da_instalacao());
  ASSERT_TRUE(renomear(A).aceita());
  em("b");
  registrar_ativa(A);

  ASSERT_TRUE(renomear(B).aceita());
  em("a");
  registrar_ativa("fp-a");  // the pre-name row, today
  registrar_ativa(A);       // and a start that could not read the renames
  EXPECT_EQ(seguir_renomeacao(A), B);
  EXPECT_EQ(grupo_da_instalacao(), B);
  EXPECT_EQ(carregar_instalacao("fp-a")["instituicao"], B);
  EXPECT_EQ(tomar_aviso_renomeacao(), B);
  EXPECT_FALSE(tomar_aviso_renomeacao()) << "told once";
  EXPECT_EQ(presentes(A), 0u);
  EXPECT_EQ(presentes(B), 2u);
  EXPECT_EQ(seguir_renomeacao(A), B) << "a stale caller";
  EXPECT_FALSE(tomar_aviso_renomeacao());
}

// Machine a is off through A -> B -> C: it follows to C at once. A loop back
// to A is followed too, and a machine that starts at A after it stays there
// (walking the loop once).
TEST_F(Renomeacoes, AChainMadeWhileAMachineWasOffIsFollowedToItsEnd) {
  em("a");
  registrar_ativa(A);
  em("b");
  ASSERT_TRUE(renomear(B).aceita());
  ASSERT_TRUE(renomear(C).aceita());

  em("a");
  EXPECT_EQ(seguir_renomeacao(A), C);
  EXPECT_EQ(grupo_da_instalacao(), C);
  EXPECT_EQ(tomar_aviso_renomeacao(), C);
  EXPECT_EQ(presentes(C), 2u);

  em("b");
  ASSERT_TRUE(renomear(A).aceita()) << "a name the institution went by is taken back";
  em("a");
  EXPECT_EQ(seguir_renomeacao(C), A);
  EXPECT_EQ(tomar_aviso_renomeacao(), A);
  em("c");
  EXPECT_EQ(seguir_renomeacao(A), A);
  EXPECT_EQ(grupo_da_instalacao(), A);
  EXPECT_FALSE(tomar_aviso_renomeacao());
  backend.servidor().limpar_requisicoes();
  EXPECT_EQ(seguir_renomeacao(A), A);
  EXPECT_EQ(backend.servidor().requisicoes().size(), 1u) << "the loop is not walked again";
}

// With the anonymous key alone, a's presence row is deleted and one made for
// it under another institution that has data: a stays, and publishes and
// starts under its own name.
TEST_F(Renomeacoes, AForgedPresenceMoveIsNotFollowed) {
  em("b", B);
  registrar_ativa(B);
  em("a");
  registrar_ativa(A);
  retirar_ativa(A);
  ASSERT_TRUE(escrever_linha("POST", "maquinas_ativas",
                             Json{{"fingerprint", B},
                                  {"machine_id", obter_machine_id()},
                                  {"ultimo_acesso", "2099-01-01"},
                                  {"hostname", "a"}},
                             Preferencia::mesclar, 8)
                  .sucesso());
  ASSERT_EQ(presentes(A), 0u);

  EXPECT_EQ(seguir_renomeacao(A), A);
  EXPECT_EQ(grupo_da_instalacao(), A);
  EXPECT_EQ(carregar_instalacao("fp-a")["instituicao"], A);
  EXPECT_FALSE(tomar_aviso_renomeacao());
}

// a and b, both at A, rename it to different names: the later one is told
// that the institution was renamed meanwhile, and takes the name in force.
TEST_F(Renomeacoes, OfTwoRenamesFromOneNameTheSecondIsRefusedAndFollows) {
  em("b");
  em("a");
  ASSERT_TRUE(renomear(B).aceita());
  em("b");
  const ResultadoRenomeacao r = renomear(C);
  EXPECT_EQ(r.falha, FalhaRenomeacao::renomeada);
  EXPECT_FALSE(r.aceita());
  EXPECT_EQ(r.detalhe, B);
  EXPECT_EQ(grupo_da_instalacao(), B);
  EXPECT_EQ(carregar_instalacao("fp-b")["instituicao"], B);
  EXPECT_EQ(tomar_aviso_renomeacao(), B);
  EXPECT_TRUE(backend.ler("maquinas_ativas?fingerprint=eq.Instituto%20Central").empty());
}

}  // namespace
}  // namespace vorelian::sync
