// The session screen in the program's root window: a short session from start
// to the closing screen, and the early endings with scripted answers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <variant>

#include "analytics/fila.h"
#include "comum/arquivo.h"
#include "dados/gerenciador.h"
#include "fundacao/base.h"
#include "fundacao/configuracao.h"
#include "plataforma/imagem/imagem.h"
#include "plataforma/kit/caixa_texto.h"
#include "plataforma/tk/dialogos.h"
#include "telas/apoio/app_teste.h"
#include "telas/apoio/procurar_tk.h"
#include "telas/execucao/tela_execucao.h"
#include "telas/participante/tela_instrucoes.h"
#include "telas/participante/tela_selecao.h"
#include "telas/quadro/i18n.h"

namespace vorelian::teste {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;
using telas::TelaExecucao;
using DialogoSessaoPtr = telas::DialogoSessao*;

class SessaoNaTela : public TesteComApp {
 protected:
  SessaoNaTela() {
    auto dialogos = std::make_unique<tk::DialogosRoteiro>();
    roteiro = dialogos.get();
    anteriores_ = tk::trocar_dialogos(std::move(dialogos));
  }
  ~SessaoNaTela() override { tk::trocar_dialogos(std::move(anteriores_)); }

  // Three single-colour pictures, 400 x 300.
  Json estimulos() {
    Json caminhos = Json::array();
    const imagem::Rgb cores[] = {{220, 60, 60}, {60, 200, 80}, {70, 90, 230}};
    for (int i = 0; i < 3; ++i) {
      const fs::path p = pastas.home() / ("fig" + std::to_string(i) + ".jpg");
      if (!fs::exists(p))
        imagem::gravar_jpeg(imagem::ImagemRgb::preenchida({400, 300}, cores[i]), p, 90);
      caminhos.push_back(p.string());
    }
    return caminhos;
  }

  // A CRF phase: every press on a picture earns a point.
  Json fase(int reforcos, Json extra = Json::object()) {
    Json f = {{"esquema", "CRF"},         {"n_segundos", 2},
              {"x_segundos", 1},          {"criterio_reforcos", std::to_string(reforcos)},
              {"criterio_tempo_min", ""}, {"figura_alvo", "Sorteada"},
              {"estimulos", estimulos()}};
    for (auto& [k, v] : extra.items()) f[k] = v;
    return f;
  }

  // The session record of a run of `fases`; `origem` other than "selecao"
  // makes the run a pre-test started there.
  void preparar_sessao(Json fases, const char* origem = "selecao") {
    if (!app) iniciar_app();
    telas::EstadoSessao& s = app->sessao();
    s.experimento = {
        {"nome", "Exp teste"}, {"nome_exibido", "Teste de tela"}, {"fases", std::move(fases)}};
    s.nome_ficticio = "P01";
    s.ambiente = "pesquisa";
    s.pre_teste = origem != std::string_view("selecao");
    s.pre_teste_origem = origem;
  }

  TelaExecucao& iniciar_sessao(Json fases, const char* origem = "selecao") {
    preparar_sessao(std::move(fases), origem);
    app->navegar("execucao");
    auto* tela = dynamic_cast<TelaExecucao*>(app->frame_atual());
    if (!tela) throw std::logic_error("no session screen");
    // A session without phases ends before its screen could be waited for.
    if (!app->sessao().experimento["fases"].empty()) mostrar(tela->tk());
    return *tela;
  }

  static bool grade_visivel(const TelaExecucao& t) { return t.motor().grade_visivel(); }

  // Presses the cell showing the phase's target and returns its index. The
  // press may end the session, and the screen with it, before it returns.
  static int clicar_alvo(TelaExecucao& tela, bool rodar_depois = true) {
    for (int i = 0; i < 9; ++i)
      if (tela.motor().posicoes()[i] == tela.motor().alvo_nome()) {
        const tk::Widget alvo = tela.celula(i).desenho();
        if (rodar_depois) {
          clicar(alvo);
        } else {
          tk::update();
          clicar_sem_rodar(alvo);
        }
        return i;
      }
    throw std::logic_error("the target is not shown");
  }

  // The root window's close button, through its real handler.
  void fechar_janela() {
    const std::string cmd = tk::chamar("wm", "protocol", ".", "WM_DELETE_WINDOW").texto();
    tk::chamar(cmd);
  }

  std::vector<fs::path> csvs() const {
    std::vector<fs::path> r;
    if (fs::exists(pastas.home() / "resultados"))
      for (const auto& e : fs::directory_iterator(pastas.home() / "resultados"))
        r.push_back(e.path());
    return r;
  }

  tk::DialogosRoteiro* roteiro = nullptr;

 private:
  std::unique_ptr<tk::Dialogos> anteriores_;
};

// Two phases with a between-phase answer, presses on pictures and on the blank
// screen, and the closing screen with the results file written.
TEST_F(SessaoNaTela, ShortSessionEndsOnTheClosingScreenWithItsResults) {
  auto& tela =
      iniciar_sessao(Json::array({fase(2, {{"n_segundos", 600},
                                           {"tipo_entre_fases", "Texto + caixa de resposta"},
                                           {"texto_entre_fases", "  Como foi?\n"}}),
                                  fase(1, {{"n_segundos", 3}, {"x_segundos", 2}})}));
  EXPECT_EQ(app->sessao().pontos, 0);
  EXPECT_EQ(app->sessao().csv_caminho, std::nullopt);
  EXPECT_EQ(tela.rotulo_pontos().texto(), "Pontos: 0");

  ASSERT_TRUE(rodar_ate([&] { return grade_visivel(tela); }));
  rodar_por(50ms);
  capturar_tela(app->tk(), "execucao_grade");
  int vazias = 0;
  for (int i = 0; i < 9; ++i) {
    const bool com_figura = !tela.motor().posicoes()[i].empty();
    vazias += !com_figura;
    EXPECT_EQ(tela.celula(i).estado(),
              com_figura ? kit::Estado::normal : kit::Estado::desabilitado);
    EXPECT_EQ(tela.celula(i).cor(), com_figura ? "gray20" : "gray15");
    EXPECT_EQ(tela.celula(i).imagem() != nullptr, com_figura);
    if (com_figura) {
      EXPECT_EQ(tela.celula(i).imagem()->largura_px(), tela.medidas().figura_w);
      EXPECT_EQ(tela.celula(i).imagem()->altura_px(), tela.medidas().figura_h);
    }
  }
  EXPECT_EQ(vazias, 6);

  // A disabled empty cell still reaches the engine.
  for (int i = 0; i < 9; ++i)
    if (tela.motor().posicoes()[i].empty()) {
      clicar(tela.celula(i).desenho());
      break;
    }
  // The feedback colours last 150 ms (points line) and 300 ms (cell): they
  // are looked at before the loop can run the timers that end them.
  const kit::Botao& premiada = tela.celula(clicar_alvo(tela, false));
  EXPECT_EQ(tela.rotulo_pontos().texto(), "Pontos: 1");
  EXPECT_EQ(app->sessao().pontos, 1);
  EXPECT_EQ(premiada.cor_mostrada(), "green");  // under the pointer, not hidden by the hover
  EXPECT_EQ(tela.rotulo_pontos().cor_texto(), "white");
  tk::update();
  capturar_tela(app->tk(), "execucao_ponto");
  clicar_alvo(tela);

  ASSERT_TRUE(rodar_ate([&] { return tela.entre_fases() != nullptr; }));
  rodar_por(50ms);
  capturar_tela(app->tk(), "execucao_entre_fases");
  clicar(tela.entre_fases()->quadro->tk());  // a press on the overlay counts as a blank-screen press
  ASSERT_NE(tela.entre_fases()->resposta, nullptr);
  tela.entre_fases()->resposta->inserir("1.0", "\n  muito bem\n\n");
  clicar(tela.entre_fases()->continuar->desenho());
  EXPECT_EQ(tela.entre_fases(), nullptr);

  ASSERT_TRUE(rodar_ate([&] { return grade_visivel(tela); }));
  ASSERT_TRUE(rodar_ate([&] { return !grade_visivel(tela); }, 4s));  // the blank screen
  clicar(tela.tk());
  ASSERT_TRUE(rodar_ate([&] { return grade_visivel(tela); }));
  const std::int64_t vazias_antes = tela.motor().cliques_vazia();
  clicar_alvo(tela);

  ASSERT_TRUE(rodar_ate([&] { return app->tela_atual() == "encerramento"; }));
  EXPECT_EQ(vazias_antes, 3);  // the overlay, its button and the blank screen
  EXPECT_EQ(app->sessao().pontos, 3);
  ASSERT_TRUE(app->sessao().csv_caminho);
  const fs::path csv = *app->sessao().csv_caminho;
  EXPECT_EQ(csv.parent_path(), pastas.home() / "resultados");
  const std::string conteudo = comum::ler_arquivo(csv);
  EXPECT_NE(conteudo.find("P01"), std::string::npos);
  EXPECT_NE(conteudo.find("1,Como foi?,muito bem"), std::string::npos);
}

// A dialog of at least its given size, grown to what its content asks for,
// centred on the 1920x1080 screen.
void esperar_centrado(const kit::JanelaDialogo& d, int largura, int altura) {
  int l = 0, a = 0, x = 0, y = 0;
  ASSERT_EQ(std::sscanf(d.geometria().c_str(), "%dx%d+%d+%d", &l, &a, &x, &y), 4) << d.geometria();
  EXPECT_GE(l, largura);
  EXPECT_GE(a, altura);
  EXPECT_GE(l, d.largura_requerida());
  EXPECT_GE(a, d.altura_requerida());
  EXPECT_NEAR(x + l / 2, 960, 1) << d.geometria();
  EXPECT_NEAR(y + a / 2, 540, 1) << d.geometria();
}

// The pulse after a point grows and shrinks the font; the line keeps its size
// (a line that followed the font was laid out and drawn again whole, screen
// wide, at every step) and its text stays centred in it.
TEST_F(SessaoNaTela, ThePointsLinePulsesWithoutChangingItsSize) {
  auto& tela = iniciar_sessao(Json::array({fase(5, {{"n_segundos", 600}})}));
  ASSERT_TRUE(rodar_ate([&] { return grade_visivel(tela); }));
  kit::Rotulo& linha = tela.rotulo_pontos();
  const tk::Widget& canvas = linha.desenho();
  auto inteiro = [&](const char* o) { return tk::chamar("winfo", o, canvas).inteiro(); };
  const auto largura = inteiro("width"), altura = inteiro("height");
  const int tamanho_inicial = linha.fonte().tamanho;
  int maior = tamanho_inicial;
  clicar_alvo(tela);
  for (int i = 0; i < 40 && app->tela_atual() == "execucao"; ++i) {
    rodar_por(10ms);
    tk::update();
    maior = std::max(maior, linha.fonte().tamanho);
    EXPECT_EQ(inteiro("width"), largura);
    EXPECT_EQ(inteiro("height"), altura);
    const std::vector<tk::Obj> caixa = canvas("bbox", "conteudo").itens();
    const double topo = caixa.at(1).real(), base = caixa.at(3).real();
    EXPECT_NEAR((topo + base) / 2, altura / 2.0, 1.0) << "font " << linha.fonte().tamanho;
  }
  EXPECT_GT(maior, tamanho_inicial);  // the pulse was seen
  EXPECT_EQ(linha.fonte().tamanho, tamanho_inicial);
}

TEST_F(SessaoNaTela, AResultsFolderThatCannotBeWrittenIsNamedWhereTheFileWent) {
  iniciar_app();
  comum::escrever_atomico(pastas.home() / "arquivo", "x");
  // A deep folder with long, non-ASCII names.
  fs::path recusada = pastas.home() / "arquivo";
  for (int i = 0; i < 12; ++i)
    recusada /= "resultados_de_condicionamento_operante_nº_" + std::to_string(i);
  alterar_config("pasta_csv", recusada.string());
  // A long pseudonym makes a long file name: the notice wraps it.
  preparar_sessao(Json::array({fase(50, {{"n_segundos", 600}})}));
  app->sessao().nome_ficticio = std::string(250, 'P');
  app->navegar("execucao");
  auto& tela = *dynamic_cast<TelaExecucao*>(app->frame_atual());
  mostrar(tela.tk());
  ASSERT_TRUE(rodar_ate([&] { return grade_visivel(tela); }));
  teclar(app->tk(), "Escape");
  ASSERT_NE(tela.dialogo_aberto(), nullptr);
  tela.dialogo_aberto()->botoes()[1]->invocar();  // "Encerrar"
  ASSERT_TRUE(rodar_ate([&] { return tela.dialogo_aberto() != nullptr; }));
  DialogoSessaoPtr aviso = tela.dialogo_aberto();
  mostrar(aviso->tk());

  const fs::path padrao = pastas.home() / "Resultados_Vorelian";
  ASSERT_TRUE(app->sessao().csv_caminho);
  EXPECT_EQ(fs::path(*app->sessao().csv_caminho).parent_path(), padrao);
  EXPECT_EQ(app->sessao().pasta_recusada, recusada.string());
  // The warning's lines are drawn one by one: its first line, the folder
  // with its middle cut, its last line.
  const std::vector<std::string> textos = textos_desenhados(aviso->caminho());
  const std::string aviso_texto =
      telas::t("encerramento.pasta_recusada", {{"pasta", recusada.string()}});
  const auto primeira =
      std::find(textos.begin(), textos.end(), aviso_texto.substr(0, aviso_texto.find('\n')));
  const auto ultima =
      std::find(primeira, textos.end(), aviso_texto.substr(aviso_texto.rfind('\n') + 1));
  ASSERT_NE(ultima, textos.end()) << testing::PrintToString(textos);
  std::string pasta;
  for (auto linha = primeira + 1; linha != ultima; ++linha) pasta += *linha;
  EXPECT_LE(ultima - primeira - 1, 4) << pasta;
  const std::string inicio = recusada.string().substr(0, 40);
  EXPECT_TRUE(pasta.starts_with(inicio)) << pasta;
  EXPECT_TRUE(pasta.ends_with("/resultados_de_condicionamento_operante_nº_11")) << pasta;
  EXPECT_NE(pasta.find("…"), std::string::npos) << pasta;
  EXPECT_LE(tk::chamar("winfo", "width", aviso->tk()).inteiro(),
            std::max<int64_t>(560, app->sw() / 3))
      << "the notice grows with the file name";
  std::vector<std::string> fora;
  fora_da_tela(aviso->caminho(), app->sw(), app->sh(), fora);
  EXPECT_EQ(fora, std::vector<std::string>{});
  capturar_tela(aviso->tk(), "execucao_aviso_pasta_recusada");
  aviso->botoes()[0]->invocar();  // "Sair"
}

TEST_F(SessaoNaTela, EscapeDialogGoesOnOrEndsThenTheNoticeLeadsBackToTheOrigin) {
  auto& tela = iniciar_sessao(Json::array({fase(50, {{"n_segundos", 600}}), fase(50)}));
  ASSERT_TRUE(rodar_ate([&] { return grade_visivel(tela); }));

  teclar(app->tk(), "Escape");
  DialogoSessaoPtr esc = tela.dialogo_aberto();
  ASSERT_NE(esc, nullptr);
  mostrar(esc->tk());
  esperar_centrado(*esc, 480, 220);
  capturar_tela(esc->tk(), "execucao_dialogo_esc");
  esc->botoes()[0]->invocar();  // "Continuar experimento"
  EXPECT_EQ(tela.dialogo_aberto(), nullptr);
  EXPECT_FALSE(tela.motor().encerrado());

  teclar(app->tk(), "Escape");
  ASSERT_NE(tela.dialogo_aberto(), nullptr);
  tela.dialogo_aberto()->botoes()[1]->invocar();  // "Encerrar"
  EXPECT_TRUE(tela.motor().encerrado());
  ASSERT_TRUE(rodar_ate([&] { return tela.dialogo_aberto() != nullptr; }));
  DialogoSessaoPtr aviso = tela.dialogo_aberto();
  mostrar(aviso->tk());
  esperar_centrado(*aviso, 640, 280);
  ASSERT_EQ(csvs().size(), 1u);
  EXPECT_EQ(app->sessao().csv_caminho, csvs()[0].string());
  teclar(app->tk(), "Escape");  // the session has ended: nothing opens
  EXPECT_EQ(tela.dialogo_aberto(), aviso);
  capturar_tela(aviso->tk(), "execucao_aviso_salvo");
  aviso->botoes()[0]->invocar();  // "Sair"
  EXPECT_EQ(app->tela_atual(), "selecao");

  // Both usage events, with their values in their order.
  std::map<std::string, Json> eventos;
  for (const Json& e : analytics::fila::ler_todos().registros) eventos[e["evento"]] = e["dados"];
  EXPECT_EQ(eventos["sessao_iniciada"].dump(), Json({{"perfil", "pesquisa"},
                                                     {"pre_teste", false},
                                                     {"num_fases", 2},
                                                     {"num_figuras", 3},
                                                     {"esquemas", {"CRF"}},
                                                     {"idioma", "pt"}})
                                                   .dump());
  const Json& fim = eventos["sessao_encerrada"];
  EXPECT_EQ(fim["perfil"], "pesquisa");
  EXPECT_EQ(fim["num_fases"], 2);
  EXPECT_EQ(fim["esquemas"], Json({"CRF"}));
  EXPECT_EQ(fim["pontuacao_final"], 0);
}

TEST_F(SessaoNaTela, WindowCloseInAPreTestAsksThenOffersToSaveAndReturns) {
  auto& tela = iniciar_sessao(Json::array({fase(50, {{"n_segundos", 600}})}),
                              "editor");
  ASSERT_TRUE(rodar_ate([&] { return grade_visivel(tela); }));
  rodar_por(100ms);
  capturar_tela(app->tk(), "execucao_pre_teste");
  roteiro->responder(tk::Resposta::nao);
  roteiro->responder(tk::Resposta::sim);

  fechar_janela();
  ASSERT_TRUE(rodar_ate([&] { return roteiro->pedidos().size() == 1; }));
  rodar_por(50ms);
  EXPECT_FALSE(tela.motor().encerrado());  // "no": the session goes on

  fechar_janela();
  ASSERT_TRUE(rodar_ate([&] { return tela.dialogo_aberto() != nullptr; }));
  const auto& pedido = std::get<tk::PedidoMensagem>(roteiro->pedidos()[1]);
  EXPECT_EQ(pedido.botoes, tk::Botoes::sim_nao);
  EXPECT_TRUE(tela.motor().encerrado());
  mostrar(tela.dialogo_aberto()->tk());
  esperar_centrado(*tela.dialogo_aberto(), 480, 180);
  capturar_tela(tela.dialogo_aberto()->tk(), "execucao_pergunta_salvar");
  EXPECT_TRUE(csvs().empty());
  tela.dialogo_aberto()->botoes()[1]->invocar();  // save
  ASSERT_EQ(csvs().size(), 1u);
  EXPECT_EQ(csvs()[0].filename().string().rfind("pre_teste_", 0), 0u);
  EXPECT_EQ(app->tela_atual(), "editor");
}

// The root window's bindings go with the screen, and a dialog left open
// cannot reach the screen after it is gone.
TEST_F(SessaoNaTela, LeavesNothingBehindOnTheRootWindow) {
  iniciar_app();
  const std::string clique_antes = tk::chamar("bind", ".", "<Button-1>").texto();
  auto& tela = iniciar_sessao(Json::array({fase(50, {{"n_segundos", 600}})}));
  EXPECT_NE(tk::chamar("bind", ".", "<Button-1>").texto(), clique_antes);
  EXPECT_NE(tk::chamar("bind", ".", "<Escape>").texto(), "");
  ASSERT_TRUE(rodar_ate([&] { return grade_visivel(tela); }));

  teclar(app->tk(), "Escape");
  DialogoSessaoPtr esc = tela.dialogo_aberto();
  ASSERT_NE(esc, nullptr);
  const tk::Vida vida_esc = esc->vida();
  app->navegar("perfil");
  rodar_por(20ms);
  EXPECT_EQ(tk::chamar("bind", ".", "<Button-1>").texto(), clique_antes);
  EXPECT_EQ(tk::chamar("bind", ".", "<Escape>").texto(), "");

  ASSERT_TRUE(vida_esc.viva());
  esc->botoes()[1]->invocar();  // "Encerrar" of a session whose screen is gone
  rodar_por(50ms);
  EXPECT_FALSE(vida_esc.viva());
  EXPECT_EQ(app->tela_atual(), "perfil");
  EXPECT_TRUE(csvs().empty());
}

// The participant's whole road: selection, instructions, the session and the
// closing screen, which shows the points and the results file.
TEST_F(SessaoNaTela, ParticipantRoadFromSelectionToTheClosingScreen) {
  dados::Gerenciador loja{{PASTA_DADOS(), PASTA_FIGURAS()}};
  Json exp = loja.criar("aula", "Estrada");
  exp["instrucoes"] = "Clique na figura.";
  exp["fases"] = Json::array({fase(1, {{"n_segundos", 600}})});
  loja.salvar("aula", exp);
  iniciar_app();
  app->sessao().perfil = "aluno";
  app->sessao().ambiente = "aula";
  app->sessao().nome_ficticio = "Ana";

  app->navegar("selecao");
  rodar_por(100ms);
  auto* selecao = dynamic_cast<telas::TelaSelecao*>(app->frame_atual());
  ASSERT_NE(selecao, nullptr);
  ASSERT_EQ(selecao->itens().size(), 1u);
  clicar(selecao->itens()[0].second->tk());
  clicar(tk::Widget(selecao->btn_iniciar().desenho()));
  ASSERT_TRUE(rodar_ate([&] { return app->tela_atual() == "instrucoes"; }));
  rodar_por(100ms);
  auto* instrucoes = dynamic_cast<telas::TelaInstrucoes*>(app->frame_atual());
  ASSERT_NE(instrucoes, nullptr);
  clicar(tk::Widget(instrucoes->btn_continuar()->desenho()));
  ASSERT_TRUE(rodar_ate([&] { return app->tela_atual() == "execucao"; }));

  auto& tela = *dynamic_cast<TelaExecucao*>(app->frame_atual());
  ASSERT_TRUE(rodar_ate([&] { return grade_visivel(tela); }));
  clicar_alvo(tela);
  ASSERT_TRUE(rodar_ate([&] { return app->tela_atual() == "encerramento"; }));
  ASSERT_EQ(csvs().size(), 1u);
  EXPECT_EQ(app->sessao().csv_caminho, csvs()[0].string());
  EXPECT_EQ(csvs()[0].filename().string().rfind("Ana_", 0), 0u);
  EXPECT_EQ(app->sessao().pontos, 1);
  rodar_por(100ms);
  capturar_tela(app->tk(), "execucao_estrada_encerramento");
}

// A results folder that cannot be written: the error offers to try again or to
// pick another folder, and the results land in the folder picked.
TEST_F(SessaoNaTela, AFailedSaveOffersAnotherFolder) {
  // Files where both folders would be: neither can be made.
  std::ofstream(pastas.home() / "resultados") << "x";
  fs::create_directories(pastas.home() / "Documents");
  std::ofstream(pastas.home() / "Documents" / "Resultados_Vorelian") << "x";
  const fs::path outra = pastas.home() / "outra";
  fs::create_directories(outra);
  roteiro->responder(tk::Resposta::cancelar);  // not again...
  roteiro->responder(tk::Resposta::sim);       // ...but another folder
  roteiro->responder_caminho(outra.string());

  iniciar_sessao(Json::array());  // no phases: ends at once
  ASSERT_TRUE(rodar_ate([&] { return app->tela_atual() == "encerramento"; }));
  ASSERT_EQ(roteiro->pedidos().size(), 3u);
  const auto& erro = std::get<tk::PedidoMensagem>(roteiro->pedidos()[0]);
  EXPECT_EQ(erro.titulo, "Vorelian");
  // Said in the user's words: the reason and the place, no system English.
  EXPECT_EQ(erro.mensagem, "Não foi possível salvar o arquivo CSV:\n" +
                               (pastas.home() / "Documents" / "Resultados_Vorelian").string() +
                               ": um arquivo está no lugar de uma pasta.");
  EXPECT_EQ(erro.botoes, tk::Botoes::repetir_cancelar);
  EXPECT_TRUE(std::holds_alternative<tk::PedidoPasta>(roteiro->pedidos()[2]));
  ASSERT_TRUE(app->sessao().csv_caminho);
  EXPECT_EQ(fs::path(*app->sessao().csv_caminho).parent_path(), outra);
}

// A phase with a number too large to run, or a criterion below 1 (which
// would end the phase at its first point), is refused before anything
// starts: the message names it by the editor's label, and its answer leads
// back to where the run began.
TEST_F(SessaoNaTela, APhaseWithAValueItCannotRunIsRefusedBeforeTheStart) {
  struct Caso {
    const char* origem;
    const char* volta;
    Json fase;
    const char* mensagem;
  } casos[] = {
      {"selecao", "selecao", {{"esquema", "FR"}, {"params", {{"fr_valor", "9999999999999999999"}}}},
       "A fase 2 (FR) não pode ser executada: o valor 9999999999999999999 de \"Razão (N)\" "
       "passa do máximo de 1000000000. Corrija a fase no editor antes de iniciar a sessão."},
      {"experimentos", "experimentos", {{"criterio_reforcos", " 0 "}},
       "A fase 2 (CRF) não pode ser executada: o valor  0  de \"Critério de reforços\" deve ser "
       "um número inteiro maior que zero. Corrija a fase no editor antes de iniciar a sessão."},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.origem);
    roteiro->responder(tk::Resposta::ok);
    preparar_sessao(Json::array({fase(2), fase(1, c.fase)}), c.origem);
    app->navegar("execucao");
    ASSERT_TRUE(rodar_ate([&] { return app->tela_atual() == c.volta; }));
    const auto& pedido = std::get<tk::PedidoMensagem>(roteiro->pedidos().back());
    EXPECT_EQ(pedido.icone, tk::Icone::erro);
    EXPECT_EQ(pedido.mensagem, c.mensagem);
  }
  EXPECT_EQ(roteiro->pedidos().size(), 2u);
  for (const Json& e : analytics::fila::ler_todos().registros)
    EXPECT_NE(e["evento"], "sessao_iniciada");
  EXPECT_TRUE(csvs().empty());
}

// Pictures gone from the disk are named phase by phase before anything
// starts: No leads back to where the run began, Yes runs it as it stands.
TEST_F(SessaoNaTela, MissingPicturesAreNamedBeforeTheStartAndNoGoesBack) {
  Json incompleta = fase(1);
  incompleta["estimulos"].push_back((pastas.home() / "sumiu.jpg").string());
  incompleta["estimulos"].push_back((pastas.home() / "sumiu.jpg").string());
  const Json fases = Json::array({fase(1), incompleta, fase(1, {{"estimulos", Json::array()}})});

  roteiro->responder(tk::Resposta::nao);
  preparar_sessao(fases, "experimentos");
  app->navegar("execucao");
  ASSERT_TRUE(rodar_ate([&] { return app->tela_atual() == "experimentos"; }));
  ASSERT_EQ(roteiro->pedidos().size(), 1u);
  const auto& pedido = std::get<tk::PedidoMensagem>(roteiro->pedidos().back());
  EXPECT_EQ(pedido.botoes, tk::Botoes::sim_nao);
  EXPECT_EQ(pedido.padrao, tk::Resposta::nao);
  EXPECT_NE(pedido.mensagem.find(
                "\n\nFase 2: sumiu.jpg\nFase 3: nenhuma figura (a fase será pulada)\n\n"),
            std::string::npos)
      << pedido.mensagem;
  EXPECT_TRUE(csvs().empty());

  const auto iniciada = [] {
    for (const Json& e : analytics::fila::ler_todos().registros)
      if (e["evento"] == "sessao_iniciada") return true;
    return false;
  };
  EXPECT_FALSE(iniciada());
  roteiro->responder(tk::Resposta::sim);
  auto& tela = iniciar_sessao(fases, "experimentos");
  ASSERT_TRUE(rodar_ate(iniciada));
  EXPECT_TRUE(rodar_ate([&] { return grade_visivel(tela); }));
  EXPECT_EQ(roteiro->pedidos().size(), 2u);
}

}  // namespace
}  // namespace vorelian::teste
