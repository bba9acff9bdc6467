// Automatic publishing against the stand-in backend: only what the index
// holds in no status at all is published (the group's recycle bin and its
// deletions are left alone), more experiments than workers all get
// published, and nothing is published when the index cannot be read.
#include <gtest/gtest.h>

#include "comum/arquivo.h"
#include "comum/cifra.h"
#include "dados/gerenciador.h"
#include "fundacao/base.h"
#include "sync/cripto.h"
#include "sync/indice.h"
#include "sync/laboratorio_teste.h"
#include "sync/publicacao_automatica.h"

namespace vorelian::sync {
namespace {

// Runs publicar_pendentes on a private installation and looks at both ends of it. guardar creates
// an experiment in the local store and linha_index gives it a row in the index; after the run,
// status_no_index reads the row and uploads counts the packages sent. That count comes from the
// server's request log, so the log has to be cleared between runs that are counted apart.
const std::string GRUPO = "Lab Auto";

class PublicacaoAutomatica : public teste::TesteComBackendInstalado {
 protected:
  // Saved before any run, because the first test expects sem_chave to be false.
  PublicacaoAutomatica() { salvar_k1(comum::bytes_aleatorios(32)); }

  dados::Gerenciador loja() { return dados::Gerenciador({PASTA_DADOS(), PASTA_FIGURAS()}); }
  std::string guardar(const std::string& nome) {
    return loja().criar("aula", nome)["id"].get<std::string>();
  }
  void linha_index(const std::string& id, const char* status) {
    // The old stamp, empty digest and null path do not describe the local copy, yet a row in any
    // status must keep the experiment from being uploaded.
    backend.inserir(TABELA_INDEX, Json{{"uuid", id}, {"grupo", GRUPO}, {"ambiente", "aula"},
                                       {"nome", "x"}, {"modificado_em", "2020-01-01T00:00:00+00:00"},
                                       {"status", status}, {"status_em", "2020-01-01T00:00:00+00:00"},
                                       {"sha256", ""}, {"storage_path", nullptr}});
  }
  std::string status_no_index(const std::string& id) {
    const Json l = backend.ler(std::string(TABELA_INDEX) + "?uuid=eq." + id);
    // An absent row gives an empty text, which equals none of the statuses compared.
    return l.empty() ? "" : l[0]["status"].get<std::string>();
  }
  size_t uploads() {
    size_t n = 0;
    // Index writes go under /rest/ and are not counted.
    for (const auto& r : backend.servidor().requisicoes())
      n += r.metodo == "POST" && r.caminho.starts_with("/storage/");
    return n;
  }
};

TEST_F(PublicacaoAutomatica, PublishesWhatTheIndexHoldsInNoStatusOnly) {
  const std::string visivel = guardar("visivel"), oculto = guardar("oculto");
  const std::string lixeira = guardar("lixeira"), deletado = guardar("deletado");
  linha_index(visivel, ATIVO_VISIVEL);
  linha_index(oculto, ATIVO_OCULTO);
  linha_index(lixeira, LIXEIRA);
  linha_index(deletado, DELETADO);
  // More new experiments than publishing workers.
  std::set<std::string> novos;
  for (int i = 0; i < 6; ++i) novos.insert(guardar("novo " + std::to_string(i)));

  const EstadoLaboratorio estado = publicar_pendentes(GRUPO, "aula");
  EXPECT_TRUE(estado.alcancado);
  EXPECT_FALSE(estado.sem_chave);
  const ListaStatus& status = estado.status;

  // Ten experiments are stored and four have rows, so six uploads are due.
  EXPECT_EQ(uploads(), novos.size());
  for (const std::string& id : novos) EXPECT_EQ(status_no_index(id), ATIVO_VISIVEL) << id;
  EXPECT_EQ(status_no_index(lixeira), LIXEIRA);
  EXPECT_EQ(status_no_index(deletado), DELETADO);
  std::set<std::string> com_status;
  for (const auto& [id, s] : status) com_status.insert(id);
  std::set<std::string> esperados = novos;
  // The list returned leaves out the binned and the deleted one: 6 new + 2 = 8 entries.
  esperados.insert({visivel, oculto});
  EXPECT_EQ(com_status, esperados);

  // Everything is known now: a second run publishes nothing.
  backend.servidor().limpar_requisicoes();
  EXPECT_EQ(publicar_pendentes(GRUPO, "aula").status.size(), esperados.size());
  EXPECT_EQ(uploads(), 0u);
}

TEST_F(PublicacaoAutomatica, AnUnreadableIndexPublishesNothingAndADamagedListThrows) {
  guardar("novo");
  // Only reading fails. Uploads would still get through, so a count of zero shows that the run
  // itself stopped.
  backend.servidor().injetar_falha("GET", "/rest/v1/experimentos_index", {.status = 503});
  const EstadoLaboratorio sem_index = publicar_pendentes(GRUPO, "aula");
  EXPECT_FALSE(sem_index.alcancado);
  EXPECT_TRUE(sem_index.status.empty());
  EXPECT_EQ(uploads(), 0u);

  backend.servidor().limpar_falhas();
  // The index answers again by now, so the exception comes from this cut-off list.
  comum::escrever_atomico(PASTA_DADOS() / "experimentos_aula.json", "[{");
  EXPECT_ANY_THROW(publicar_pendentes(GRUPO, "aula"));
  EXPECT_EQ(uploads(), 0u);
}

}  // namespace
}  // namespace vorelian::sync
