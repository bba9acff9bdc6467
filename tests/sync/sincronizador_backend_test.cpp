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
#include <map>
#include <set>
#include <thread>

#include "atualizacao/pacotes.h"
#include "comum/arquivo.h"
#include "comum/json.h"
#include "comum/resumo.h"
#include "comum/segredo.h"
#include "comum/tempo.h"
#include "dados/gerenciador.h"
#include "dados/historico.h"
#include "dados/senhas.h"
#include "fundacao/base.h"
#include "fundacao/config_backend.h"
#include "fundacao/instalacao.h"
#include "plataforma/http/codificacao.h"
#include "plataforma/zip/zip.h"
#include "shell/exemplos.h"
#include "sync/cripto.h"
#include "sync/indice.h"
#include "sync/laboratorio_teste.h"
#include "sync/maquina.h"
#include "sync/publicacao_automatica.h"
#include "sync/publicador.h"
#include "sync/renomeacao.h"
#include "sync/sincronizador.h"
#include "sync/versoes_locais.h"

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
    outra_ = std::make_unique<teste::MaquinaEmUso>(pastas.raiz(), nome, backend.url());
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
  // The running machine's listed copies of `nome` kept where two edits met.
  std::vector<Json> copias(const std::string& nome) {
    std::vector<Json> achadas;
    for (const Json& r : loja().listar("aula"))
      if (r.value("nome", "").starts_with(nome + " (cópia de ")) achadas.push_back(r);
    return achadas;
  }
  // Machines a and b, active and with the group's key: a publishes a new
  // experiment `nome`, and b receives it. Returns its id.
  std::string publicado_em_a_recebido_em_b(const std::string& nome) {
    for (const char* m : {"b", "a"}) {
      usar(m);
      setup_k1("senha", GRUPO);
      registrar_ativa(GRUPO);
    }
    const std::string id = novo_experimento(nome)["id"];
    EXPECT_TRUE(publicar(registro(nome), "aula", GRUPO).sucesso);
    usar("b");
    EXPECT_EQ(passe().novos, 1);
    return id;
  }

  // The running machine saves an edit of experiment `nome`'s description;
  // `carimbo`, when given, is the time its clock wrote (a clock that is off,
  // or two saves in one second). Returns the listed record.
  Json editar(const std::string& nome, const std::string& descricao, const std::string& carimbo = {}) {
    Json exp = registro(nome);
    exp["descricao"] = descricao;
    loja().salvar("aula", exp);
    if (!carimbo.empty()) {
      const fs::path lista = PASTA_DADOS() / "experimentos_aula.json";
      Json registros = comum::ler_json_ou(lista, Json::array());
      for (Json& r : registros)
        if (r["id"] == exp["id"]) r["modificado_em"] = carimbo;
      comum::escrever_atomico(lista, comum::json_indentado(registros));
    }
    return registro(nome);
  }
  // A pass of the running machine receives the group's version of `nome`,
  // described `recebida`, keeping the one held here, `guardada`, as a copy;
  // a second pass has nothing to tell.
  void recebe_guardando(const std::string& nome, const std::string& recebida,
                        const std::string& guardada) {
    const ResultadoSync r = passe();
    EXPECT_EQ(r.atualizados, 1);
    EXPECT_EQ(r.conflitos, 1);
    EXPECT_EQ(r.antigos + r.danificados, 0);
    EXPECT_EQ(registro(nome)["descricao"], recebida);
    ASSERT_EQ(copias(nome).size(), 1u);
    EXPECT_EQ(copias(nome)[0]["descricao"], guardada);
    EXPECT_FALSE(passe().relevante());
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
  std::unique_ptr<teste::MaquinaEmUso> outra_;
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
  const std::string guardado = linha["storage_path"];
  EXPECT_TRUE(guardado.starts_with(GRUPO + "/aula/" + id + "-")) << guardado;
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
  EXPECT_EQ(linha_index(id)["storage_path"], guardado);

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
  EXPECT_FALSE(baixar_vorx(guardado).dados);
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
  const std::string guardado = linha_index(id)["storage_path"];
  deletar_storage(guardado);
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
  EXPECT_EQ(depois["storage_path"], guardado);  // the same content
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

TEST_F(DuasMaquinas, TwoEditsPublishedWithinOneSecondInEitherOrderAreBothKeptAndTold) {
  const std::string id = publicado_em_a_recebido_em_b("Treino");

  // Both machines save an edit in the same second (the very stamp of the
  // version they hold, the second time), then publish: one order, then the other.
  const std::string segundo_comum = registro("Treino")["modificado_em"];
  for (const auto& [primeira, segunda] : {std::pair{"a", "b"}, std::pair{"b", "a"}}) {
    SCOPED_TRACE(std::string(primeira) + " first");
    const std::string edicao_1 = std::string("edição de ") + primeira + ", primeira a publicar";
    const std::string edicao_2 = std::string("edição de ") + segunda + ", segunda a publicar";
    usar(primeira);
    editar("Treino", edicao_1, segundo_comum);
    usar(segunda);
    editar("Treino", edicao_2, segundo_comum);
    usar(primeira);
    ASSERT_TRUE(publicar(registro("Treino"), "aula", GRUPO).sucesso);

    // The later publication leaves the index alone and says why.
    usar(segunda);
    const Json antes = linha_index(id);
    const ResultadoPublicacao tarde = publicar(registro("Treino"), "aula", GRUPO);
    EXPECT_FALSE(tarde.sucesso);
    EXPECT_EQ(tarde.falha, FalhaPublicacao::conflito);
    EXPECT_EQ(linha_index(id), antes);
    EXPECT_FALSE(baixar_vorx(antes["storage_path"]).ilegivel);

    // Its pass brings the first edit and keeps its own beside it, and says so.
    const ResultadoSync r = passe();
    EXPECT_EQ(r.atualizados, 1);
    EXPECT_EQ(r.conflitos, 1);
    EXPECT_EQ(registro("Treino")["descricao"], edicao_1);
    const std::vector<Json> kept = copias("Treino");
    ASSERT_EQ(kept.size(), 1u);
    const Json copia = kept[0];
    EXPECT_EQ(copia["descricao"], edicao_2);
    EXPECT_EQ(r.copias, std::vector<std::string>{copia["nome"]});
    EXPECT_EQ(passe().conflitos, 0);  // told once

    usar(primeira);
    const ResultadoSync nada = passe();
    EXPECT_EQ(nada.novos + nada.atualizados + nada.conflitos, 0);
    EXPECT_EQ(registro("Treino")["descricao"], edicao_1);

    usar(segunda);  // the copy is read and put away
    loja().excluir("aula", copia["id"].get<std::string>());
  }
}

TEST_F(DuasMaquinas, AMachineWhoseClockIsTenMinutesOffPublishesItsLaterEdit) {
  const std::string id = publicado_em_a_recebido_em_b("Treino");

  for (const auto desvio : {-10min, 10min}) {
    SCOPED_TRACE(desvio.count());
    // b's clock is off: its edit is stamped that far from the published version.
    const auto publicado = comum::ler_iso(linha_index(id)["modificado_em"].get<std::string>());
    ASSERT_TRUE(publicado);
    const Json de_b = editar("Treino", "de b " + std::to_string(desvio.count()),
                             comum::iso_utc(*publicado + desvio));
    // What the card's "Atualizar no Lab" and the automatic publishing go by.
    EXPECT_TRUE(alterado_desde_versao(de_b, ler_versao_local(id),
                                      linha_index(id)["modificado_em"]));
    ASSERT_TRUE(publicar(de_b, "aula", GRUPO).sucesso);

    // a, whose clock is right, receives it, and its own later edit, stamped
    // before or after b's, goes the other way.
    usar("a");
    EXPECT_EQ(passe().atualizados, 1);
    EXPECT_EQ(registro("Treino")["descricao"], de_b["descricao"]);
    const Json de_a = editar("Treino", "de a " + std::to_string(desvio.count()));
    EXPECT_TRUE(alterado_desde_versao(de_a, ler_versao_local(id),
                                      linha_index(id)["modificado_em"]));
    ASSERT_TRUE(publicar(de_a, "aula", GRUPO).sucesso);
    usar("b");
    const ResultadoSync r = passe();
    EXPECT_EQ(r.atualizados, 1);
    EXPECT_EQ(r.conflitos, 0);
    EXPECT_EQ(registro("Treino")["descricao"], de_a["descricao"]);
    EXPECT_FALSE(alterado_desde_versao(registro("Treino"), ler_versao_local(id),
                                       linha_index(id)["modificado_em"]));
  }
}

TEST_F(DuasMaquinas, AnEditPublishedHereWhileAPassRunsIsNotTakenForOneThatMetAnother) {
  const std::string id = publicado_em_a_recebido_em_b("Treino");
  // The pass's index read is held while b publishes an edit.
  backend.servidor().limpar_requisicoes();
  backend.servidor().injetar_falha("GET", "/rest/v1/experimentos_index",
                                   {.atraso = 1500ms, .vezes = 1});
  sincronizar_em_background(GRUPO, "aula");
  const auto leu_index = [&] {
    for (const auto& r : backend.servidor().requisicoes())
      if (r.metodo == "GET" && r.caminho == "/rest/v1/experimentos_index") return true;
    return false;
  };
  for (int i = 0; i < 500 && !leu_index(); ++i) std::this_thread::sleep_for(10ms);
  ASSERT_TRUE(leu_index());
  ASSERT_TRUE(publicar(editar("Treino", "de b"), "aula", GRUPO).sucesso);

  std::optional<ResultadoSync> r;
  for (int i = 0; i < 2000 && !(r = obter_resultado()); ++i) std::this_thread::sleep_for(10ms);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->atualizados + r->conflitos, 0);
  EXPECT_TRUE(copias("Treino").empty());
  EXPECT_EQ(registro("Treino")["descricao"], "de b");
  EXPECT_FALSE(alterado_desde_versao(registro("Treino"), ler_versao_local(id),
                                     linha_index(id)["modificado_em"]));
}

TEST_F(DuasMaquinas, AnEditSavedHereWhileAPassDownloadsTheOtherMachinesVersionIsKept) {
  const std::string id = publicado_em_a_recebido_em_b("Treino");
  usar("a");
  ASSERT_TRUE(publicar(editar("Treino", "de a"), "aula", GRUPO).sucesso);

  // b's pass is held in the download while b saves an edit of its own.
  usar("b");
  const std::string rota = "/storage/v1/object/" + std::string(BUCKET_LAB) + "/" +
                           linha_index(id)["storage_path"].get<std::string>();
  backend.servidor().limpar_requisicoes();
  backend.servidor().injetar_falha("GET", rota, {.atraso = 1500ms, .vezes = 1});
  sincronizar_em_background(GRUPO, "aula");
  const auto baixando = [&] {
    for (const auto& r : backend.servidor().requisicoes())
      if (r.metodo == "GET" && r.caminho == rota) return true;
    return false;
  };
  for (int i = 0; i < 500 && !baixando(); ++i) std::this_thread::sleep_for(10ms);
  ASSERT_TRUE(baixando());
  editar("Treino", "de b");

  std::optional<ResultadoSync> r;
  for (int i = 0; i < 2000 && !(r = obter_resultado()); ++i) std::this_thread::sleep_for(10ms);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->atualizados, 1);
  EXPECT_EQ(r->conflitos, 1);
  EXPECT_EQ(registro("Treino")["descricao"], "de a");
  const std::vector<Json> kept = copias("Treino");
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0]["descricao"], "de b");
}

TEST_F(DuasMaquinas, ThreeMachinesPublishingOneExperimentKeepEveryEditUnderANameOfItsOwn) {
  for (const char* m : {"c", "b", "a"}) {
    usar(m);
    setup_k1("senha", GRUPO);
    registrar_ativa(GRUPO);
  }
  ASSERT_TRUE(publicar(novo_experimento("Treino"), "aula", GRUPO).sucesso);
  for (const char* m : {"b", "c"}) {
    usar(m);
    ASSERT_EQ(passe().novos, 1);
    editar("Treino", std::string("de ") + m);
  }
  usar("a");
  ASSERT_TRUE(publicar(editar("Treino", "de a"), "aula", GRUPO).sucesso);

  // b, then c, receives a's edit, keeps its own as a copy named after the
  // machine, and publishes it; c receives b's copy beside its own.
  for (const char* m : {"b", "c"}) {
    SCOPED_TRACE(m);
    usar(m);
    const ResultadoSync r = passe();
    EXPECT_EQ(r.conflitos, 1);
    ASSERT_EQ(r.copias.size(), 1u);
    EXPECT_NE(r.copias[0].find("Treino (cópia de "), std::string::npos);
    EXPECT_NE(r.copias[0].find(" #" + obter_machine_id().substr(0, 4) + ", "), std::string::npos);
    EXPECT_EQ(registro(r.copias[0])["descricao"], std::string("de ") + m);
    publicar_pendentes(GRUPO, "aula");
  }

  // Every machine ends with the three edits, each findable by a name of its
  // own, and none in the bin.
  std::map<std::string, std::string> em_a;
  for (const char* m : {"a", "b", "c"}) {
    SCOPED_TRACE(m);
    usar(m);
    passe();
    std::map<std::string, std::string> aqui;  // name -> the edit it holds
    for (const Json& r : loja().listar("aula")) aqui[r["nome"]] = r.value("descricao", "");
    EXPECT_TRUE(loja().listar_lixeira("aula").empty());
    if (em_a.empty()) em_a = aqui;
    EXPECT_EQ(aqui, em_a);
  }
  std::multiset<std::string> edicoes;
  for (const auto& [nome, descricao] : em_a) edicoes.insert(descricao);
  EXPECT_EQ(edicoes, (std::multiset<std::string>{"de a", "de b", "de c"}));
}

TEST_F(DuasMaquinas, AnArrivalBinsOnlyANeverPublishedNamesakeItHoldsWholeAndTellsIt) {
  for (const char* m : {"b", "a"}) {
    usar(m);
    setup_k1("senha", GRUPO);
  }
  // b's own, never published: one as a's, one edited, one copy kept where two
  // edits met (named as a's copy, from before copies had names of their own).
  const auto copia_de_conflito = [&](const std::string& nome) {
    Json exp = novo_experimento(nome);
    exp[CHAVE_COPIA_CONFLITO] = "outro";
    loja().salvar("aula", exp);
    return registro(nome);
  };
  usar("b");
  const Json igual = novo_experimento("Treino");
  novo_experimento("Prova");
  const Json editado = editar("Prova", "de b");
  const Json copia = copia_de_conflito("Ensaio");
  usar("a");
  for (const Json& exp : {novo_experimento("Treino"), novo_experimento("Prova"),
                          copia_de_conflito("Ensaio")})
    ASSERT_TRUE(publicar(exp, "aula", GRUPO).sucesso);

  usar("b");
  const ResultadoSync r = passe();
  EXPECT_EQ(r.novos, 3);
  EXPECT_EQ(r.lixeira, (std::vector<MovidoLixeira>{{"Treino", MovidoLixeira::Motivo::homonimo}}));
  EXPECT_TRUE(na_lixeira(igual["id"]).is_object());
  std::set<std::string> na_lista;
  for (const Json& e : loja().listar("aula")) na_lista.insert(e["id"]);
  EXPECT_TRUE(na_lista.contains(editado["id"]));
  EXPECT_TRUE(na_lista.contains(copia["id"]));
  EXPECT_EQ(na_lista.size(), 5u);
}

TEST_F(DuasMaquinas, AnEditOfAnExperimentBinnedOrDeletedElsewhereEndsInTheBinAndIsTold) {
  const std::string treino = publicado_em_a_recebido_em_b("Treino");
  usar("a");
  const auto publicado = [&](const std::string& nome) {
    const Json exp = novo_experimento(nome);
    EXPECT_TRUE(publicar(exp, "aula", GRUPO).sucesso);
    return exp["id"].get<std::string>();
  };
  const std::string prova = publicado("Prova");
  const std::string ensaio = publicado("Ensaio");
  usar("b");
  ASSERT_EQ(passe().novos, 2);
  editar("Treino", "de b");
  editar("Prova", "de b");

  // a bins Treino and Ensaio, and deletes Prova for good.
  usar("a");
  for (const std::string& id : {treino, ensaio}) {
    loja().excluir("aula", id);
    ASSERT_TRUE(atualizar_status_index(id, GRUPO, LIXEIRA));
  }
  ASSERT_TRUE(atualizar_status_index(prova, GRUPO, DELETADO));

  usar("b");
  const ResultadoSync r = passe();
  ASSERT_EQ(r.lixeira.size(), 2u);
  EXPECT_EQ(r.lixeira[0], (MovidoLixeira{"Treino", MovidoLixeira::Motivo::edicao}));
  EXPECT_EQ(na_lixeira(treino)["descricao"], "de b");
  // Prova is gone, and b's edit of it is in the bin as a copy, under the name told.
  EXPECT_TRUE(na_lixeira(prova).is_null());
  EXPECT_EQ(r.lixeira[1].motivo, MovidoLixeira::Motivo::edicao);
  EXPECT_TRUE(r.lixeira[1].nome.starts_with("Prova (cópia de ")) << r.lixeira[1].nome;
  Json guardada;
  for (const Json& e : loja().listar_lixeira("aula"))
    if (e["nome"] == r.lixeira[1].nome) guardada = e;
  ASSERT_TRUE(guardada.is_object());
  EXPECT_EQ(guardada["descricao"], "de b");
  // Ensaio, unchanged here, follows a into the bin untold.
  EXPECT_TRUE(na_lixeira(ensaio).is_object());
  EXPECT_TRUE(loja().listar("aula").empty());
  EXPECT_TRUE(passe().lixeira.empty());  // told once
}

TEST_F(DuasMaquinas, AnArrivingExperimentNamingAPictureItDoesNotCarryKeepsItMissing) {
  for (const char* m : {"b", "a"}) {
    usar(m);
    setup_k1("senha", GRUPO);
  }
  usar("b");
  fs::create_directories(PASTA_FIGURAS());
  comum::escrever_atomico(PASTA_FIGURAS() / "falta.png", "de b");
  usar("a");  // a names a picture it does not have
  Json exp = novo_experimento("Treino");
  exp["fases"][0]["estimulos"].push_back((PASTA_FIGURAS() / "falta.png").string());
  loja().salvar("aula", exp);
  ASSERT_TRUE(publicar(registro("Treino"), "aula", GRUPO).sucesso);

  usar("b");
  ASSERT_EQ(passe().novos, 1);
  const Json estimulos = registro("Treino")["fases"][0]["estimulos"];
  ASSERT_EQ(estimulos.size(), 2u);
  EXPECT_EQ(comum::ler_arquivo(estimulos[0].get<std::string>()), "figura Treino");
  const fs::path falta = estimulos[1].get<std::string>();
  EXPECT_EQ(falta.filename(), "falta.png");
  EXPECT_FALSE(fs::exists(falta)) << falta;
  EXPECT_EQ(comum::ler_arquivo(PASTA_FIGURAS() / "falta.png"), "de b");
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

// Rows anyone with the shared key can write push the group's index past one
// answer's cap: it is read in pages all the same, and a row over the cap by
// itself is counted unreadable, never taken for a backend out of reach.
TEST_F(DuasMaquinas, AnIndexLargerThanOneAnswersCapIsReadWhole) {
  publicado_em_a_recebido_em_b("Primeiro");
  const std::string longo(1536 * 1024, 'x');
  for (int i = 0; i < 6; ++i)
    backend.inserir(TABELA_INDEX, {{"uuid", "longa-" + std::to_string(i)},
                                   {"grupo", GRUPO},
                                   {"ambiente", "aula"},
                                   {"nome", longo},
                                   {"status", DELETADO}});
  // One row longer than a whole answer, a column at a time.
  const std::string quase(1900 * 1024, 'u');
  backend.inserir(TABELA_INDEX,
                  {{"uuid", quase}, {"grupo", GRUPO}, {"ambiente", "aula"}, {"status", "marca"}});
  for (const char* coluna : {"nome", "sha256", "storage_path", "status"})
    http::chamar_backend(backend.config_servico(),
                         {.metodo = "PATCH",
                          .caminho = std::string(TABELA_INDEX) + "?grupo=eq." +
                                     http::codificar_caminho(GRUPO) + "&status=eq.marca",
                          .cabecalhos = {{"Content-Type", "application/json"}},
                          .corpo = Json{{coluna, quase}}.dump()});
  usar("a");
  novo_experimento("Segundo");
  EXPECT_TRUE(publicar(registro("Segundo"), "aula", GRUPO).sucesso);
  usar("b");
  const ResultadoSync r = passe();
  EXPECT_TRUE(r.alcancado);
  EXPECT_EQ(r.novos, 1);
  EXPECT_EQ(r.ilegiveis, 1);
  EXPECT_TRUE(registro("Segundo").is_object());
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
      "GET", "/storage/v1/object/experimentos-lab/" +
                 linha_index(dois["id"]).value("storage_path", ""),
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
  ASSERT_EQ(dados::alterar_instituicao(config_backend(), "", GRUPO, digital_a),
            dados::RespostaRenomeacao::aceita);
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
  ASSERT_EQ(dados::alterar_instituicao(config_backend(), "", GRUPO, digital_b),
            dados::RespostaRenomeacao::aceita);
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

// What anyone holding the shared backend key can do to a row of the index.
void alterar_linha_como_estranho(const std::string& id, const Json& corpo) {
  ASSERT_TRUE(escrever_linha("PATCH",
                             consulta_tabela(TABELA_INDEX, {{"uuid", "eq", id}, {"grupo", "eq", GRUPO}}),
                             corpo, Preferencia::minima, 10)
                  .sucesso());
}

// The stored object at `caminho`, as anyone holding the shared key fetches it.
std::string objeto_guardado(const std::string& caminho) {
  return pedir_lab({.raiz = http::RaizBackend::objetos, .caminho = caminho_objeto(caminho)}).corpo;
}

// Packages downloaded since the request log was last cleared.
size_t downloads(teste::BackendTeste& backend) {
  size_t n = 0;
  for (const auto& r : backend.servidor().requisicoes())
    if (r.metodo == "GET" && r.caminho.starts_with("/storage/")) ++n;
  return n;
}

// b took the group's key after publishing under its own, so it seals every
// version it holds again (each seal differs): to every machine that is the
// version it holds, however the rows' digests changed.
TEST_F(DuasMaquinas, ASealedAgainVersionIsTheSameVersionAndImportsNothing) {
  const std::string id = publicado_em_a_recebido_em_b("Treino");
  const Json antes = linha_index(id);
  // b's copy differs from a's only where a seal does not look (its visibility
  // flag), so its package, and the row's digest, change.
  loja().set_disponivel("aula", id, false);
  marcar_republicacao("aula");
  EXPECT_TRUE(publicar_pendentes(GRUPO, "aula").alcancado);
  const Json depois = linha_index(id);
  ASSERT_NE(depois["sha256"], antes["sha256"]);
  EXPECT_EQ(depois["revisao"], antes["revisao"]);

  usar("a");
  backend.servidor().limpar_requisicoes();
  const ResultadoSync nada = passe();
  EXPECT_EQ(nada.novos + nada.atualizados + nada.conflitos + nada.danificados, 0);
  EXPECT_EQ(downloads(backend), 0u);
  // Where the row claims nothing, the package decides once: the same revision.
  alterar_linha_como_estranho(id, {{"revisao", nullptr}});
  const ResultadoSync conferido = passe();
  EXPECT_EQ(conferido.novos + conferido.atualizados + conferido.antigos, 0);
  EXPECT_EQ(downloads(backend), 1u);
  passe();
  EXPECT_EQ(downloads(backend), 1u);

  // a's next edit is no conflict, and reaches b as one update with no copy.
  editar("Treino", "edição de a");
  const ResultadoPublicacao r = publicar(registro("Treino"), "aula", GRUPO);
  ASSERT_TRUE(r.sucesso) << r.mensagem;
  EXPECT_TRUE(registro("Treino (cópia)").is_null());
  usar("b");
  const ResultadoSync em_b = passe();
  EXPECT_EQ(em_b.atualizados, 1);
  EXPECT_EQ(em_b.conflitos, 0);
  EXPECT_EQ(registro("Treino")["descricao"], "edição de a");
  EXPECT_TRUE(registro("Treino (cópia)").is_null());
}

// A stranger with the shared key points a row at a sealed package of the
// institution: another experiment's, or an older version saved earlier.
// Every machine, the author's too, refuses it, says so and keeps its own.
TEST_F(DuasMaquinas, APackageOfAnotherExperimentOrAnOlderRevisionIsRefusedAndTold) {
  const std::string id = publicado_em_a_recebido_em_b("Treino");
  const Json primeira = linha_index(id);
  const std::string guardada = objeto_guardado(primeira["storage_path"]);
  usar("a");
  const Json outro = novo_experimento("Outro");
  ASSERT_TRUE(publicar(outro, "aula", GRUPO).sucesso);
  editar("Treino", "segunda versão");
  ASSERT_TRUE(publicar(registro("Treino"), "aula", GRUPO).sucesso);
  usar("b");
  passe();
  ASSERT_EQ(registro("Treino")["descricao"], "segunda versão");

  // The first version, put back under the row with its own digest and revision.
  backend.enviar_objeto("experimentos-lab/salvo/aula/salvo.vorx", guardada);
  alterar_linha_como_estranho(id, {{"storage_path", "salvo/aula/salvo.vorx"},
                                   {"sha256", primeira["sha256"]},
                                   {"revisao", primeira["revisao"]}});
  // Another experiment's row names Treino's package.
  const Json atual = linha_index(id);
  alterar_linha_como_estranho(outro["id"], {{"storage_path", atual["storage_path"]},
                                            {"sha256", atual["sha256"]},
                                            {"revisao", atual["revisao"]}});
  for (const char* m : {"b", "a"}) {
    SCOPED_TRACE(m);
    usar(m);
    const ResultadoSync r = passe();
    EXPECT_EQ(r.antigos, 1);
    EXPECT_EQ(r.alheios, 1);
    EXPECT_TRUE(r.relevante());
    EXPECT_EQ(r.novos + r.atualizados + r.conflitos, 0);
    EXPECT_EQ(registro("Treino")["descricao"], "segunda versão");
    EXPECT_EQ(registro("Outro")["id"], outro["id"]);
    EXPECT_TRUE(registro("Treino (cópia)").is_null());
  }
}

// One anonymous write of junk over a row's digest: the row holds no
// version, which is said as damage; publications go on, and the next one
// mends the row.
TEST_F(DuasMaquinas, AJunkDigestIsToldAsDamageAndFreezesNoPublication) {
  const std::string id = publicado_em_a_recebido_em_b("Treino");
  usar("a");
  const std::string junk(64, 'f');
  // With the revision the row claims left, a publication goes by it.
  alterar_linha_como_estranho(id, {{"sha256", junk}});
  editar("Treino", "primeira após o lixo");
  const ResultadoPublicacao por_revisao = publicar(registro("Treino"), "aula", GRUPO);
  ASSERT_TRUE(por_revisao.sucesso) << por_revisao.mensagem;
  EXPECT_FALSE(por_revisao.registro_danificado);
  usar("b");
  EXPECT_EQ(passe().atualizados, 1);

  // Both columns junk: a machine lacking the version says the record was
  // damaged, never that the package does not open or that machines met.
  alterar_linha_como_estranho(id, {{"sha256", junk}, {"revisao", "9-" + junk}});
  const ResultadoSync danificado = passe();
  EXPECT_EQ(danificado.danificados, 1);
  EXPECT_EQ(danificado.ilegiveis + danificado.conflitos + danificado.atualizados, 0);
  EXPECT_EQ(passe().danificados, 1);  // until the row is mended

  editar("Treino", "de b, sobre o registro danificado");
  const ResultadoPublicacao sobre = publicar(registro("Treino"), "aula", GRUPO);
  ASSERT_TRUE(sobre.sucesso) << sobre.mensagem;
  EXPECT_TRUE(sobre.registro_danificado);
  usar("a");
  const ResultadoSync em_a = passe();
  EXPECT_EQ(em_a.atualizados, 1);
  EXPECT_EQ(em_a.danificados + em_a.conflitos, 0);
  EXPECT_EQ(registro("Treino")["descricao"], "de b, sobre o registro danificado");

  // A fault of this machine's own file is said as that.
  const fs::path versoes = PASTA_DADOS() / "versoes_laboratorio.json";
  fs::remove(versoes);
  fs::create_directories(versoes / "x");
  editar("Treino", "com o arquivo em falta");
  const ResultadoPublicacao local = publicar(registro("Treino"), "aula", GRUPO);
  EXPECT_FALSE(local.sucesso);
  EXPECT_EQ(local.falha, FalhaPublicacao::arquivo_local);
  EXPECT_EQ(local.mensagem, versoes.string());
  EXPECT_EQ(passe().versoes_ilegiveis, versoes.string());
}

// A junk digest over a row whose sealed package is a newer revision than
// the one held: the package decides. A publication meets that version (it
// is never written over, so no edit is lost), and a pass receives it,
// keeping the edit made here as a copy.
TEST_F(DuasMaquinas, AJunkDigestOverANewerSealedVersionNeitherHidesNorLosesIt) {
  const std::string id = publicado_em_a_recebido_em_b("Treino");
  usar("a");
  editar("Treino", "de a");
  ASSERT_TRUE(publicar(registro("Treino"), "aula", GRUPO).sucesso);
  alterar_linha_como_estranho(id, {{"sha256", std::string(64, 'f')}});

  usar("b");
  editar("Treino", "de b");
  EXPECT_EQ(publicar(registro("Treino"), "aula", GRUPO).falha, FalhaPublicacao::conflito);
  recebe_guardando("Treino", "de a", "de b");
}

// A row deleted by anyone with the shared key lets two machines seal one
// revision number each from one parent: neither is older than the other. A
// publication meets the other one, and a pass takes it, keeping the one held
// here as a copy: both edits stay, and the machines end on one version.
TEST_F(DuasMaquinas, TwoRevisionsOfOneNumberAreAConflictNeverARollback) {
  const std::string id = publicado_em_a_recebido_em_b("Treino");
  usar("a");
  editar("Treino", "de a");
  ASSERT_TRUE(publicar(registro("Treino"), "aula", GRUPO).sucesso);
  ASSERT_TRUE(pedir_lab({.metodo = "DELETE",
                         .caminho = consulta_tabela(TABELA_INDEX,
                                                    {{"uuid", "eq", id}, {"grupo", "eq", GRUPO}})})
                  .sucesso());
  usar("b");
  editar("Treino", "de b");
  ASSERT_TRUE(publicar(registro("Treino"), "aula", GRUPO).sucesso);

  usar("a");
  EXPECT_EQ(publicar(registro("Treino"), "aula", GRUPO).falha, FalhaPublicacao::conflito);
  recebe_guardando("Treino", "de b", "de a");
  usar("b");
  EXPECT_FALSE(passe().relevante());
}

// A machine whose version record was damaged (set aside) numbers its next
// revision past the one the group's package seals, never from the start: the
// other machine takes it as newer instead of refusing it as a rollback.
TEST_F(DuasMaquinas, AMachineThatLostItsVersionRecordPublishesPastTheGroupsRevision) {
  const std::string id = publicado_em_a_recebido_em_b("Treino");
  editar("Treino", "de b");
  ASSERT_TRUE(publicar(registro("Treino"), "aula", GRUPO).sucesso);
  usar("a");
  ASSERT_EQ(passe().atualizados, 1);
  comum::escrever_atomico(PASTA_DADOS() / "versoes_laboratorio.json", "lixo");
  passe();
  editar("Treino", "de a, sem registro de versões");
  ASSERT_TRUE(publicar(registro("Treino"), "aula", GRUPO).sucesso);
  EXPECT_TRUE(linha_index(id)["revisao"].get<std::string>().starts_with("3-"));
  usar("b");
  const ResultadoSync r = passe();
  EXPECT_EQ(r.atualizados, 1);
  EXPECT_EQ(r.antigos, 0);
  EXPECT_EQ(registro("Treino")["descricao"], "de a, sem registro de versões");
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

// The files of the running machine's picture folder, with their contents.
std::map<std::string, std::string> figuras_presentes() {
  std::map<std::string, std::string> figuras;
  if (fs::exists(PASTA_FIGURAS()))
    for (const auto& f : fs::directory_iterator(PASTA_FIGURAS()))
      if (f.is_regular_file()) figuras[f.path().filename()] = comum::ler_arquivo(f.path());
  return figuras;
}

// Where the key is held, an unsealed package is never imported: not under a
// new id carrying a sealed experiment's name and picture name, not under the
// id of an experiment deleted for good. A machine without the key reads it.
TEST_F(DuasMaquinas, AMachineHoldingTheKeyNeverImportsAnUnsealedPackage) {
  for (const char* m : {"a", "b"}) {
    usar(m);
    setup_k1("senha", GRUPO);
    registrar_ativa(GRUPO);
  }
  usar("a");
  const Json selado = novo_experimento("Selado");
  ASSERT_TRUE(publicar(selado, "aula", GRUPO).sucesso);
  passe();
  usar("b");
  EXPECT_EQ(passe().novos, 1);

  // c holds no key: what it uploads goes out unsealed. Its experiment has
  // the sealed one's name and a picture of the same name, other content.
  fs::create_directories(pastas.raiz() / "c" / "instalacao" / "dados");
  usar("c");
  const Json intruso = novo_experimento("Selado");
  comum::escrever_atomico(PASTA_FIGURAS() / "Selado.png", "figura de outro");
  publicar_sem_selo(intruso, "2099-01-01T00:00:00+00:00");
  for (const char* m : {"b", "a"}) {
    SCOPED_TRACE(m);
    usar(m);
    const std::string antes = comum::ler_arquivo(PASTA_DADOS() / "experimentos_aula.json");
    const auto figuras = figuras_presentes();
    const ResultadoSync r = passe();
    EXPECT_EQ(r.ilegiveis, 1);
    EXPECT_EQ(r.novos + r.atualizados, 0);
    EXPECT_EQ(comum::ler_arquivo(PASTA_DADOS() / "experimentos_aula.json"), antes);
    EXPECT_TRUE(loja().listar_lixeira("aula").empty());
    EXPECT_EQ(figuras_presentes(), figuras);
    EXPECT_EQ(comum::ler_arquivo(PASTA_FIGURAS() / "Selado.png"), "figura Selado");
  }

  // Deleted for good, then an unsealed package under the same id.
  ASSERT_TRUE(atualizar_status_index(selado["id"], GRUPO, DELETADO));
  usar("b");
  passe();
  ASSERT_TRUE(registro("Selado").is_null());
  Json reposto = intruso;
  reposto["id"] = selado["id"];
  publicar_sem_selo(reposto, "2099-01-02T00:00:00+00:00");
  const ResultadoSync r = passe();
  EXPECT_EQ(r.ilegiveis, 2);
  EXPECT_EQ(r.novos + r.atualizados, 0);
  EXPECT_TRUE(loja().listar("aula").empty());

  // Without the key, c reads what went out unsealed.
  usar("c");
  dados::Gerenciador l = loja();
  l.excluir("aula", intruso["id"].get<std::string>());
  l.excluir_permanente("aula", intruso["id"].get<std::string>());
  EXPECT_EQ(passe().novos, 2);
}

// A key kept out of the group's backup is told by every pass, so the
// machines disagree visibly.
TEST_F(DuasMaquinas, EveryPassTellsOfAnotherKeyInTheBackup) {
  usar("a");
  setup_k1("senha", GRUPO);
  const std::optional<std::string> k1 = carregar_k1();
  EXPECT_FALSE(passe().chave_recusada);
  http::chamar_backend(backend.config_servico(),
                       {.metodo = "DELETE", .caminho = "chaves_criptografia?fingerprint=neq.x"});
  usar("x");
  setup_k1("senha", GRUPO);
  usar("a");
  setup_k1("senha", GRUPO);
  ASSERT_EQ(carregar_k1(), k1);
  for (int i = 0; i < 2; ++i) {
    const ResultadoSync r = passe();
    EXPECT_TRUE(r.chave_recusada);
    EXPECT_TRUE(r.relevante());
  }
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
    if (r.metodo == "POST" && r.caminho.starts_with("/storage/") &&
        r.caminho.find(exp["id"].get<std::string>()) != std::string::npos)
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

const std::string NOVO = "Instituto Paraná Norte";

// Machines a and b of GRUPO, both with the group's key; a publishes
// "Antes", b receives it, renames the institution to NOVO and publishes
// "Depois" (returned). a is then the running machine, still on the old name.
class Renomeacao : public DuasMaquinas {
 protected:
  Json renomeado_em_b() {
    for (const char* nome : {"b", "a"}) {
      usar(nome);
      definir_instalacao({{"instituicao", GRUPO}, {"fingerprint", std::string("fp-") + nome}});
      EXPECT_TRUE(atualizar_instituicao_no_cache(GRUPO));
      registrar_ativa(GRUPO);
      setup_k1("senha", GRUPO);
    }
    EXPECT_TRUE(publicar(novo_experimento("Antes"), "aula", GRUPO).sucesso);

    usar("b");
    definir_instalacao({{"instituicao", GRUPO}, {"fingerprint", "fp-b"}});
    EXPECT_EQ(passe().novos, 1);
    EXPECT_TRUE(renomear_instituicao(GRUPO, NOVO, comum::Segredo(std::string("senha"))).aceita());
    aguardar_setup_k1();
    EXPECT_EQ(grupo_da_instalacao(), NOVO);
    const Json depois = novo_experimento("Depois");
    EXPECT_TRUE(publicar(depois, "aula", NOVO).sucesso);

    usar("a");
    definir_instalacao({{"instituicao", GRUPO}, {"fingerprint", "fp-a"}});
    return depois;
  }

  // No row of the backend is filed under the old name.
  void nada_sob_o_nome_antigo() {
    for (const char* tabela : {"experimentos_index", "experimentos_acks", "maquinas_ativas",
                               "chaves_criptografia"})
      for (const Json& linha : backend.ler(tabela))
        for (const char* coluna : {"grupo", "fingerprint"})
          EXPECT_NE(linha.value(coluna, Json()), Json(GRUPO)) << tabela << " holds the old name";
  }

  // Machine x seals a key of its own as `grupo`'s backup with the staff
  // password, as someone who cracked it would; `volta` runs again after.
  void backup_intruso(const std::string& grupo, const std::string& volta) {
    http::chamar_backend(backend.config_servico(),
                         {.metodo = "DELETE", .caminho = "chaves_criptografia?fingerprint=neq.x"});
    usar("x");
    setup_k1("senha", grupo);
    usar(volta);
  }
};

// Machine b renames the institution; a, still on the old name, follows at
// its next pass and never files anything under the old name again.
TEST_F(Renomeacao, ARenameOnOneMachineIsFollowedByTheOthersAtTheirNextPass) {
  const Json depois = renomeado_em_b();
  EXPECT_FALSE(tomar_aviso_renomeacao());
  const ResultadoSync r = passe();  // asked for under the old name
  EXPECT_TRUE(r.alcancado);
  EXPECT_EQ(r.novos, 1);
  EXPECT_EQ(registro("Depois")["id"], depois["id"]);
  EXPECT_EQ(grupo_da_instalacao(), NOVO);
  EXPECT_EQ(carregar_instalacao("fp-a")["instituicao"], NOVO) << "the identity file follows";
  EXPECT_EQ(tomar_aviso_renomeacao(), NOVO);
  EXPECT_FALSE(tomar_aviso_renomeacao()) << "told once";

  // What a stale caller asks under the old name goes under the new one.
  const Json mais = novo_experimento("Mais");
  EXPECT_TRUE(publicar_pendentes(GRUPO, "aula").alcancado);
  registrar_ativa(seguir_renomeacao(GRUPO));
  nada_sob_o_nome_antigo();
  EXPECT_EQ(linha_index(mais["id"]).value("grupo", ""), NOVO);

  // Started again with an identity that still names the old group (its
  // file could not take the new name): the rename is in force again.
  definir_instalacao({{"instituicao", GRUPO}, {"fingerprint", "fp-a"}});
  EXPECT_EQ(seguir_renomeacao(GRUPO), NOVO);
  EXPECT_EQ(grupo_da_instalacao(), NOVO);

  // b sees a's machine under the new name: its cards can name who is missing.
  usar("b");
  EXPECT_EQ(listar_ativas(NOVO).size(), 2u);
}

// A row anyone with the shared key writes under the old name after the
// rename, even one of the experiment being published, is no sign that the
// institution still goes by it: a's publication and pass follow.
TEST_F(Renomeacao, ARowWrittenUnderTheOldNameKeepsNoMachineBehind) {
  const Json depois = renomeado_em_b();
  const Json mais = novo_experimento("Mais");
  ASSERT_TRUE(escrever_linha("POST", TABELA_INDEX,
                             {{"uuid", mais["id"]}, {"grupo", GRUPO}, {"ambiente", "aula"},
                              {"nome", "Mais"}, {"status", ATIVO_VISIVEL}},
                             Preferencia::minima, 10)
                  .sucesso());
  ASSERT_TRUE(publicar(mais, "aula", GRUPO).sucesso);
  EXPECT_EQ(grupo_da_instalacao(), NOVO);
  size_t sob_o_novo = 0;
  for (const Json& linha : backend.ler("experimentos_index"))
    sob_o_novo += linha["uuid"] == mais["id"] && linha["grupo"] == NOVO;
  EXPECT_EQ(sob_o_novo, 1u);
  EXPECT_EQ(passe().novos, 1);
  EXPECT_EQ(registro("Depois")["id"], depois["id"]);
}

// Before its next pass, a publishes by hand under the old name: the rename
// is followed there, and the key a holds stays the group's under the new
// name, so a key sealed into the moved backup by someone else is refused
// and reported by the pass.
TEST_F(Renomeacao, APublicationBeforeTheNextPassFollowsTheRenameAndKeepsTheKey) {
  renomeado_em_b();
  const std::optional<std::string> k1 = carregar_k1();
  const Json mais = novo_experimento("Mais");
  ASSERT_TRUE(publicar(mais, "aula", GRUPO).sucesso);
  EXPECT_EQ(linha_index(mais["id"]).value("grupo", ""), NOVO);
  EXPECT_EQ(grupo_da_instalacao(), NOVO);
  EXPECT_EQ(tomar_aviso_renomeacao(), NOVO);
  nada_sob_o_nome_antigo();

  backup_intruso(NOVO, "a");
  setup_k1("senha", NOVO);
  EXPECT_EQ(carregar_k1(), k1);
  EXPECT_TRUE(passe().chave_recusada) << "asked for under the old name";

  // So does the key of a machine that renames without the password at hand.
  const std::string TERCEIRO = "Instituto Terceiro";
  usar("b");
  definir_instalacao({{"instituicao", NOVO}, {"fingerprint", "fp-b"}});
  ASSERT_TRUE(renomear_instituicao(NOVO, TERCEIRO, comum::Segredo()).aceita());
  backup_intruso(TERCEIRO, "b");
  setup_k1("senha", TERCEIRO);
  EXPECT_EQ(carregar_k1(), k1);
  EXPECT_TRUE(backup_com_outra_chave(TERCEIRO));
}

// A machine without an institution names one already in use: it joins it,
// takes its key, and an empty index there is no rename back to its
// fingerprint, which its presence row leaves.
TEST_F(Renomeacao, AMachineThatJoinsAnInstitutionInUseStaysInIt) {
  usar("b");
  definir_instalacao({{"instituicao", GRUPO}, {"fingerprint", "fp-b"}});
  registrar_ativa(GRUPO);
  setup_k1("senha", GRUPO);
  const std::optional<std::string> do_grupo = carregar_k1();

  usar("a");
  definir_instalacao({{"instituicao", ""}, {"fingerprint", "fp-a"}});
  registrar_ativa("fp-a");
  setup_k1("senha", "fp-a");
  ASSERT_NE(carregar_k1(), do_grupo);
  ASSERT_TRUE(renomear_instituicao("", GRUPO, comum::Segredo(std::string("senha"))).aceita());
  aguardar_setup_k1();
  EXPECT_EQ(carregar_k1(), do_grupo) << "takes the group's key";

  EXPECT_TRUE(passe("pesquisa").alcancado);  // nothing there under GRUPO
  EXPECT_EQ(seguir_renomeacao(GRUPO), GRUPO);
  EXPECT_EQ(grupo_da_instalacao(), GRUPO);
  EXPECT_EQ(carregar_instalacao("fp-a")["instituicao"], GRUPO);
  EXPECT_FALSE(tomar_aviso_renomeacao());
  EXPECT_EQ(listar_ativas(GRUPO).size(), 2u);
  EXPECT_TRUE(listar_ativas("fp-a").empty());
}

// A machine whose installation changed group by hand (its presence was never
// written under the new one) follows nothing back to its old group.
TEST_F(DuasMaquinas, AGroupChangedByHandIsNotTakenForARename) {
  registrar_ativa("Antigo");
  definir_instalacao({{"instituicao", GRUPO}, {"fingerprint", "fp-a"}});
  EXPECT_EQ(seguir_renomeacao(GRUPO), GRUPO);
  EXPECT_EQ(passe().novos, 0);
  EXPECT_EQ(grupo_da_instalacao(), GRUPO);
}

}  // namespace
}  // namespace vorelian::sync
