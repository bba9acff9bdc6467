// The history screen against the stand-in backend: seeded sessions loaded,
// filtered, highlighted and detailed; a failing route; a slow one overtaken
// by a newer load and one that ends after the screen has gone; the export.
#include <gtest/gtest.h>

#include <filesystem>

#include "comum/arquivo.h"
#include "fundacao/instalacao.h"
#include "comum/json.h"
#include "dados/historico.h"
#include "fundacao/config_backend.h"
#include "plataforma/tk/dialogos.h"
#include "suporte/servidor_teste.h"
#include "comum/fila_arquivo.h"
#include "fundacao/base.h"
#include "sync/maquina.h"
#include "telas/quadro/i18n.h"
#include "telas/apoio/app_teste.h"
#include "telas/apoio/contexto_falso.h"
#include "telas/historico/historico_tabela.h"
#include "telas/historico/tela_historico.h"

namespace vorelian::teste {
namespace {

using Json = nlohmann::ordered_json;
using telas::TelaHistorico;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

// A real TelaHistorico talks over HTTP to a local BackendTeste, whose address the fixture writes
// into the installation's configuration. Tests seed rows, create the screen, run the event loop
// until the footer shows the expected text, then read the table, the menus and the recorded
// requests. Choosing a period sends a query, while the other menus filter the records already
// loaded, so the count of requests tells the two apart. Configuration, profile and institution
// must be set before the screen is created, because its first load starts then.
constexpr const char* ROTA = "/rest/v1/historico_experimentos";

class HistoricoTela : public TesteComApp {
 protected:
  // The members are built before this body runs, so backend.url() is already valid. The file has
  // to be written before the configuration is reloaded, or the old values stay in force.
  HistoricoTela() {
    comum::escrever_atomico(caminho_configuracao_instalacao(),
                            comum::json_indentado({{"supabase_url", backend.url()},
                                                   {"supabase_key", BackendTeste::CHAVE_ANONIMA}}));
    recarregar_configuracao_instalacao();
    contexto.estado.perfil = "professor";
    definir_instalacao(Json{{"instituicao", "Lab"}});
    contexto.raiz.geometria(1920, 1080, 0, 0);
  }

  // One session of `instituicao` started `dias` days (plus `horas`) ago.
  void semear(const std::string& sujeito, double dias, int maquina, const std::string& ambiente,
              bool concluido, const std::string& experimento = "Treino",
              const std::string& instituicao = "Lab") {
    dados::RegistroHistorico r;
    r.instituicao = instituicao;
    r.machine_id = "m-1";
    r.numero_maquina = maquina;
    r.experimento_nome = experimento;
    r.ambiente = ambiente;
    r.sujeito = sujeito;
    // The day count is a double in units of 86400 seconds, so fractions of a day work; the cast
    // cuts it to the clock's own tick.
    r.iniciado_em = dados::RelogioParede::now() -
                    std::chrono::duration_cast<dados::RelogioParede::duration>(
                        std::chrono::duration<double, std::ratio<86400>>(dias));
    // 125 seconds is the duration behind "2m05s" in the details and 125 in the export.
    r.finalizado_em = r.iniciado_em + std::chrono::seconds(125);
    r.total_respostas = 40;
    r.concluido = concluido;
    const Json payload = dados::payload_historico(r);
    Json linha;
    // The payload's keys carry a two-character prefix that the table's columns lack. substr(2)
    // removes it; a key shorter than that would throw.
    for (const auto& [k, v] : payload.items()) linha[k.substr(2)] = v;
    backend.inserir("historico_experimentos", linha);
  }

  // For tests that don't look at the screen before it is shown; the others create it and call
  // exibir themselves.
  TelaHistorico& abrir() {
    auto& tela = kit::criar<TelaHistorico>(contexto);
    exibir(tela);
    return tela;
  }
  static void exibir(TelaHistorico& tela) {
    tela.pack({.preencher = "both", .expandir = true});
    mostrar(tela.tk());
  }

  // Waits for the footer and the painted rows together, since the footer's text alone does not
  // prove that the cells can be read. Returns false if the wait runs out.
  static bool rodape_e(TelaHistorico& tela, const std::string& texto) {
    return rodar_ate([&] { return tela.rodape().texto() == texto && tela.grade().pintada(); });
  }

  // The queries of the listing route, in order.
  std::vector<std::string> consultas() {
    std::vector<std::string> r;
    // Other requests to the backend are left out, so tests can count loads by the size of the
    // result.
    for (const auto& p : backend.servidor().requisicoes())
      if (p.metodo == "GET" && p.caminho == ROTA) r.push_back(p.consulta);
    return r;
  }

  // `k` counts the rows on screen, not the records loaded; the two agree while the table is at its
  // top.
  std::vector<std::string> textos_linha(TelaHistorico& tela, size_t k) {
    std::vector<std::string> r;
    for (size_t c = 0; c < 7; ++c) r.push_back(tela.grade().celula(k, c).texto());
    return r;
  }

  // Declared before contexto, so it is destroyed after it and the server outlives the windows.
  BackendTeste backend;
  ContextoFalso contexto{1920, 1080};
};

TEST_F(HistoricoTela, LoadsFiltersHighlightsAndDetails) {
  // Three of the five rows fit the first load. "Outro" belongs to another institution, and
  // "Antigo", 60 days old, appears once the period grows to 90 days.
  semear("Ana", 1, 2, "aula", true);
  semear("Bia", 2, 10, "pesquisa", false, "Extincao");
  semear("Caio", 3, 2, "pesquisa", true);
  semear("Outro", 1, 1, "aula", true, "Treino", "Outra escola");
  semear("Antigo", 60, 2, "aula", true);

  auto& tela = kit::criar<TelaHistorico>(contexto);
  // Read before the event loop runs, while no answer can have been handled yet.
  EXPECT_EQ(tela.rodape().texto(), "Carregando...");
  EXPECT_EQ(tela.menu_periodo().obter(), "30 dias");
  EXPECT_EQ(tela.menu_maquina().valores(), std::vector<std::string>{"Todas"});
  exibir(tela);
  ASSERT_TRUE(rodape_e(tela, "3 sessões encontradas."));
  // Scoped to the institution, every environment, no machine.
  ASSERT_EQ(consultas().size(), 1u);
  EXPECT_NE(consultas()[0].find("instituicao=eq.Lab"), std::string::npos);
  EXPECT_EQ(consultas()[0].find("machine_id"), std::string::npos);
  EXPECT_EQ(consultas()[0].find("ambiente"), std::string::npos);

  // Labels sort as text, so "Máq. 10" comes before "Máq. 2".
  EXPECT_EQ(tela.menu_maquina().valores(), (std::vector<std::string>{"Todas", "Máq. 10", "Máq. 2"}));
  EXPECT_EQ(tela.menu_experimento().valores(),
            (std::vector<std::string>{"Todos", "Extincao", "Treino"}));
  auto& grade = tela.grade();
  ASSERT_EQ(grade.linhas_mostradas(), 3u);
  EXPECT_EQ(textos_linha(tela, 0)[1], "Máq. 2");
  // Rows run from the newest start to the oldest, which puts Bia, two days old, second. The date
  // is formatted from the loaded record because the seeding used the current time.
  EXPECT_EQ(textos_linha(tela, 1),
            (std::vector<std::string>{telas::historico::fmt_data(tela.dados()[1]["iniciado_em"]),
                                      "Máq. 10", "Extincao", "Bia", "40", "0", "✗"}));
  EXPECT_EQ(grade.linha(0).cor(), "gray12");
  EXPECT_EQ(grade.linha(1).cor(), "gray11");
  // Finished sessions have lighter text than interrupted ones, and the mark in the last column has
  // its own colour.
  EXPECT_EQ(grade.celula(0, 2).cor_texto(), "gray80");
  EXPECT_EQ(grade.celula(0, 6).cor_texto(), "#4caf50");
  EXPECT_EQ(grade.celula(1, 2).cor_texto(), "gray52");
  EXPECT_EQ(grade.celula(1, 6).cor_texto(), "gray40");
  capturar_tela(tela.tk(), "historico_1920x1080");

  // A click highlights its row and opens the details; a second click moves both.
  clicar(grade.celula(0, 3).desenho());
  EXPECT_EQ(grade.linha(0).cor(), "gray25");
  ASSERT_NE(tela.painel_detalhe(), nullptr);
  EXPECT_EQ(tela.linhas_detalhe()[1]->texto(), "Máq. 2  ·  Aula  ·  Duração: 2m05s");
  clicar(grade.linha(2).tk());
  // The row left behind gets its stripe colour back, gray12 for an even row.
  EXPECT_EQ(grade.linha(0).cor(), "gray12");
  EXPECT_EQ(grade.linha(2).cor(), "gray25");
  EXPECT_TRUE(tela.linhas_detalhe()[0]->texto().starts_with("Treino  —  Caio  —  "));
  capturar_tela(tela.tk(), "historico_detalhe");

  // Local filters: no new query; a redraw drops the highlight and the panel.
  tela.menu_ambiente()->escolher("Pesquisa");
  // Bia and Caio are the two research sessions.
  EXPECT_EQ(tela.rodape().texto(), "2 sessões encontradas.");
  EXPECT_EQ(tela.painel_detalhe(), nullptr);
  EXPECT_EQ(grade.selecionado(), std::nullopt);
  tela.menu_maquina().escolher("Máq. 10");
  EXPECT_EQ(tela.rodape().texto(), "1 sessão encontrada.");
  tela.menu_experimento().escolher("Treino");
  // Machine 10 ran only Extincao, so the filters together leave nothing. The footer adds the 3
  // loaded so that an empty table is not taken for an empty period.
  EXPECT_EQ(tela.rodape().texto(), "0 sessões (de 3 no período).");
  EXPECT_EQ(grade.aviso_vazio().texto(), "Nenhuma sessão encontrada.");
  EXPECT_TRUE(grade.aviso_vazio().gerenciado());
  EXPECT_EQ(consultas().size(), 1u);

  // A new period queries again; a machine still present keeps filtering.
  tela.menu_experimento().escolher("Todos");
  tela.menu_ambiente()->escolher("Todos");
  tela.menu_periodo().escolher("90 dias");
  EXPECT_EQ(tela.rodape().texto(), "Carregando...");
  EXPECT_FALSE(grade.cabecalho_visivel());
  // Four sessions are now loaded, but the kept machine filter shows one of them.
  ASSERT_TRUE(rodape_e(tela, "1 sessão encontrada."));
  EXPECT_EQ(tela.dados().size(), 4u);
  EXPECT_EQ(tela.menu_maquina().obter(), "Máq. 10");
  EXPECT_EQ(consultas().size(), 2u);
}

TEST_F(HistoricoTela, ResearcherWithoutInstitutionSeesThisMachinesResearchSessions) {
  contexto.estado.perfil = "pesquisador";
  // With no institution to scope by, the query falls back to this machine's id.
  definir_instalacao(Json::object());
  auto& tela = abrir();
  ASSERT_TRUE(rodape_e(tela, "0 sessões."));
  // A null pointer here, where the teacher's profile has a menu: the researcher's query is already
  // fixed to research.
  EXPECT_EQ(tela.menu_ambiente(), nullptr);
  ASSERT_EQ(consultas().size(), 1u);
  EXPECT_NE(consultas()[0].find("machine_id=eq." + sync::obter_machine_id()), std::string::npos);
  EXPECT_NE(consultas()[0].find("ambiente=eq.pesquisa"), std::string::npos);
  EXPECT_EQ(consultas()[0].find("instituicao"), std::string::npos);
  // A load that succeeds with no rows shows the header and the empty notice, unlike a failed one,
  // which hides the header.
  EXPECT_TRUE(tela.grade().cabecalho_visivel());
  EXPECT_TRUE(tela.grade().aviso_vazio().gerenciado());
  EXPECT_EQ(tela.menu_experimento().valores(), std::vector<std::string>{"Todos"});
  tela.btn_voltar().invocar();
  EXPECT_EQ(contexto.navegacoes, std::vector<std::string>{"experimentos"});
}

TEST_F(HistoricoTela, FailedLoadSaysSoAndKeepsThePreviousRecords) {
  semear("Ana", 1, 2, "aula", true);
  semear("Bia", 2, 3, "aula", true);
  auto& tela = abrir();
  ASSERT_TRUE(rodape_e(tela, "2 sessões encontradas."));

  // Said in the user's words, never in the transfer layer's.
  const std::string resposta = telas::t("historico.erro_resposta");
  // Three answers that arrive but hold no list: a server error, a body that is not JSON, and 204,
  // a success without content.
  for (servidor::Falha falha : {servidor::Falha{.status = 500}, servidor::Falha{.corpo_nao_json = true},
                                servidor::Falha{.status = 204}}) {
    // Clears the previous round's failure first, so the new one is what the next request meets.
    backend.servidor().limpar_falhas();
    backend.servidor().injetar_falha("GET", ROTA, falha);
    tela.menu_periodo().escolher(falha.status == 204 ? "30 dias" : "7 dias");
    ASSERT_TRUE(rodar_ate([&] { return tela.rodape().texto() == resposta; }))
        << tela.rodape().texto();
    EXPECT_FALSE(tela.grade().cabecalho_visivel());
    // "Todas" plus machines 2 and 3, from the load that worked.
    EXPECT_EQ(tela.menu_maquina().valores().size(), 3u);
    EXPECT_EQ(tela.dados_filtrados().size(), 2u);
  }
  // The previous records still filter.
  tela.menu_maquina().escolher("Máq. 3");
  EXPECT_EQ(tela.rodape().texto(), "1 sessão encontrada.");

  // No backend at all is a failure too, not an empty period.
  comum::escrever_atomico(caminho_configuracao_instalacao(), "{}");
  recarregar_configuracao_instalacao();
  // The period is already "30 dias"; choosing it again still starts a load. The text is checked
  // without waiting, so it must be set during the call.
  tela.menu_periodo().escolher("30 dias");
  EXPECT_EQ(tela.rodape().texto(), telas::t("historico.sem_servidor"));
}

TEST_F(HistoricoTela, OfflineItSaysSoAndThatASessionWaitsToBeSent) {
  dados::RegistroHistorico r;
  r.instituicao = "Lab";
  r.iniciado_em = r.finalizado_em = dados::RelogioParede::now();
  // Puts one unsent session in the queue file before the screen exists; it is the 1 in the
  // expected footer.
  comum::fila_em(dados::arquivo_pendentes(PASTA_DADOS()), dados::LIMITE_PENDENTES)
      .registrar(dados::payload_historico(r));
  // Points the installation at a local port other than the backend's, so the load fails at the
  // connection and not in an answer.
  comum::escrever_atomico(caminho_configuracao_instalacao(),
                          comum::json_indentado({{"supabase_url", "http://127.0.0.1:9"},
                                                 {"supabase_key", BackendTeste::CHAVE_ANONIMA}}));
  recarregar_configuracao_instalacao();
  auto& tela = abrir();
  const std::string esperado =
      telas::t("historico.erro_conexao") + "   " + telas::t("historico.pendentes", {{"n", 1}});
  EXPECT_TRUE(rodar_ate([&] { return tela.rodape().texto() == esperado; }, 15s))
      << tela.rodape().texto();
}

TEST_F(HistoricoTela, OnlyTheNewestLoadFillsTheTableAndNoneReachesAGoneScreen) {
  semear("Ana", 3, 2, "aula", true);
  semear("Bia", 60, 2, "aula", true);
  // The delay applies to one request, so the 90-day query that follows is answered at once.
  backend.servidor().injetar_falha("GET", ROTA, {.atraso = 1500ms, .vezes = 1});
  auto& tela = abrir();
  // The slow request must reach the server before the period changes, or the second query could
  // take the delay instead.
  ASSERT_TRUE(rodar_ate([&] { return consultas().size() == 1; }));
  tela.menu_periodo().escolher("90 dias");
  ASSERT_TRUE(rodape_e(tela, "2 sessões encontradas."));
  // The slow 30-day answer comes later and is dropped.
  rodar_por(2500ms);
  EXPECT_EQ(tela.rodape().texto(), "2 sessões encontradas.");
  EXPECT_EQ(tela.dados().size(), 2u);

  backend.servidor().injetar_falha("GET", ROTA, {.atraso = 800ms, .vezes = 1});
  tela.menu_periodo().escolher("1 ano");
  // The third request is at the server with its answer pending, so the screen is destroyed in the
  // middle of a load.
  ASSERT_TRUE(rodar_ate([&] { return consultas().size() == 3; }));
  tela.destroy();
  rodar_por(1500ms);  // the answer reaches nothing (the sanitizers watch)
}

TEST_F(HistoricoTela, ExportWritesTheListedRowsThroughARename) {
  // The comma and the quotes force the export to quote this field and double its quotes.
  semear("Ana, \"A\"", 1, 2, "aula", true, "Treino");
  semear("Bia", 2, 3, "aula", false, "Extincao");
  auto roteiro = std::make_unique<tk::DialogosRoteiro>();
  // The reference is taken before the move; the object stays in place when its owner changes, so
  // the test can still script and read it.
  tk::DialogosRoteiro& dialogos = *roteiro;
  auto anteriores = tk::trocar_dialogos(std::move(roteiro));
  auto& tela = kit::criar<TelaHistorico>(contexto);

  // Nothing loaded yet: nothing to export, no file dialog.
  tela.btn_exportar().invocar();
  ASSERT_EQ(dialogos.pedidos().size(), 1u);
  EXPECT_EQ(std::get<tk::PedidoMensagem>(dialogos.pedidos()[0]).mensagem,
            "Nenhum dado para exportar.");
  exibir(tela);
  ASSERT_TRUE(rodape_e(tela, "2 sessões encontradas."));

  // Cancelled: nothing written, nothing said.
  tela.btn_exportar().invocar();
  // No path was scripted, which counts as a cancel. The count rises by one, the file dialog, with
  // no message after it.
  ASSERT_EQ(dialogos.pedidos().size(), 2u);
  const auto& pedido = std::get<tk::PedidoArquivo>(dialogos.pedidos()[1]);
  EXPECT_EQ(pedido.titulo, "Salvar histórico como...");
  EXPECT_EQ(pedido.nome_inicial, "historico_vorelian.csv");
  EXPECT_EQ(pedido.extensao_padrao, ".csv");

  // Over an older file, chosen in the dialog: replaced whole, no temporary left.
  const fs::path pasta = pastas.home() / "exportar";
  fs::create_directories(pasta);
  const fs::path arquivo = pasta / "h.csv";
  // Far longer than the export, so bytes left from the old file would show in the comparison.
  comum::escrever_atomico(arquivo, std::string(10000, 'x'));
  tela.menu_maquina().escolher("Máq. 2");
  dialogos.responder_caminho(arquivo.string());
  tela.btn_exportar().invocar();
  const std::string& ini = tela.dados_filtrados()[0]["iniciado_em"].get_ref<const std::string&>();
  const std::string& fim = tela.dados_filtrados()[0]["finalizado_em"].get_ref<const std::string&>();
  // The machine filter leaves Ana's row alone; Bia's is absent. Times are copied from the records
  // as loaded, after a UTF-8 mark and the header.
  EXPECT_EQ(comum::ler_arquivo(arquivo),
            "\xEF\xBB\xBF"
            "iniciado_em,finalizado_em,duracao_segundos,ambiente,experimento_nome,sujeito,"
            "numero_maquina,total_respostas,total_erros,total_reforcos,fase_final,total_fases,"
            "concluido\r\n" +
                ini + "," + fim + ",125,aula,Treino,\"Ana, \"\"A\"\"\",2,40,0,0,1,1,True\r\n");
  EXPECT_EQ(std::distance(fs::directory_iterator(pasta), fs::directory_iterator()), 1);
  EXPECT_EQ(std::get<tk::PedidoMensagem>(dialogos.pedidos().back()).mensagem,
            "Exportado:\n" + arquivo.string());

  // A folder that is not there: the error, and the screen as it was.
  dialogos.responder_caminho((pasta / "falta" / "h.csv").string());
  tela.btn_exportar().invocar();
  const auto& erro = std::get<tk::PedidoMensagem>(dialogos.pedidos().back());
  EXPECT_TRUE(erro.mensagem.starts_with("Erro ao exportar:\n")) << erro.mensagem;
  EXPECT_EQ(erro.icone, tk::Icone::erro);
  // The filter set before the export still holds after the error.
  EXPECT_EQ(tela.rodape().texto(), "1 sessão encontrada.");
  // Restores the dialogs taken out at the start. `dialogos` refers to the set being replaced here
  // and must not be used afterwards.
  tk::trocar_dialogos(std::move(anteriores));
}

}  // namespace
}  // namespace vorelian::teste
