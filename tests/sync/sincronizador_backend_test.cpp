// Machines of one laboratory group against one stand-in backend, each with
// an installation folder and a per-user folder of its own: publishing,
// receiving, hiding, the recycle bin and deletion for good, with the
// acknowledgements and the stored packages (kept for machines that join
// later, deleted with the experiment); a re-publication that keeps the
// acknowledgements of an unchanged version; one institution key
// whatever the order of first login and naming; same-named experiments that
// all arrive; the shipped examples held once; publishing that waits for the
// key and never goes out in the clear; a pass that a failing route
// interrupts, finished by the next one, and a trickling backend that cannot
// hold one.
#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "atualizacao/pacotes.h"
#include "comum/arquivo.h"
#include "comum/json.h"
#include "comum/resumo.h"
#include "dados/gerenciador.h"
#include "dados/historico.h"
#include "dados/senhas.h"
#include "fundacao/base.h"
#include "fundacao/config_backend.h"
#include "plataforma/zip/zip.h"
#include "shell/exemplos.h"
#include "sync/cripto.h"
#include "sync/indice.h"
#include "sync/laboratorio_teste.h"
#include "sync/maquina.h"
#include "sync/publicacao_automatica.h"
#include "sync/publicador.h"
#include "sync/sincronizador.h"

namespace vorelian::sync {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const std::string GRUPO = "Instituto Paraná";

class DuasMaquinas : public teste::TesteComBackendInstalado {
 protected:
  DuasMaquinas() { usar("a"); }

  // Makes `nome` the running machine (a new one the first time): its
  // installation, settings and per-user folder.
  void usar(const std::string& nome) {
    outra_.reset();
    fs::create_directories(pastas.raiz() / nome / "instalacao" / "dados");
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
    for (const Json& r : loja().listar("aula"))
      if (r["id"] == exp["id"]) return r;
    return nullptr;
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

  // What an installation without the institution key publishes, and what
  // anyone holding the anonymous key can upload: the plain package of `exp`
  // (a listed record) and its index row, upserted with version `versao`.
  static void publicar_sem_selo(const Json& exp, const std::string& versao) {
    const std::string id = exp["id"];
    const std::string pacote = dados::Gerenciador::montar_pacote(exp);
    const std::string caminho = GRUPO + "/aula/" + id + ".vorx";
    ASSERT_TRUE(pedir_lab({.metodo = "POST",
                           .raiz = http::RaizBackend::objetos,
                           .caminho = caminho_objeto(caminho),
                           .corpo = pacote,
                           .tipo_corpo = "application/octet-stream",
                           .extras = {{"x-upsert", "true"}}})
                    .sucesso());
    const Json linha = {{"uuid", id},
                        {"grupo", GRUPO},
                        {"ambiente", "aula"},
                        {"nome", exp["nome"]},
                        {"modificado_em", versao},
                        {"status", ATIVO_VISIVEL},
                        {"status_em", versao},
                        {"sha256", comum::sha256_hex(pacote)},
                        {"storage_path", caminho}};
    ASSERT_TRUE(escrever_linha("POST", TABELA_INDEX, linha, Preferencia::mesclar, 10).sucesso());
  }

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

  // b receives it and acknowledges it; the package stays for machines to come.
  usar("b");
  EXPECT_EQ(passe().novos, 1);
  const Json recebido = registro("Treino");
  ASSERT_TRUE(recebido.is_object());
  EXPECT_EQ(recebido["id"], id);
  EXPECT_EQ(recebido["disponivel"], true);
  EXPECT_TRUE(fs::exists(PASTA_FIGURAS() / "Treino.png"));
  EXPECT_EQ(acks(id), 2u);
  EXPECT_EQ(linha_index(id)["storage_path"], GRUPO + "/aula/" + id + ".vorx");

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

  // Deleted for good on a: gone from b's list and bin, and its package from the store.
  usar("a");
  ASSERT_TRUE(atualizar_status_index(id, GRUPO, DELETADO));
  usar("b");
  passe();
  EXPECT_TRUE(registro("Treino").is_null());
  EXPECT_TRUE(na_lixeira(id).is_null());
  EXPECT_TRUE(linha_index(id)["storage_path"].is_null());
  EXPECT_FALSE(baixar_vorx(GRUPO + "/aula/" + id + ".vorx").dados);
}

TEST_F(DuasMaquinas, AMachineJoiningLaterOrReinstalledReceivesEveryActiveExperiment) {
  std::set<std::string> ativos;
  std::string na_lixeira_do_grupo;
  for (const char* m : {"a", "b"}) {
    usar(m);
    setup_k1("senha", GRUPO);
    registrar_ativa(GRUPO);
    for (const std::string& nome : {std::string("Um de ") + m, std::string("Dois de ") + m}) {
      const Json exp = novo_experimento(nome);
      ASSERT_TRUE(publicar(exp, "aula", GRUPO).sucesso);
      ativos.insert(exp["id"].get<std::string>());
    }
  }
  // One of them goes to the group's bin; the others are held by both machines.
  na_lixeira_do_grupo = *ativos.begin();
  ativos.erase(ativos.begin());
  ASSERT_TRUE(atualizar_status_index(na_lixeira_do_grupo, GRUPO, LIXEIRA));
  for (const char* m : {"a", "b"}) {
    usar(m);
    passe();
  }
  for (const std::string& id : ativos) ASSERT_EQ(acks(id), 2u) << id;

  const auto ids_locais = [&] {
    std::set<std::string> ids;
    for (const Json& r : loja().listar("aula")) ids.insert(r["id"].get<std::string>());
    return ids;
  };
  // c joins: every active experiment arrives, nothing is missing.
  usar("c");
  setup_k1("senha", GRUPO);
  registrar_ativa(GRUPO);
  const ResultadoSync em_c = passe();
  EXPECT_EQ(em_c.novos, static_cast<int>(ativos.size()));
  EXPECT_EQ(em_c.sem_pacote + em_c.falhas + em_c.ilegiveis, 0);
  EXPECT_EQ(ids_locais(), ativos);

  // b is reinstalled (its lists lost, its machine identifier kept): it
  // receives them again although it acknowledged them.
  usar("b");
  fs::remove(PASTA_DADOS() / "experimentos_aula.json");
  fs::remove(PASTA_DADOS() / "lixeira_aula.json");
  EXPECT_EQ(passe().novos, static_cast<int>(ativos.size()));
  EXPECT_EQ(ids_locais(), ativos);
}

TEST_F(DuasMaquinas, AVersionWhosePackageIsGoneIsReportedUntilAMachineHoldingItStoresItAgain) {
  usar("a");
  setup_k1("senha", GRUPO);
  const Json exp = novo_experimento("Antigo");
  const std::string id = exp["id"];
  ASSERT_TRUE(publicar(exp, "aula", GRUPO).sucesso);
  // As older installations left it: the package deleted once the machines then active had it.
  deletar_storage(GRUPO + "/aula/" + id + ".vorx");
  idx_limpar_storage_path(id, GRUPO);

  usar("c");
  setup_k1("senha", GRUPO);
  const ResultadoSync sem = passe();
  EXPECT_EQ(sem.sem_pacote, 1);
  EXPECT_EQ(sem.novos, 0);

  // a's experiments screen stores it again, leaving the version and the acknowledgements.
  usar("a");
  const Json antes = linha_index(id);
  EXPECT_TRUE(publicar_pendentes(GRUPO, "aula").alcancado);
  const Json depois = linha_index(id);
  EXPECT_EQ(depois["storage_path"], GRUPO + "/aula/" + id + ".vorx");
  EXPECT_EQ(depois["modificado_em"], antes["modificado_em"]);
  EXPECT_EQ(depois["status_em"], antes["status_em"]);
  EXPECT_EQ(acks(id), 1u);

  usar("c");
  const ResultadoSync com = passe();
  EXPECT_EQ(com.novos, 1);
  EXPECT_EQ(com.sem_pacote, 0);
  EXPECT_EQ(registro("Antigo")["id"], id);
}

TEST_F(DuasMaquinas, PublishingAnUnchangedVersionAgainKeepsTheOtherMachinesAcknowledgements) {
  for (const char* m : {"b", "a"}) {
    usar(m);
    setup_k1("senha", GRUPO);
  }
  Json exp = novo_experimento("Treino");
  const std::string id = exp["id"];
  ASSERT_TRUE(publicar(exp, "aula", GRUPO).sucesso);
  usar("b");
  EXPECT_EQ(passe().novos, 1);
  ASSERT_EQ(acks(id), 2u);

  // The same version again (a new machine's first publishing does this): b keeps its word.
  usar("a");
  ASSERT_TRUE(publicar(exp, "aula", GRUPO).sucesso);
  EXPECT_EQ(acks(id), 2u);
  usar("b");
  const ResultadoSync nada = passe();
  EXPECT_EQ(nada.novos + nada.atualizados, 0);

  // A new version is new to b.
  usar("a");
  std::this_thread::sleep_for(1100ms);  // a later modification time
  loja().salvar("aula", exp);
  exp = registro("Treino");
  ASSERT_TRUE(publicar(exp, "aula", GRUPO).sucesso);
  EXPECT_EQ(acks(id), 1u);
  usar("b");
  EXPECT_EQ(passe().atualizados, 1);
  EXPECT_EQ(acks(id), 2u);
}

TEST_F(DuasMaquinas, APassThatReachesTheBackendSendsTheHistoryQueuedOffline) {
  usar("a");
  const auto envios = [&] {
    size_t n = 0;
    for (const auto& r : backend.servidor().requisicoes())
      n += r.metodo == "POST" && r.caminho == "/rest/v1/rpc/registrar_historico";
    return n;
  };
  const auto ate = [](const std::function<bool()>& condicao) {
    for (int i = 0; i < 1000; ++i) {
      if (condicao()) return true;
      std::this_thread::sleep_for(10ms);
    }
    return false;
  };
  // A session ends while the backend refuses: its record stays queued.
  backend.servidor().injetar_falha("POST", "/rest/v1/rpc/registrar_historico", {.status = 503});
  dados::registrar(config_backend(),
                   {.instituicao = GRUPO, .experimento_nome = "Treino", .sujeito = "P1"},
                   PASTA_DADOS());
  ASSERT_TRUE(ate([&] { return envios() == 1; }));

  // A pass that cannot reach the laboratory sends nothing.
  backend.servidor().injetar_falha("GET", "/rest/v1/experimentos_index", {.status = 503});
  EXPECT_FALSE(passe().alcancado);
  backend.servidor().limpar_falhas();
  EXPECT_EQ(envios(), 1u);

  // One that reaches it sends the queue, without waiting for the next program start.
  EXPECT_TRUE(passe().alcancado);
  EXPECT_TRUE(ate([&] { return backend.ler("historico_experimentos").size() == 1; }))
      << "the queued record was not sent";
}

TEST_F(DuasMaquinas, AContentPackageInstalledOnSeveralMachinesIsOneLaboratoryExperiment) {
  // A content package of one experiment, offered by the backend.
  plataforma::zip::EscritorZip vorx;
  vorx.adicionar("experimento.json",
                 Json{{"nome", "Do pacote"},
                      {"modificado_em", "2025-01-02T03:04:05+00:00"},
                      {"fases", Json::array({{{"estimulos", Json::array({"p.png"})}}})}}
                     .dump());
  vorx.adicionar("figuras/p.png", "figura");
  backend.enviar_objeto("pacotes/p7.vorx", vorx.concluir());
  const Json linha = {{"id", 7},
                      {"nome", "Pacote 7"},
                      {"descricao", ""},
                      {"url", backend.url() + "/storage/v1/object/public/pacotes/p7.vorx"},
                      {"tipo", "misto"},
                      {"versao", "1"},
                      {"ambiente", "aula"},
                      {"ativo", true}};
  backend.inserir("pacotes_conteudo", linha);
  const auto instalar = [&] {
    std::promise<std::string> mensagem;
    atualizacao::pacotes::instalar(linha, "aula", {}, [&](bool ok, const std::string& m) {
      mensagem.set_value((ok ? "" : "falhou: ") + m);
    });
    return mensagem.get_future().get();
  };
  const auto oferecidos = [] {
    std::promise<size_t> n;
    atualizacao::pacotes::verificar_async(
        [&](const std::vector<atualizacao::pacotes::Pacote>& p) { n.set_value(p.size()); });
    return n.get_future().get();
  };
  const auto copias = [&] {
    size_t n = 0;
    for (const Json& r : loja().listar("aula")) n += r.value("nome", "") == "Do pacote";
    return n;
  };

  // a installs it and publishes it.
  usar("a");
  setup_k1("senha", GRUPO);
  EXPECT_EQ(instalar(), "\"Pacote 7\" instalado com sucesso.");
  publicar_pendentes(GRUPO, "aula");
  // c installs it too before it synchronises: its copy is the laboratory's.
  usar("c");
  setup_k1("senha", GRUPO);
  EXPECT_EQ(instalar(), "\"Pacote 7\" instalado com sucesso.");
  publicar_pendentes(GRUPO, "aula");
  passe();
  EXPECT_EQ(copias(), 1u);

  // b receives it: the package is no longer offered there, and installing it adds nothing.
  usar("b");
  setup_k1("senha", GRUPO);
  EXPECT_EQ(oferecidos(), 1u);
  EXPECT_EQ(passe().novos, 1);
  EXPECT_EQ(oferecidos(), 0u);
  EXPECT_EQ(instalar(), "\"Pacote 7\" já está nesta máquina.");
  publicar_pendentes(GRUPO, "aula");
  EXPECT_EQ(copias(), 1u);
  EXPECT_EQ(backend.ler("experimentos_index?nome=eq.Do%20pacote").size(), 1u);
  usar("a");
  passe();
  EXPECT_EQ(copias(), 1u);
}

TEST_F(DuasMaquinas, ReceivedVersionKeepsTheGroupsVisibilityAndSparesUnrelatedNamesakes) {
  usar("b");
  setup_k1("senha", GRUPO);
  const Json homonimo = novo_experimento("Treino");
  usar("a");
  setup_k1("senha", GRUPO);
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
  usar("b");
  setup_k1("senha", GRUPO);
  usar("a");
  setup_k1("senha", GRUPO);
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

// What stops a pass, or fails in the function told of its end, reaches
// stderr with what it was.
TEST_F(DuasMaquinas, APassThatFailsSaysWhatStoppedIt) {
  usar("b");
  setup_k1("senha", GRUPO);
  usar("a");
  setup_k1("senha", GRUPO);
  ASSERT_TRUE(publicar(novo_experimento("Um"), "aula", GRUPO).sucesso);

  usar("b");
  const fs::path lista = PASTA_DADOS() / "experimentos_aula.json";
  comum::escrever_atomico(lista, "[{");
  testing::internal::CaptureStderr();
  const ResultadoSync parado = passe();
  const std::string erro = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(parado.alcancado);
  EXPECT_EQ(parado.novos, 0);
  EXPECT_NE(erro.find("synchronisation pass stopped early"), std::string::npos) << erro;
  EXPECT_NE(erro.find(lista.string()), std::string::npos) << erro;

  fs::remove(lista);
  registrar_callback([](const ResultadoSync&) { throw std::runtime_error("banner gone"); });
  testing::internal::CaptureStderr();
  EXPECT_EQ(passe().novos, 1);
  remover_callback();
  EXPECT_NE(testing::internal::GetCapturedStderr().find("callback failed: banner gone"),
            std::string::npos);
}

TEST_F(DuasMaquinas, MachinesNamingTheInstitutionAfterTheirFirstLoginEndWithOneKey) {
  const std::string digital_a(64, 'a'), digital_b(64, 'b');
  // a: a technician logs in before the institution is named, then names it.
  usar("a");
  setup_k1("senha", digital_a);
  const std::optional<std::string> k1 = carregar_k1();
  ASSERT_TRUE(k1);
  ASSERT_TRUE(dados::alterar_instituicao(config_backend(), "", GRUPO, digital_a));
  setup_k1("senha", GRUPO, digital_a);  // what the rename does next
  registrar_ativa(GRUPO);
  const Json de_a = novo_experimento("De A");
  ASSERT_TRUE(publicar(de_a, "aula", GRUPO).sucesso);

  // b: the same order, publishing under a key of its own before it is named.
  usar("b");
  setup_k1("senha", digital_b);
  ASSERT_NE(carregar_k1(), k1);
  const Json de_b = novo_experimento("De B");
  ASSERT_TRUE(publicar(de_b, "aula", digital_b).sucesso);
  ASSERT_TRUE(dados::alterar_instituicao(config_backend(), "", GRUPO, digital_b));
  registrar_ativa(GRUPO);
  // Holding another key, b says what it cannot open instead of skipping it.
  EXPECT_EQ(passe().ilegiveis, 1);
  EXPECT_TRUE(registro("De A").is_null());

  // Naming the institution gives b the institution's key; what b published
  // under its own goes out again under it.
  setup_k1("senha", GRUPO, digital_b);
  EXPECT_EQ(carregar_k1(), k1);
  EXPECT_TRUE(publicar_pendentes(GRUPO, "aula").alcancado);
  const ResultadoSync em_b = passe();
  EXPECT_EQ(em_b.novos, 1);
  EXPECT_EQ(em_b.ilegiveis, 0);
  EXPECT_EQ(registro("De A")["id"], de_a["id"]);

  usar("a");
  const ResultadoSync em_a = passe();
  EXPECT_EQ(em_a.novos, 1);
  EXPECT_EQ(em_a.ilegiveis, 0);
  EXPECT_EQ(registro("De B")["id"], de_b["id"]);
  // A third machine logging in to the institution opens the backup too.
  teste::OutraMaquina c(pastas.raiz() / "c");
  setup_k1("senha", GRUPO);
  EXPECT_EQ(carregar_k1(), k1);
}

TEST_F(DuasMaquinas, SameNamedExperimentsAllArriveAndAFailedImportEvictsNothing) {
  for (const char* m : {"a", "b"}) {
    usar(m);
    setup_k1("senha", GRUPO);
    registrar_ativa(GRUPO);
  }
  const Json proprio = novo_experimento("Treino");  // b's own, never published

  // A damaged package of that name fails to import: b's own stays put, and
  // nothing is acknowledged.
  const std::string lixo = "não é um pacote";
  backend.enviar_objeto("experimentos-lab/lixo/aula/quebrado.vorx", lixo);
  backend.inserir("experimentos_index", Json{{"uuid", "quebrado"},
                                             {"grupo", GRUPO},
                                             {"ambiente", "aula"},
                                             {"nome", "Treino"},
                                             {"modificado_em", agora_iso()},
                                             {"status", ATIVO_VISIVEL},
                                             {"sha256", comum::sha256_hex(lixo)},
                                             {"storage_path", "lixo/aula/quebrado.vorx"}});
  EXPECT_EQ(passe().novos, 0);
  EXPECT_EQ(registro("Treino")["id"], proprio["id"]);
  EXPECT_EQ(acks("quebrado"), 0u);

  // A classroom's copies of one experiment, published at once: every one
  // arrives, none evicts another, and b's own goes to the bin.
  usar("a");
  std::set<std::string> publicados;
  for (int i = 0; i < 3; ++i) {
    const Json exp = novo_experimento("Treino");
    ASSERT_TRUE(publicar(exp, "aula", GRUPO).sucesso);
    publicados.insert(exp["id"].get<std::string>());
  }
  usar("b");
  EXPECT_EQ(passe().novos, 3);
  for (int rodada = 0; rodada < 2; ++rodada) {
    std::set<std::string> presentes;
    for (const Json& r : loja().listar("aula")) presentes.insert(r["id"].get<std::string>());
    EXPECT_EQ(presentes, publicados) << "pass " << rodada;
    passe();
  }
  EXPECT_TRUE(na_lixeira(proprio["id"]).is_object());
  for (const std::string& id : publicados) EXPECT_EQ(acks(id), 2u) << id;
  EXPECT_EQ(acks("quebrado"), 0u);
}

// Unsealed packages are still read, but on a machine holding the key one
// replaces only an experiment that itself arrived unsealed.
TEST_F(DuasMaquinas, AnUnsealedPackageNeverReplacesASealedExperiment) {
  for (const char* m : {"a", "b"}) {
    usar(m);
    setup_k1("senha", GRUPO);
    registrar_ativa(GRUPO);
  }
  usar("a");
  const Json selado = novo_experimento("Selado");
  ASSERT_TRUE(publicar(selado, "aula", GRUPO).sucesso);
  // c holds no key: what it publishes goes out unsealed.
  fs::create_directories(pastas.raiz() / "c" / "instalacao" / "dados");
  usar("c");
  const Json aberto = novo_experimento("Aberto");
  publicar_sem_selo(aberto, "2099-01-01T00:00:00+00:00");
  usar("a");
  EXPECT_EQ(passe().novos, 1);
  usar("b");
  EXPECT_EQ(passe().novos, 2);

  // The same id, a newer version, a plain package: refused where the
  // experiment arrived sealed (b) and where it was made (a).
  Json trocado = registro("Selado");
  trocado["nome"] = "Trocado";
  publicar_sem_selo(trocado, "2099-01-02T00:00:00+00:00");
  for (const char* m : {"b", "a"}) {
    SCOPED_TRACE(m);
    usar(m);
    const std::string antes = comum::ler_arquivo(PASTA_DADOS() / "experimentos_aula.json");
    const ResultadoSync r = passe();
    EXPECT_EQ(r.ilegiveis, 1);
    EXPECT_EQ(r.novos + r.atualizados, 0);
    EXPECT_EQ(comum::ler_arquivo(PASTA_DADOS() / "experimentos_aula.json"), antes);
    EXPECT_TRUE(loja().listar_lixeira("aula").empty());
  }
  EXPECT_EQ(acks(selado["id"]), 2u);  // both still of the sealed version

  // What arrived unsealed is updated unsealed, until a sealed version comes.
  usar("c");
  Json renomeado = registro("Aberto");
  renomeado["nome"] = "Aberto 2";
  publicar_sem_selo(renomeado, "2099-01-03T00:00:00+00:00");
  usar("b");
  EXPECT_EQ(passe().atualizados, 1);
  EXPECT_EQ(registro("Aberto 2")["id"], aberto["id"]);
  usar("a");
  Json editado = registro("Aberto");
  editado["modificado_em"] = "2099-01-03T12:00:00+00:00";
  ASSERT_TRUE(publicar(editado, "aula", GRUPO).sucesso);
  usar("b");
  EXPECT_EQ(passe().atualizados, 1);
  EXPECT_TRUE(registro("Aberto").is_object());
  publicar_sem_selo(renomeado, "2099-01-04T00:00:00+00:00");
  const ResultadoSync depois = passe();
  EXPECT_EQ(depois.ilegiveis, 2);  // this one, and the replaced "Selado" refused again
  EXPECT_EQ(depois.atualizados, 0);
  EXPECT_TRUE(registro("Aberto 2").is_null());
}

TEST_F(DuasMaquinas, ShippedExamplesAreOneExperimentEachHoweverManyMachinesStart) {
  const fs::path exemplos = fs::path(VORELIAN_RECURSOS) / "exemplos";
  size_t n = 0;
  for ([[maybe_unused]] const auto& f : fs::directory_iterator(exemplos / "aula")) ++n;
  for (const char* m : {"a", "b", "a"}) {
    usar(m);
    setup_k1("senha", GRUPO);
    registrar_ativa(GRUPO);
    dados::Gerenciador l = loja();
    importar_exemplos_se_necessario(l, exemplos);
    publicar_pendentes(GRUPO, "aula");
    passe();
    EXPECT_EQ(loja().listar("aula").size(), n) << m;
  }
  EXPECT_EQ(backend.ler("experimentos_index?ambiente=eq.aula").size(), n);
}

TEST_F(DuasMaquinas, PublishingWaitsForTheKeySetUpAndNeverSendsInTheClear) {
  usar("a");
  const Json exp = novo_experimento("Treino");
  const ResultadoPublicacao sem_chave = publicar(exp, "aula", GRUPO);
  EXPECT_FALSE(sem_chave.sucesso);
  EXPECT_EQ(sem_chave.falha, FalhaPublicacao::sem_chave);
  const EstadoLaboratorio estado = publicar_pendentes(GRUPO, "aula");
  EXPECT_TRUE(estado.alcancado);
  EXPECT_TRUE(estado.sem_chave);
  EXPECT_TRUE(backend.ler("experimentos_index").empty());

  // A login's set-up still on its way: the automatic publishing waits for it.
  backend.servidor().injetar_falha("GET", "/rest/v1/chaves_criptografia",
                                   {.atraso = 500ms, .vezes = 1});
  setup_k1_em_segundo_plano("senha", GRUPO);
  EXPECT_FALSE(publicar_pendentes(GRUPO, "aula").sem_chave);
  bool cifrado = false;
  for (const auto& r : backend.servidor().requisicoes())
    if (r.metodo == "POST" && r.caminho.ends_with(exp["id"].get<std::string>() + ".vorx"))
      cifrado = r.corpo.starts_with(MAGIC_PACOTE);
  EXPECT_TRUE(cifrado);
}

TEST_F(DuasMaquinas, ATricklingBackendCannotHoldAPassAndTheNextOneRuns) {
  usar("a");
  backend.inserir("experimentos_index", Json{{"uuid", "u1"},
                                             {"grupo", GRUPO},
                                             {"ambiente", "aula"},
                                             {"nome", std::string(150, 'n')},
                                             {"status", ATIVO_VISIVEL}});
  // About 250 bytes in 3.6 s: faster than a byte a second, far slower than the guard.
  backend.servidor().injetar_falha("GET", "/rest/v1/experimentos_index",
                                   {.pausa_entre_partes = 400ms, .vezes = 1});
  // Slower than the guard for longer than its time-out: cut.
  EXPECT_THROW(ler_linhas(consulta_tabela(TABELA_INDEX, {{"grupo", "eq", GRUPO}}), 1),
               http::ErroHttp);
  // The next request, and the next pass, run.
  EXPECT_EQ(passe().novos, 0);
}

// A laboratory read once took an unreadable answer for a readable one that
// was not a list, and said so.
TEST_F(DuasMaquinas, AnUnreadableAnswerFailsALaboratoryReadAsNotJson) {
  backend.servidor().injetar_falha("GET", "/rest/v1/experimentos_index", {.corpo_nao_json = true});
  try {
    ler_linhas(consulta_tabela(TABELA_INDEX, {{"grupo", "eq", GRUPO}}), 5);
    ADD_FAILURE() << "accepted";
  } catch (const http::ErroHttp& e) {
    EXPECT_NE(std::string(e.what()).find("not JSON"), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace vorelian::sync
