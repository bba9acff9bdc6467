// Two machines of one laboratory group against one stand-in backend, each
// with an installation folder and a per-user folder of its own: publishing,
// receiving, hiding, the recycle bin and deletion for good, with the
// acknowledgements and the freeing of stored packages; and a pass that a
// failing route interrupts, finished by the next one.
#include <gtest/gtest.h>

#include <thread>

#include "base.h"
#include "comum/arquivo.h"
#include "comum/json.h"
#include "dados/gerenciador.h"
#include "sync/cripto.h"
#include "sync/indice.h"
#include "sync/laboratorio_teste.h"
#include "sync/maquina.h"
#include "sync/publicador.h"
#include "sync/sincronizador.h"

namespace vorelian::sync {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const std::string GRUPO = "Instituto Paraná";

class DuasMaquinas : public teste::TesteComBackendInstalado {
 protected:
  DuasMaquinas() {
    for (const char* nome : {"a", "b"}) {
      fs::create_directories(pastas.raiz() / nome / "instalacao" / "dados");
      fs::create_directories(pastas.raiz() / nome / "usuario");
    }
    usar("a");
  }

  // Makes `nome` the running machine: its installation, settings and per-user folder.
  void usar(const std::string& nome) {
    outra_.reset();
    definir_pasta_base(pastas.raiz() / nome / "instalacao");
    instalar_backend(backend.url(), teste::BackendTeste::CHAVE_ANONIMA);
    outra_ = std::make_unique<teste::OutraMaquina>(pastas.raiz() / nome / "usuario");
  }

  dados::Gerenciador loja() { return dados::Gerenciador({PASTA_DADOS(), PASTA_FIGURAS()}); }

  // Runs one pass on the running machine and waits for its result.
  ResultadoSync passe(const std::string& ambiente = "aula") {
    sincronizar_em_background(GRUPO, ambiente);
    for (int i = 0; i < 2000; ++i) {
      if (auto r = obter_resultado()) return *r;
      std::this_thread::sleep_for(10ms);
    }
    ADD_FAILURE() << "the pass did not end";
    return {};
  }

  // A saved experiment of the running machine with one picture.
  Json novo_experimento(const std::string& nome) {
    dados::Gerenciador l = loja();
    Json exp = l.criar("aula", nome);
    fs::create_directories(PASTA_FIGURAS());
    const fs::path figura = PASTA_FIGURAS() / (nome + ".png");
    comum::escrever_atomico(figura, "figura " + nome);
    exp["fases"] = Json::array({{{"estimulos", Json::array({figura.string()})}, {"pasta_figuras", "x"}}});
    l.salvar("aula", exp);
    return registro(nome);
  }

  // The running machine's listed record named `nome` (null when none).
  Json registro(const std::string& nome) {
    for (const Json& r : loja().listar("aula"))
      if (r.value("nome", "") == nome) return r;
    return nullptr;
  }
  Json na_lixeira(const std::string& id) {
    for (const Json& r : loja().listar_lixeira("aula"))
      if (r.value("id", "") == id) return r;
    return nullptr;
  }
  Json linha_index(const std::string& id) {
    const Json linhas = backend.ler("experimentos_index?uuid=eq." + id);
    return linhas.empty() ? Json() : linhas[0];
  }
  size_t acks(const std::string& id) { return backend.ler("experimentos_acks?uuid=eq." + id).size(); }

 private:
  std::unique_ptr<teste::OutraMaquina> outra_;
};

TEST_F(DuasMaquinas, PublishReceiveHideBinRestoreAndDelete) {
  // Both machines are active and share one institution key.
  usar("b");
  registrar_ativa(GRUPO);
  setup_k1("senha", GRUPO);
  usar("a");
  registrar_ativa(GRUPO);
  setup_k1("senha", GRUPO);
  ASSERT_TRUE(carregar_k1());

  const Json exp = novo_experimento("Treino");
  const std::string id = exp["id"];
  const ResultadoPublicacao publicado = publicar(exp, "aula", GRUPO);
  ASSERT_TRUE(publicado.sucesso) << publicado.mensagem;
  EXPECT_EQ(publicado.mensagem, "Publicado com sucesso.");
  const Json linha = linha_index(id);
  EXPECT_EQ(linha["status"], ATIVO_VISIVEL);
  EXPECT_EQ(linha["storage_path"], GRUPO + "/aula/" + id + ".vorx");
  EXPECT_EQ(acks(id), 1u);

  // b receives it, acknowledges it, and the package is freed.
  usar("b");
  EXPECT_EQ(passe().novos, 1);
  const Json recebido = registro("Treino");
  ASSERT_TRUE(recebido.is_object());
  EXPECT_EQ(recebido["id"], id);
  EXPECT_EQ(recebido["disponivel"], true);
  EXPECT_TRUE(fs::exists(PASTA_FIGURAS() / "Treino.png"));
  EXPECT_EQ(acks(id), 2u);
  EXPECT_TRUE(linha_index(id)["storage_path"].is_null());

  // A second pass changes nothing and downloads nothing.
  const ResultadoSync segundo = passe();
  EXPECT_EQ(segundo.novos + segundo.atualizados, 0);

  // Hidden on a: hidden on b.
  usar("a");
  ASSERT_TRUE(atualizar_status_index(id, GRUPO, ATIVO_OCULTO));
  loja().set_disponivel("aula", id, false);
  usar("b");
  passe();
  EXPECT_EQ(registro("Treino")["disponivel"], false);

  // Moved to the bin on a: to the bin on b; restored on a: restored on b.
  usar("a");
  loja().excluir("aula", id);
  ASSERT_TRUE(atualizar_status_index(id, GRUPO, LIXEIRA));
  usar("b");
  passe();
  EXPECT_TRUE(registro("Treino").is_null());
  EXPECT_TRUE(na_lixeira(id).is_object());

  std::this_thread::sleep_for(1100ms);  // the status time must follow b's deletion time
  usar("a");
  loja().restaurar("aula", id);
  ASSERT_TRUE(atualizar_status_index(id, GRUPO, ATIVO_OCULTO));
  usar("b");
  EXPECT_EQ(passe().novos, 0);
  EXPECT_EQ(registro("Treino")["disponivel"], false);

  // Deleted for good on a: gone from b's list and bin.
  usar("a");
  ASSERT_TRUE(atualizar_status_index(id, GRUPO, DELETADO));
  usar("b");
  passe();
  EXPECT_TRUE(registro("Treino").is_null());
  EXPECT_TRUE(na_lixeira(id).is_null());
}

TEST_F(DuasMaquinas, ReceivedVersionKeepsTheGroupsVisibilityAndSparesUnrelatedNamesakes) {
  usar("b");
  const Json homonimo = novo_experimento("Treino");
  usar("a");
  Json exp = novo_experimento("Treino");
  exp["disponivel"] = false;
  ASSERT_TRUE(publicar(exp, "aula", GRUPO).sucesso);

  usar("b");
  EXPECT_EQ(passe().novos, 1);
  const Json recebido = registro("Treino");
  EXPECT_EQ(recebido["id"], exp["id"]);
  EXPECT_EQ(recebido["disponivel"], false);
  // b's own experiment of the same name went to the bin, not under the import.
  EXPECT_TRUE(na_lixeira(homonimo["id"]).is_object());
}

TEST_F(DuasMaquinas, PassInterruptedByAFailingRouteIsFinishedByTheNextPass) {
  usar("a");
  const Json um = novo_experimento("Um");
  const Json dois = novo_experimento("Dois");
  ASSERT_TRUE(publicar(um, "aula", GRUPO).sucesso);
  ASSERT_TRUE(publicar(dois, "aula", GRUPO).sucesso);

  usar("b");
  // The second download fails: the first experiment arrives, the second waits.
  backend.servidor().injetar_falha(
      "GET", "/storage/v1/object/experimentos-lab/" + GRUPO + "/aula/" + dois["id"].get<std::string>() + ".vorx",
      {.status = 500});
  EXPECT_EQ(passe().novos, 1);
  EXPECT_TRUE(registro("Um").is_object());
  EXPECT_TRUE(registro("Dois").is_null());
  EXPECT_EQ(acks(dois["id"]), 1u);

  // The acknowledgements route fails: the pass ends early, lists stay whole.
  backend.servidor().limpar_falhas();
  backend.servidor().injetar_falha("POST", "/rest/v1/experimentos_acks", {.status = 500});
  EXPECT_EQ(passe().novos, 1);
  EXPECT_EQ(loja().listar("aula").size(), 2u);
  EXPECT_EQ(acks(dois["id"]), 1u);

  backend.servidor().limpar_falhas();
  const ResultadoSync limpo = passe();
  EXPECT_EQ(limpo.novos + limpo.atualizados, 0);
  EXPECT_EQ(acks(dois["id"]), 2u);
}

}  // namespace
}  // namespace vorelian::sync
