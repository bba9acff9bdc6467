// The laboratory on the experiments screen, two machines of one group against
// one stand-in backend (each with its installation folder and per-user
// folder; the program switches between them while nothing runs in the
// background): publishing from a card's dialog, the card states each
// machine sees, the banner and the received experiment on the other
// machine, the synchronise button, automatic publishing, the visibility
// dialog and the recycle-bin statuses; results that arrive after the screen
// or the dialog is gone; the states kept across a restart while the
// laboratory cannot be reached, and the warning banner.
#include <gtest/gtest.h>

#include "comum/arquivo.h"
#include "fundacao/instalacao.h"
#include "comum/json.h"
#include "comum/resumo.h"
#include "dados/gerenciador.h"
#include "fundacao/backend_instalado_teste.h"
#include "fundacao/base.h"
#include "fundacao/config_backend.h"
#include "fundacao/configuracao.h"
#include "plataforma/sistema/usuario.h"
#include "suporte/servidor_teste.h"
#include "sync/cripto.h"
#include "sync/indice.h"
#include "sync/laboratorio_teste.h"
#include "sync/maquina.h"
#include "sync/publicador.h"
#include "sync/sincronizador.h"
#include "telas/apoio/app_teste.h"
#include "telas/experimentos/partes_programa.h"
#include "telas/experimentos/tela_experimentos.h"
#include "telas/quadro/i18n.h"

namespace vorelian::teste {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;
using telas::TelaExperimentos;

const std::string GRUPO = "Lab";  // the fake start-up services' institution

class Laboratorio : public TesteComApp {
 protected:
  Laboratorio() {
    const fs::path b = pastas.raiz() / "b" / "instalacao" / "dados";
    fs::create_directories(b);
    fs::copy(PASTA_DADOS() / "idiomas", b / "idiomas", fs::copy_options::recursive);
    for (char m : {'b', 'a'}) {
      usar(m);
      alterar_config("analytics_consent_shown", true);  // no usage-data question
      instalar_backend(backend.url(), BackendTeste::CHAVE_ANONIMA);
      sync::setup_k1("senha", GRUPO);
      backend.inserir("maquinas_ativas",
                      Json{{"fingerprint", GRUPO}, {"machine_id", sync::obter_machine_id()},
                           {"ultimo_acesso", sync::data_corte_ativas(std::chrono::system_clock::now())},
                           {"hostname", std::string("maquina-") + m}});
    }
  }

  // Makes machine `m` ('a' or 'b') the running one. Nothing may run in the
  // background meanwhile.
  void usar(char m) {
    outra_.reset();
    if (m == 'a') {
      definir_pasta_base(pastas.instalacao());
    } else {
      definir_pasta_base(pastas.raiz() / "b" / "instalacao");
      outra_ = std::make_unique<OutraMaquina>(pastas.raiz() / "b" / "usuario");
    }
    recarregar_configuracao_instalacao();
  }

  dados::Gerenciador loja() { return dados::Gerenciador({PASTA_DADOS(), PASTA_FIGURAS()}); }

  TelaExperimentos& abrir(const char* perfil = "professor") {
    if (!app) iniciar_app();
    app->sessao().perfil = perfil;
    app->sessao().ambiente = "aula";
    definir_instalacao({{"instituicao", GRUPO}, {"fingerprint", "f00d"}});
    app->navegar("experimentos");
    return tela();
  }
  TelaExperimentos& tela() { return dynamic_cast<TelaExperimentos&>(*app->frame_atual()); }
  telas::LaboratorioExperimentos& lab() {
    return *dynamic_cast<telas::PartesPrograma&>(tela().partes()).laboratorio();
  }

  // The lab button text of the card named `nome`; "" when there is no such card.
  std::string estado(const std::string& nome) {
    for (const auto& item : tela().itens())
      if (item.experimento["nome"] == nome) return item.botoes.lab ? item.botoes.lab->texto() : "-";
    return "";
  }
  kit::Botao* botao_lab(const std::string& nome) {
    for (const auto& item : tela().itens())
      if (item.experimento["nome"] == nome) return item.botoes.lab;
    return nullptr;
  }
  // Clicks the lab button of the card named `nome`. A late refresh may rebuild
  // the list: the button is looked up and pressed in one turn of the loop.
  void clicar_lab(const std::string& nome) {
    tk::update();
    kit::Botao* botao = botao_lab(nome);
    ASSERT_NE(botao, nullptr) << nome;
    clicar_sem_rodar(botao->desenho());
    tk::update();
  }
  // Waits until the card named `nome` shows `texto`.
  bool ate_estado(const std::string& nome, const std::string& texto) {
    if (rodar_ate([&] { return estado(nome) == texto; }, 20s)) return true;
    ADD_FAILURE() << nome << " shows " << estado(nome);
    return false;
  }
  // Waits until the pass of the running machine has ended.
  static bool passe_terminado() { return rodar_ate([] { return sync::obter_resultado().has_value(); }, 20s); }

  // The running machine's listed record of experiment `id`.
  Json listado(const std::string& id) {
    for (const Json& r : loja().listar("aula"))
      if (r["id"] == id) return r;
    return nullptr;
  }
  // The stand-in's route of the package of `exp` (a listed record) once published.
  static std::string rota_do_pacote(const Json& exp) {
    return "/storage/v1/object/experimentos-lab/" +
           teste::caminho_primeira_publicacao(GRUPO, "aula", exp);
  }

  std::string status_index(const std::string& id) {
    const Json l = backend.ler("experimentos_index?uuid=eq." + id);
    return l.empty() ? "" : l[0]["status"].get<std::string>();
  }

  BackendTeste backend;

 private:
  std::unique_ptr<OutraMaquina> outra_;
};

TEST_F(Laboratorio, PublishedOnOneMachineReceivedAndHiddenOnTheOther) {
  // Machine a: what it holds when the screen opens is published at once...
  const Json outro = loja().criar("aula", "Outro");
  TelaExperimentos* t = &abrir();
  // Nothing was ever read from the laboratory here: no state is claimed.
  EXPECT_EQ(estado("Outro"), "? Estado no Lab\ndesconhecido");
  ASSERT_TRUE(ate_estado("Outro", "⏳ Aguardando\n1 máquina"));
  EXPECT_EQ(status_index(outro["id"]), sync::ATIVO_VISIVEL);
  ASSERT_TRUE(passe_terminado());
  // ... and what is made afterwards is offered on its card.
  const Json treino = loja().criar("aula", "Treino");
  t->renderizar_lista();
  EXPECT_EQ(estado("Treino"), "☁ Publicar\nno Lab de Aula");
  rodar_por(100ms);
  capturar_tela(app->tk(), "laboratorio_nao_publicado");

  // A slow upload keeps the dialog up for a look.
  backend.servidor().injetar_falha("POST", rota_do_pacote(listado(treino["id"])),
                                   {.atraso = 1500ms, .vezes = 1});
  ASSERT_NO_FATAL_FAILURE(clicar_lab("Treino"));
  telas::LaboratorioExperimentos::DialogoPublicacao dlg = lab().dialogo_publicacao();
  ASSERT_NE(dlg.janela, nullptr);
  EXPECT_EQ(dlg.rotulo->texto(), "Publicando...");
  rodar_por(400ms);
  EXPECT_EQ(dlg.janela->geometria(), "480x160+720+460");
  capturar_tela(dlg.janela->tk(), "laboratorio_publicando");
  // Published, the dialog closes by itself and the card waits for machine b.
  ASSERT_TRUE(rodar_ate([&] { return lab().dialogo_publicacao().janela == nullptr; }, 20s));
  ASSERT_TRUE(ate_estado("Treino", "⏳ Aguardando\n1 máquina"));
  EXPECT_EQ(status_index(treino["id"]), sync::ATIVO_VISIVEL);
  for (const auto& item : tela().itens())
    if (item.experimento["nome"] == "Treino") {
      ASSERT_NE(item.lbl_aviso, nullptr);
      EXPECT_EQ(item.lbl_aviso->texto(), "⚠ Faltando receber: maquina-b");
    }
  capturar_tela(app->tk(), "laboratorio_aguardando");
  ASSERT_TRUE(passe_terminado());

  // Machine b: its own experiment is published when the screen opens, and
  // the pass brings Treino, announced in the banner.
  usar('b');
  const Json local_b = loja().criar("aula", "Local B");
  t = &abrir();
  ASSERT_TRUE(rodar_ate([&] { return t->banner_sync().gerenciado(); }, 20s));
  EXPECT_EQ(t->lbl_sync().texto(), "Experimento(s) recebido(s) de outra máquina: 2 novos");
  EXPECT_NE(estado("Treino"), "") << "the banner came before the list showed the card";
  ASSERT_TRUE(ate_estado("Local B", "⏳ Aguardando\n1 máquina"));
  EXPECT_EQ(status_index(local_b["id"]), sync::ATIVO_VISIVEL);

  // The synchronise button is held for 4 s, then the list shows what arrived.
  clicar(t->btn_sync().desenho());
  EXPECT_EQ(t->btn_sync().texto(), "⏳ " + telas::t("experimentos.sincronizando"));
  EXPECT_EQ(t->btn_sync().estado(), kit::Estado::desabilitado);
  rodar_por(3500ms);
  EXPECT_EQ(t->btn_sync().estado(), kit::Estado::desabilitado);
  ASSERT_TRUE(rodar_ate([&] { return t->btn_sync().estado() == kit::Estado::normal; }, 2s));
  EXPECT_EQ(t->btn_sync().texto(), "🔄 " + telas::t("experimentos.sincronizar"));
  ASSERT_TRUE(ate_estado("Treino", "✓ Disponível\npara Alunos"));
  // That pass brought nothing, a moment after: the banner stays to be read;
  // it does not stay in the bin view.
  EXPECT_TRUE(t->banner_sync().gerenciado());
  t->toggle_lixeira();
  EXPECT_FALSE(t->banner_sync().gerenciado());
  t->toggle_lixeira();
  capturar_tela(app->tk(), "laboratorio_recebido_disponivel");

  // Hidden from b's visibility dialog: the flag at once, the index and the card after.
  ASSERT_NO_FATAL_FAILURE(clicar_lab("Treino"));
  telas::LaboratorioExperimentos::DialogoVisibilidade vis = lab().dialogo_visibilidade();
  ASSERT_NE(vis.janela, nullptr);
  EXPECT_EQ(vis.nome->texto(), "\"Treino\"");
  EXPECT_EQ(vis.acao->texto(), "◉ Ocultar dos Alunos");
  rodar_por(400ms);
  EXPECT_EQ(vis.janela->geometria(), "384x160+768+460");
  EXPECT_EQ(vis.acao->largura_requerida(), 324);
  capturar_tela(vis.janela->tk(), "laboratorio_dialogo_visibilidade");
  clicar(vis.acao->desenho());
  EXPECT_EQ(lab().dialogo_visibilidade().janela, nullptr);
  for (const Json& r : loja().listar("aula"))
    if (r["nome"] == "Treino") EXPECT_EQ(r["disponivel"], false);
  ASSERT_TRUE(ate_estado("Treino", "◉ Oculto\ndos Alunos"));
  EXPECT_EQ(status_index(treino["id"]), sync::ATIVO_OCULTO);
  capturar_tela(app->tk(), "laboratorio_oculto");

  // Shown again, then the recycle-bin actions reach the index.
  ASSERT_NO_FATAL_FAILURE(clicar_lab("Treino"));
  ASSERT_NE(lab().dialogo_visibilidade().janela, nullptr);
  EXPECT_EQ(lab().dialogo_visibilidade().acao->texto(), "✓ Tornar visível para Alunos");
  rodar_por(400ms);
  clicar(lab().dialogo_visibilidade().acao->desenho());
  ASSERT_TRUE(ate_estado("Treino", "✓ Disponível\npara Alunos"));
  const std::string id = treino["id"];
  t->excluir(id);
  ASSERT_TRUE(rodar_ate([&] { return status_index(id) == sync::LIXEIRA; }, 10s));
  t->restaurar(id);
  ASSERT_TRUE(rodar_ate([&] { return status_index(id) == sync::ATIVO_OCULTO; }, 10s));
  t->excluir(id);
  t->excluir_permanente(id);
  ASSERT_TRUE(rodar_ate([&] { return status_index(id) == sync::DELETADO; }, 10s));
  ASSERT_TRUE(passe_terminado());
  app->navegar("perfil");
  usar('a');
}

TEST_F(Laboratorio, RightAfterAPassReceivedAnExperimentItsCardCountsThisMachineIn) {
  const std::string id = loja().criar("aula", "Treino")["id"];
  ASSERT_TRUE(sync::publicar(listado(id), "aula", GRUPO).sucesso);

  // On b the states are read while the pass is still downloading.
  usar('b');
  const std::string guardado = backend.ler("experimentos_index?uuid=eq." + id)[0]["storage_path"];
  backend.servidor().injetar_falha("GET", "/storage/v1/object/experimentos-lab/" + guardado,
                                   {.atraso = 1500ms, .vezes = 1});
  TelaExperimentos* t = &abrir();
  ASSERT_TRUE(rodar_ate([&] { return t->banner_sync().gerenciado(); }, 20s));
  ASSERT_TRUE(ate_estado("Treino", "✓ Disponível\npara Alunos"));
  for (const auto& item : tela().itens())
    if (item.experimento["nome"] == "Treino") EXPECT_EQ(item.lbl_aviso, nullptr);

  // Two edits that met are told in the same banner, with the copy's name,
  // and so is everything the pass sent to the bin.
  sync::ResultadoSync encontro;
  encontro.atualizados = 1;
  encontro.conflitos = 1;
  encontro.copias = {"Treino (cópia de pc #1a2b, 25/12/2026 05:40:12)"};
  encontro.lixeira = {{"Prova", sync::MovidoLixeira::Motivo::edicao},
                      {"Ensaio", sync::MovidoLixeira::Motivo::homonimo}};
  t->exibir_recebidos(encontro);
  EXPECT_EQ(t->lbl_sync().texto(),
            "Experimento(s) recebido(s) de outra máquina: 1 atualizado. " +
                telas::t("experimentos.lab_conflito_recebido",
                         {{"n", 1}, {"nomes", "\"" + encontro.copias[0] + "\""}}) +
                " " + telas::t("experimentos.lab_lixeira_edicao", {{"nome", "Prova"}}) + " " +
                telas::t("experimentos.lab_lixeira_homonimo", {{"nome", "Ensaio"}}));
  // A pass that only sent an edit to the bin is told too.
  t->banner_sync().pack_forget();
  sync::ResultadoSync so_lixeira;
  so_lixeira.lixeira = {{"Prova", sync::MovidoLixeira::Motivo::edicao}};
  t->exibir_recebidos(so_lixeira);
  EXPECT_TRUE(t->banner_sync().gerenciado());
  EXPECT_EQ(t->lbl_sync().texto(),
            "\"Prova\" excluído em outra máquina; a sua edição está na lixeira.");
  ASSERT_TRUE(passe_terminado());
  app->navegar("perfil");
  usar('a');
}

TEST_F(Laboratorio, FailedPublicationShowsItsMessageAndLateResultsDoNothing) {
  const std::string id = loja().criar("aula", "Falha")["id"];
  backend.servidor().injetar_falha("POST", rota_do_pacote(listado(id)), {.status = 500});
  abrir();
  ASSERT_TRUE(passe_terminado());
  // The status worker may render the cards again at any time: the dialog is
  // opened as its card's button would.
  const Json falha = loja().listar("aula")[0];
  lab().publicar(falha);
  ASSERT_TRUE(rodar_ate([&] { return lab().dialogo_publicacao().fechar != nullptr; }, 20s));
  const auto dlg = lab().dialogo_publicacao();
  EXPECT_EQ(dlg.rotulo->texto(), telas::t("experimentos.lab_inalcancavel_publicar"));
  EXPECT_EQ(dlg.rotulo->cor_texto(), "#EF9A9A");
  rodar_por(300ms);
  capturar_tela(dlg.janela->tk(), "laboratorio_publicacao_falhou");
  clicar(dlg.fechar->desenho());
  EXPECT_EQ(lab().dialogo_publicacao().janela, nullptr);
  EXPECT_EQ(estado("Falha"), "☁ Publicar\nno Lab de Aula");

  // Slow publications: the dialog closed by hand drops its outcome; the
  // screen left while the other runs closes its dialog, and the outcome and
  // the status refresh find nothing to touch.
  backend.servidor().limpar_falhas();
  backend.servidor().limpar_requisicoes();
  backend.servidor().injetar_falha("GET", "/rest/v1/experimentos_index", {.atraso = 800ms});
  lab().publicar(falha);
  lab().dialogo_publicacao().janela->destroy();
  lab().publicar(falha);
  ASSERT_NE(lab().dialogo_publicacao().janela, nullptr);
  const tk::Vida dialogo = lab().dialogo_publicacao().janela->vida();
  app->navegar("perfil");
  EXPECT_FALSE(dialogo.viva());
  const auto acks = [&] {
    size_t n = 0;
    for (const auto& r : backend.servidor().requisicoes())
      n += r.metodo == "POST" && r.caminho == "/rest/v1/experimentos_acks";
    return n;
  };
  ASSERT_TRUE(rodar_ate([&] { return acks() == 2; }, 20s));
  rodar_por(500ms);
  EXPECT_EQ(app->tela_atual(), "perfil");
  EXPECT_EQ(status_index(id), sync::ATIVO_VISIVEL);
}

TEST_F(Laboratorio, AfterARestartWhileTheLaboratoryIsUnreachableTheCardsKeepTheLastStates) {
  const std::string visivel = loja().criar("aula", "Visível")["id"];
  const std::string restaurado = loja().criar("aula", "Restaurado")["id"];
  abrir();
  ASSERT_TRUE(ate_estado("Restaurado", "⏳ Aguardando\n1 máquina"));
  ASSERT_TRUE(passe_terminado());
  // Restored from the bin, an experiment comes back hidden in the laboratory,
  // and on this machine too: participants are not offered it.
  tela().excluir(restaurado);
  ASSERT_TRUE(rodar_ate([&] { return status_index(restaurado) == sync::LIXEIRA; }, 10s));
  tela().restaurar(restaurado);
  const auto disponivel = [&](const std::string& id) {
    for (const Json& r : loja().listar("aula"))
      if (r["id"] == id) return r.value("disponivel", true);
    return true;
  };
  ASSERT_TRUE(rodar_ate([&] { return !disponivel(restaurado); }, 20s));
  ASSERT_TRUE(passe_terminado());
  ASSERT_TRUE(rodar_ate(
      [&] {
        const auto e = tela().status_pub().find(restaurado);
        return e != tela().status_pub().end() && e->second["srv_status"] == sync::ATIVO_OCULTO;
      },
      20s));
  EXPECT_FALSE(tela().banner_aviso().gerenciado());

  // The program starts again while the laboratory cannot be reached: the
  // cards show what was last known, the amber banner says why, and what
  // participants are offered follows the same states.
  app->navegar("perfil");
  backend.servidor().injetar_falha("GET", "/rest/v1/experimentos_index", {.status = 503});
  abrir();
  EXPECT_EQ(tela().status_pub().at(restaurado)["srv_status"], sync::ATIVO_OCULTO);
  EXPECT_EQ(estado("Visível"), "⏳ Aguardando\n1 máquina");
  ASSERT_TRUE(rodar_ate(
      [&] { return tela().lbl_aviso().texto() == telas::t("experimentos.lab_inalcancavel"); }, 20s));
  EXPECT_TRUE(tela().banner_aviso().gerenciado());
  EXPECT_FALSE(tela().banner_sync().gerenciado());
  EXPECT_EQ(estado("Restaurado"), "⏳ Aguardando\n1 máquina");
  EXPECT_FALSE(disponivel(restaurado));
  EXPECT_TRUE(disponivel(visivel));
  rodar_por(200ms);
  capturar_tela(app->tk(), "laboratorio_inalcancavel_apos_reinicio");

  // Nothing ever read (a new installation): the states are unknown, not "unpublished".
  ASSERT_TRUE(passe_terminado());
  app->navegar("perfil");
  fs::remove(PASTA_DADOS() / "estados_laboratorio.json");
  abrir();
  EXPECT_EQ(estado("Visível"), "? Estado no Lab\ndesconhecido");
  ASSERT_TRUE(rodar_ate(
      [&] {
        return tela().lbl_aviso().texto() ==
               telas::t("experimentos.lab_inalcancavel_desconhecido");
      },
      20s));
  EXPECT_EQ(estado("Visível"), "? Estado no Lab\ndesconhecido");

  // The laboratory answers again: the next pass brings the states back and the banner goes.
  backend.servidor().limpar_falhas();
  ASSERT_TRUE(passe_terminado());
  lab().disparar_sync_periodico();
  ASSERT_TRUE(ate_estado("Visível", "⏳ Aguardando\n1 máquina"));
  ASSERT_TRUE(rodar_ate([&] { return !tela().banner_aviso().gerenciado(); }, 20s));
  ASSERT_TRUE(passe_terminado());
}

TEST_F(Laboratorio, AMachineWithoutTheKeySaysSoOnTheWarningBanner) {
  fs::remove(sistema::pasta_usuario() / "inst_key.bin");
  loja().criar("aula", "Novo");
  abrir();
  ASSERT_TRUE(rodar_ate(
      [&] { return tela().lbl_aviso().texto() == telas::t("experimentos.lab_sem_chave"); }, 20s));
  EXPECT_EQ(estado("Novo"), "☁ Publicar\nno Lab de Aula");
  EXPECT_TRUE(backend.ler("experimentos_index").empty());
  ASSERT_TRUE(passe_terminado());
}

// Someone sealed a key of their own as the group's backup: this machine
// kept its key, and the warning banner says so.
TEST_F(Laboratorio, AKeyKeptOutOfTheBackupIsToldOnTheWarningBanner) {
  http::chamar_backend(backend.config_servico(),
                       {.metodo = "DELETE", .caminho = "chaves_criptografia?fingerprint=neq.x"});
  {
    const OutraMaquina intrusa(pastas.raiz() / "x");
    sync::setup_k1("senha", GRUPO);
  }
  const std::optional<std::string> k1 = sync::carregar_k1();
  sync::setup_k1("senha", GRUPO);
  ASSERT_EQ(sync::carregar_k1(), k1);
  abrir();
  ASSERT_TRUE(rodar_ate(
      [&] {
        return tela().lbl_aviso().texto().find(telas::t("experimentos.lab_chave_recusada")) !=
               std::string::npos;
      },
      20s));
  ASSERT_TRUE(passe_terminado());
}

// A publication over a row whose package does not match it (a stranger's
// junk) goes through, and says the laboratory's record was damaged, never
// that another machine published.
TEST_F(Laboratorio, APublicationOverADamagedRecordGoesThroughAndSaysSo) {
  const Json exp = loja().criar("aula", "Danificado");
  const std::string lixo(64, 'f');
  backend.enviar_objeto("experimentos-lab/Lab/aula/lixo.vorx", "não é um pacote");
  backend.inserir("experimentos_index",
                  Json{{"uuid", exp["id"]}, {"grupo", GRUPO}, {"ambiente", "aula"},
                       {"nome", "Danificado"}, {"modificado_em", "2020-01-01T00:00:00+00:00"},
                       {"status", sync::ATIVO_VISIVEL}, {"status_em", "2020-01-01T00:00:00+00:00"},
                       {"sha256", lixo}, {"storage_path", "Lab/aula/lixo.vorx"},
                       {"revisao", "9-" + lixo}});
  abrir();
  ASSERT_TRUE(passe_terminado());
  lab().publicar(listado(exp["id"]));
  ASSERT_TRUE(rodar_ate([&] { return lab().dialogo_publicacao().fechar != nullptr; }, 20s));
  const auto dlg = lab().dialogo_publicacao();
  EXPECT_EQ(dlg.rotulo->texto(), telas::t("experimentos.lab_danificado_publicado"));
  EXPECT_NE(dlg.rotulo->cor_texto(), "#EF9A9A");
  EXPECT_NE(backend.ler("experimentos_index?uuid=eq." + exp["id"].get<std::string>())[0]["sha256"],
            lixo);
  rodar_por(300ms);
  clicar(dlg.fechar->desenho());
  EXPECT_EQ(lab().dialogo_publicacao().janela, nullptr);
  ASSERT_TRUE(passe_terminado());
}

}  // namespace
}  // namespace vorelian::teste
