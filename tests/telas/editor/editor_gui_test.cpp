// The experiment editor on the real root window: building and saving an
// experiment of three phases and reopening it, a damaged stored experiment,
// panels built after the form is usable, the phase list and monitor (held
// back while the wheel turns), the cancel dialog, the pre-test start, the
// fixed figure's thumbnail and the form drawn at 1366x768.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <optional>

#include "dados/gerenciador.h"
#include "fundacao/base.h"
#include "plataforma/imagem/imagem.h"
#include "plataforma/tk/interpretador.h"
#include "telas/apoio/app_teste.h"
#include "telas/apoio/contexto_falso.h"
#include "telas/apoio/procurar_tk.h"
#include "telas/editor/tela_editor.h"
#include "telas/quadro/i18n.h"
#include "telas/quadro/recursos_editor.h"

namespace vorelian::teste {
namespace {

using Json = nlohmann::ordered_json;
using telas::FaseFrame;
using telas::TelaEditor;

class Editor : public TesteComApp {
 protected:
  Editor() {
    std::filesystem::create_directories(PASTA_FIGURAS());
    for (int i = 0; i < 4; ++i) {
      const auto caminho = PASTA_FIGURAS() / ("fig" + std::to_string(i) + ".jpg");
      imagem::gravar_jpeg(imagem::ImagemRgb::preenchida({60, 40}, {50, static_cast<uint8_t>(60 * i), 90}),
                          caminho, 90);
      figuras.push_back(caminho.string());
    }
  }

  TelaEditor& abrir(std::optional<Json> experimento = std::nullopt) {
    app->navegar("editor", {.experimento = std::move(experimento)});
    auto* tela = dynamic_cast<TelaEditor*>(app->frame_atual());
    EXPECT_NE(tela, nullptr);
    EXPECT_TRUE(rodar_ate([&] { return tela->carregado(); }, 30s));
    return *tela;
  }

  static void escrever(kit::Entrada& e, const std::string& texto) {
    e.apagar(0);
    e.inserir(0, texto);
  }
  static void param(FaseFrame& f, const std::string& chave, const std::string& texto) {
    auto* e = dynamic_cast<kit::Entrada*>(f.campo_param(chave));
    ASSERT_NE(e, nullptr) << chave;
    escrever(*e, texto);
  }

  dados::Gerenciador loja{{PASTA_DADOS(), PASTA_FIGURAS()}};
  std::vector<std::string> figuras;
};

// Three phases covering every kind of field, saved, reopened and compared.
TEST_F(Editor, ExperimentoDeTresFasesSalvoEReaberto) {
  iniciar_app();
  TelaEditor& tela = abrir();
  ASSERT_EQ(tela.fases_frames().size(), 1u);
  EXPECT_EQ(tela.entry_num_fases().obter(), "1");

  escrever(tela.entry_nome(), "  Teste A ");
  escrever(tela.entry_nome_exibido(), "Exibido");
  tela.entry_descricao().inserir("1.0", "Descrição\n");
  escrever(tela.entry_num_fases(), " 3 ");
  tela.aplicar_num_fases();
  ASSERT_EQ(tela.fases_frames().size(), 3u);
  EXPECT_EQ(tela.entry_num_fases().obter(), "3");

  FaseFrame& f1 = *tela.fases_frames()[0];
  f1.opt_esquema().escolher("VR");
  param(f1, "vr_media", "4");
  param(f1, "vr_lista", "2,4,6");
  f1.galeria().set_estimulos({figuras[0], figuras[1]});
  f1.opt_figura_alvo().escolher(telas::t("editor.figura_alvo_fixa"));
  f1.opt_figura_fixa().escolher("fig1.jpg");
  escrever(f1.entry_n_seg(), "5");

  FaseFrame& f2 = *tela.fases_frames()[1];
  f2.opt_esquema().escolher("DRH");
  param(f2, "drh_janela", "6");
  param(f2, "drh_respostas", "2");
  f2.galeria().set_estimulos({figuras[2], figuras[1]});
  f2.opt_figura_alvo().escolher(telas::t("editor.figura_alvo_manter_da_fase_anterior"));
  f2.opt_tipo_entre_fases().escolher(telas::t("editor.tipo_entre_fases_so_texto"));

  FaseFrame& f3 = *tela.fases_frames()[2];
  f3.opt_esquema().escolher("Ext");
  EXPECT_FALSE(f3.col_ref().gerenciado());
  f3.caixa_sem_inatividade()->invocar();
  f3.galeria().set_estimulos({figuras[3]});
  escrever(f3.entry_criterio_tmp(), "");

  // Phase 2 keeps phase 1's fig1, which is among its own pictures.
  tela.salvar();
  EXPECT_EQ(tela.texto_erro(), "");
  ASSERT_TRUE(rodar_ate([&] { return app->tela_atual() == "experimentos"; }, 10s));

  const auto lista = loja.listar("aula");
  ASSERT_EQ(lista.size(), 1u);
  const Json& salvo = lista[0];
  EXPECT_EQ(salvo["nome"], "Teste A");
  EXPECT_EQ(salvo["descricao"], "Descrição");
  EXPECT_EQ(salvo["instrucoes"], "");
  EXPECT_EQ(salvo["tempo_total_indefinido"], true);  // the Ext phase has no time
  EXPECT_EQ(salvo["reforcos_total"], 50);
  const Json& fases = salvo["fases"];
  ASSERT_EQ(fases.size(), 3u);
  EXPECT_EQ(fases[0]["params"], (Json{{"vr_media", "4"}, {"vr_lista", "2,4,6"}}));
  EXPECT_EQ(fases[0]["n_segundos"], 5);
  EXPECT_EQ(fases[0]["figura_fixa"], "fig1.jpg");
  EXPECT_EQ(fases[0]["estimulos"], (Json{figuras[0], figuras[1]}));
  EXPECT_EQ(fases[1]["params"], (Json{{"drh_janela", "6"}, {"drh_respostas", "2"}}));
  EXPECT_EQ(fases[1]["tipo_entre_fases"], "Só texto");
  EXPECT_EQ(fases[1]["texto_entre_fases"], "Fase concluída.\n\nAguarde para continuar.");
  EXPECT_EQ(fases[2]["params"], (Json{{"ext_inatividade", ""}}));
  EXPECT_EQ(fases[2]["criterio_reforcos"], "");

  // Reopened, every panel reads back what was stored.
  TelaEditor& de_novo = abrir(salvo);
  ASSERT_EQ(de_novo.fases_frames().size(), 3u);
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(de_novo.fases_frames()[i]->coletar(), fases[i]) << i;
  EXPECT_EQ(de_novo.entry_nome().obter(), "Teste A");
  EXPECT_TRUE(rodar_ate([&] { return de_novo.textos_monitor().size() == 3; }));
  EXPECT_EQ(de_novo.texto_total_config(), "3 fases configuradas");
  EXPECT_NE(de_novo.textos_monitor()[1].find("DRH  N=2 / 6s"), std::string::npos);
  capturar_tela(app->tk(), "editor_1920x1080");

  // Saving again edits the same entry.
  de_novo.salvar();
  ASSERT_TRUE(rodar_ate([&] { return app->tela_atual() == "experimentos"; }, 10s));
  EXPECT_EQ(loja.listar("aula").size(), 1u);
}

TEST_F(Editor, ExperimentoDanificadoAbreComPadroes) {
  iniciar_app();
  const Json danificado = Json::parse(
      R"({"id":"x1","nome":"Velho","fases":[{"esquema":null,"n_segundos":"abc","params":"?",)"
      R"("criterio_reforcos":null,"estimulos":"nenhum"}, null, {"esquema":"LAG","params":{"lag_n":99}}]})");
  TelaEditor& tela = abrir(danificado);
  ASSERT_EQ(tela.fases_frames().size(), 3u);
  const Json f1 = tela.fases_frames()[0]->coletar();
  EXPECT_EQ(f1["esquema"], "CRF");
  EXPECT_EQ(f1["n_segundos"], 10);
  EXPECT_EQ(f1["criterio_reforcos"], "25");
  EXPECT_EQ(f1["estimulos"], Json::array());
  EXPECT_EQ(tela.fases_frames()[2]->coletar()["params"], (Json{{"lag_n", "1"}}));
  EXPECT_FALSE(tela.fases_frames()[2]->sec_figura_alvo().gerenciado());
}

// The panels after the first are built once the form is usable. Until then
// each reads back what it will show when built; a panel built early (as
// reaching its widgets does, or adding a phase) still takes its place in
// order; removing a phase and saving at once keep every other phase.
TEST_F(Editor, PaineisSeguintesConstruidosDepois) {
  iniciar_app();
  std::string longo;
  for (int i = 0; i < 30; ++i) longo += "linha " + std::to_string(i) + "\n";
  const Json fases = {
      {{"esquema", "VR"}, {"params", {{"vr_media", "4"}}}},
      Json::object(),
      {{"esquema", "Ext"}, {"params", {{"ext_inatividade", ""}}}},
      {{"esquema", "LAG"}, {"params", {{"lag_n", 99}}}},
      {{"figura_alvo", "Fixa"}, {"figura_fixa", "outra.jpg"}, {"estimulos", {figuras[1], figuras[2]}}},
      {{"tipo_entre_fases", "Só texto"}, {"texto_entre_fases", longo}},
      {{"esquema", nullptr}, {"n_segundos", "abc"}, {"params", "?"}, {"estimulos", "nenhum"}},
      {{"figura_alvo", "Manter da fase anterior"}, {"criterio_tempo_min", 0}},
  };
  const Json experimento = {{"id", "x2"}, {"nome", "Oito"}, {"fases", fases}};
  TelaEditor& tela = abrir(experimento);
  ASSERT_EQ(tela.fases_frames().size(), fases.size());
  EXPECT_TRUE(tela.fases_frames()[0]->completa());
  EXPECT_EQ(tela.fases_frames().back()->passos_feitos(), 0);
  EXPECT_EQ(tela.entry_num_fases().obter(), "8");
  std::vector<Json> antes;
  for (const FaseFrame* f : tela.fases_frames()) antes.push_back(f->coletar());
  EXPECT_EQ(antes[4]["figura_fixa"], "fig1.jpg");

  // A phase added now is built at once, at the end.
  tela.adicionar_fase();
  const std::vector<FaseFrame*> paineis = tela.fases_frames();
  ASSERT_EQ(paineis.size(), 9u);
  EXPECT_TRUE(paineis[8]->completa());
  EXPECT_EQ(paineis[7]->passos_feitos(), 0);
  antes.push_back(paineis[8]->coletar());
  paineis[5]->galeria_texto_entre_fases();
  EXPECT_TRUE(paineis[5]->completa());
  ASSERT_TRUE(rodar_ate([&] {
    return std::all_of(paineis.begin(), paineis.end(), [](const FaseFrame* f) { return f->completa(); });
  }, 60s));  // a part a turn: slow under sanitizers on a busy machine
  std::vector<std::string> ordem;
  for (const FaseFrame* f : paineis) ordem.push_back(f->caminho());
  std::vector<std::string> empacotados;
  for (const tk::Obj& p : tk::chamar("pack", "slaves", paineis[0]->pai()->tk()).itens())
    empacotados.push_back(p.texto());
  EXPECT_EQ(empacotados, ordem);
  for (size_t i = 0; i < paineis.size(); ++i) EXPECT_EQ(paineis[i]->coletar(), antes[i]) << i;

  Json validas = Json::array();
  for (int i = 0; i < 3; ++i) validas.push_back({{"estimulos", {figuras[i]}}, {"n_segundos", 5 + i}});
  TelaEditor& outra = abrir(Json{{"id", "x3"}, {"nome", "Tres"}, {"fases", validas}});
  std::vector<Json> esperadas;
  for (const FaseFrame* f : outra.fases_frames()) esperadas.push_back(f->coletar());
  // Removing the first renumbers the others without building them.
  outra.remover_fase(*outra.fases_frames()[0]);
  esperadas.erase(esperadas.begin());
  ASSERT_EQ(outra.fases_frames().size(), 2u);
  EXPECT_EQ(outra.fases_frames()[1]->indice(), 2);
  EXPECT_FALSE(outra.fases_frames()[1]->completa());
  outra.salvar();
  ASSERT_EQ(outra.texto_erro(), "");
  ASSERT_TRUE(rodar_ate([&] { return app->tela_atual() == "experimentos"; }, 10s));
  const auto lista = loja.listar("aula");
  ASSERT_EQ(lista.size(), 1u);
  EXPECT_EQ(lista[0]["fases"], Json(esperadas));
  EXPECT_EQ(lista[0]["fases"][1]["n_segundos"], 7);
}

TEST_F(Editor, ListaDeFasesEErros) {
  iniciar_app();
  TelaEditor& tela = abrir();
  escrever(tela.entry_num_fases(), "2.5");
  tela.aplicar_num_fases();
  EXPECT_TRUE(tela.erro_visivel());
  EXPECT_EQ(tela.texto_erro(), telas::t("editor.erro_num_fases_invalido"));
  escrever(tela.entry_num_fases(), "11");
  tela.aplicar_num_fases();
  EXPECT_EQ(tela.texto_erro(), telas::t("editor.erro_num_fases_range"));
  escrever(tela.entry_num_fases(), "4");
  tela.aplicar_num_fases();
  EXPECT_FALSE(tela.erro_visivel());
  ASSERT_EQ(tela.fases_frames().size(), 4u);

  // Removing phase 2 renumbers the rest; the only phase left stays.
  FaseFrame* terceira = tela.fases_frames()[2];
  tela.remover_fase(*tela.fases_frames()[1]);
  ASSERT_EQ(tela.fases_frames().size(), 3u);
  EXPECT_EQ(tela.fases_frames()[1], terceira);
  EXPECT_EQ(terceira->indice(), 2);
  EXPECT_EQ(tela.entry_num_fases().obter(), "3");
  EXPECT_TRUE(rodar_ate([&] { return tela.textos_monitor().size() == 3; }));

  escrever(tela.entry_num_fases(), "1");
  tela.aplicar_num_fases();
  tela.remover_fase(*tela.fases_frames()[0]);
  EXPECT_EQ(tela.fases_frames().size(), 1u);
  EXPECT_TRUE(rodar_ate([&] { return tela.textos_monitor().size() == 1; }));
  EXPECT_EQ(tela.texto_total_config(), "1 fase configuradas");

  // An empty name is reported alone; the other problems come one a line.
  tela.salvar();
  EXPECT_EQ(tela.texto_erro(), telas::t("editor.erro_nome"));
  escrever(tela.entry_nome(), "X");
  tela.salvar();
  EXPECT_EQ(tela.texto_erro().rfind("• ", 0), 0u) << tela.texto_erro();
  EXPECT_EQ(app->tela_atual(), "editor");
  EXPECT_TRUE(loja.listar("aula").empty());
  capturar_tela(app->tk(), "editor_erros");
}

// A schedule without parameters leaves no blank band beside its menu, and a
// long list of errors scrolls in its box.
TEST_F(Editor, SemFaixaVaziaNoCRFEErrosQueRolam) {
  iniciar_app();
  TelaEditor& tela = abrir();
  FaseFrame& fase = *tela.fases_frames()[0];
  fase.opt_esquema().escolher("CRF");
  tk::update();
  const auto altura = [](const kit::Widget& w) {
    return tk::chamar("winfo", "reqheight", w.tk()).inteiro();
  };
  EXPECT_LE(altura(*fase.opt_esquema().pai()), altura(fase.opt_esquema()) + 4);

  tela.mostrar_erro("• um\n• dois\n• três\n• quatro\n• cinco\n• seis");
  kit::CaixaTexto& caixa = tela.box_erro();
  ASSERT_NE(caixa.barra(), nullptr);
  ASSERT_TRUE(rodar_ate([&] { return caixa.barra()->obter().second < 1.0; }))
      << "six lines fit a box of three";
  caixa.barra()->comando()({"moveto", 1.0});
  tk::update();
  EXPECT_EQ(caixa.barra()->obter().second, 1.0);
  EXPECT_EQ(tk::chamar(caixa.texto(), "bbox", "6.0").itens().size(), 4u) << "the last line shows";
}

// While the wheel turns over the form the monitor keeps its lines, through
// two ticks of its loop; one refresh follows 350 ms after the last turn.
TEST_F(Editor, MonitorEsperaARodaParar) {
  iniciar_app();
  TelaEditor& tela = abrir();
  // Past the refreshes that loading schedules (the pause does not hold them
  // back) and into the once-a-second loop.
  rodar_por(1500ms);
  ASSERT_EQ(tela.textos_monitor().size(), 1u);
  const std::string antes = tela.textos_monitor()[0];
  using Relogio = std::chrono::steady_clock;
  const tk::Widget alvo = tela.entry_nome().entrada();
  Relogio::time_point ultima_volta;
  std::optional<Relogio::duration> mudou_apos;  // after the last turn
  auto girar = [&] {
    ultima_volta = Relogio::now();
    tk::chamar("event", "generate", alvo, "<ButtonPress-5>");
    tk::chamar("event", "generate", alvo, "<ButtonRelease-5>");
  };
  // Looks at the monitor after every event, so a refresh is seen when it ran.
  auto observar_por = [&](std::chrono::milliseconds duracao) {
    const auto fim = Relogio::now() + duracao;
    while (!mudou_apos && Relogio::now() < fim) {
      tk::processar_um_evento(5ms);
      if (tela.textos_monitor().at(0) != antes) mudou_apos = Relogio::now() - ultima_volta;
    }
  };

  girar();
  tela.fases_frames()[0]->galeria().set_estimulos({figuras[0], figuras[1]});
  for (const auto fim = Relogio::now() + 2500ms; !mudou_apos && Relogio::now() < fim;) {
    girar();
    observar_por(40ms);
  }
  observar_por(3s);
  ASSERT_TRUE(mudou_apos.has_value());
  EXPECT_GE(*mudou_apos, 350ms);
  EXPECT_NE(tela.textos_monitor()[0].find("2fig."), std::string::npos) << tela.textos_monitor()[0];
}

// The leave dialog and its two buttons (the last two canvases it holds).
std::string dialogo_aberto() {
  for (const tk::Obj& filho : tk::chamar("winfo", "children", ".").itens()) {
    const std::string p = filho.texto();
    if (tk::chamar("winfo", "class", p).texto() == "Toplevel" &&
        tk::chamar("winfo", "ismapped", p).texto() == "1")
      return p;
  }
  return "";
}
void clicar_botao_do_dialogo(bool confirmar) {
  std::vector<std::string> achados;
  canvases(dialogo_aberto(), achados);
  ASSERT_GE(achados.size(), 2u);
  clicar(tk::Widget(achados[achados.size() - (confirmar ? 1 : 2)]));
}

TEST_F(Editor, DialogoDeCancelar) {
  iniciar_app();
  const bool topo_antes = app->sempre_no_topo();
  TelaEditor& tela = abrir();
  escrever(tela.entry_nome(), "Manter");

  tela.confirmar_cancelar();
  ASSERT_TRUE(rodar_ate([] { return !dialogo_aberto().empty(); }));
  rodar_por(200ms);
  EXPECT_FALSE(app->sempre_no_topo());
  // The dialog's close button cancels: the form stays, the flag returns as it was.
  tk::chamar("eval", tk::chamar("wm", "protocol", dialogo_aberto(), "WM_DELETE_WINDOW"));
  rodar_por(100ms);
  EXPECT_EQ(dialogo_aberto(), "");
  EXPECT_EQ(app->sempre_no_topo(), topo_antes);
  EXPECT_EQ(tela.entry_nome().obter(), "Manter");

  tela.confirmar_cancelar();
  ASSERT_TRUE(rodar_ate([] { return !dialogo_aberto().empty(); }));
  rodar_por(200ms);
  capturar_tela(app->tk(), "editor_cancelar");
  clicar_botao_do_dialogo(false);
  rodar_por(100ms);
  EXPECT_EQ(app->tela_atual(), "editor");

  tela.confirmar_cancelar();
  ASSERT_TRUE(rodar_ate([] { return !dialogo_aberto().empty(); }));
  rodar_por(200ms);
  clicar_botao_do_dialogo(true);
  ASSERT_TRUE(rodar_ate([&] { return app->tela_atual() == "experimentos"; }, 10s));
  EXPECT_EQ(app->sempre_no_topo(), topo_antes);
  EXPECT_TRUE(loja.listar("aula").empty());
}

TEST_F(Editor, PreTestePassaPelasInstrucoesAteASessao) {
  iniciar_app();
  TelaEditor& tela = abrir();
  escrever(tela.entry_nome(), "Ensaio");
  tela.fases_frames()[0]->galeria().set_estimulos({figuras[0]});
  tela.pre_teste();
  EXPECT_EQ(app->tela_atual(), "instrucoes");
  const Json& exp = app->sessao().experimento;
  std::vector<std::string> chaves;
  for (const auto& [k, v] : exp.items()) chaves.push_back(k);
  EXPECT_EQ(chaves, (std::vector<std::string>{"nome", "nome_exibido", "descricao", "instrucoes",
                                              "fases", "id", "criado_em"}));
  EXPECT_TRUE(app->sessao().pre_teste);
  EXPECT_EQ(app->sessao().pre_teste_origem, "editor");
  EXPECT_TRUE(loja.listar("aula").empty());
}

// The fixed figure's thumbnail comes from the workers, follows the menu, stands
// for "Manter da fase anterior" only after a fixed phase, and shrinks away for
// a file that is gone.
TEST_F(Editor, MiniaturaDaFiguraFixa) {
  iniciar_app();
  TelaEditor& tela = abrir();
  escrever(tela.entry_num_fases(), "3");
  tela.aplicar_num_fases();
  ASSERT_EQ(tela.fases_frames().size(), 3u);
  FaseFrame& f1 = *tela.fases_frames()[0];
  FaseFrame& f2 = *tela.fases_frames()[1];
  FaseFrame& f3 = *tela.fases_frames()[2];
  EXPECT_FALSE(f1.lbl_thumb_fixa().gerenciado());

  f1.galeria().set_estimulos({figuras[0], figuras[1]});
  telas::CACHE_THUMBS().esvaziar();
  f1.opt_figura_alvo().escolher(telas::t("editor.figura_alvo_fixa"));
  EXPECT_TRUE(f1.lbl_thumb_fixa().gerenciado());
  EXPECT_EQ(f1.lbl_thumb_fixa().imagem(), nullptr);  // decoded elsewhere, delivered later
  ASSERT_TRUE(rodar_ate([&] { return f1.lbl_thumb_fixa().imagem() != nullptr; }));
  const int ts = std::max(78, app->sh() / 9);
  const auto chave = [&](const std::string& c) {
    return imagem::ChaveMiniatura{c, {ts, ts}, *imagem::mtime_segundos(c)};
  };
  EXPECT_TRUE(telas::CACHE_THUMBS().contem(chave(figuras[0])));

  f1.opt_figura_fixa().escolher("fig1.jpg");
  ASSERT_TRUE(rodar_ate([&] { return telas::CACHE_THUMBS().contem(chave(figuras[1])); }));
  ASSERT_TRUE(rodar_ate([&] { return f1.lbl_thumb_fixa().imagem() != nullptr; }));
  const auto ultima = f1.lbl_thumb_fixa().imagem();

  // Phase 2 keeps phase 1's figure: its picture, from phase 1's selection.
  f2.galeria().set_estimulos({figuras[2]});
  f2.opt_figura_alvo().escolher(telas::t("editor.figura_alvo_manter_da_fase_anterior"));
  EXPECT_TRUE(f2.lbl_thumb_fixa().gerenciado());
  EXPECT_NE(f2.lbl_thumb_fixa().imagem(), nullptr);  // already in the cache
  // Phase 3 after a phase that keeps: the chain is not followed.
  f3.opt_figura_alvo().escolher(telas::t("editor.figura_alvo_manter_da_fase_anterior"));
  EXPECT_FALSE(f3.lbl_thumb_fixa().gerenciado());

  // A file that is gone: no picture, no message.
  std::filesystem::remove(figuras[0]);
  f1.opt_figura_fixa().escolher("fig0.jpg");
  EXPECT_EQ(f1.lbl_thumb_fixa().imagem(), nullptr);
  rodar_por(300ms);
  EXPECT_EQ(f1.lbl_thumb_fixa().imagem(), nullptr);
  EXPECT_NE(ultima, nullptr);
  f1.opt_figura_alvo().escolher(telas::t("editor.figura_alvo_sorteada"));
  EXPECT_FALSE(f1.lbl_thumb_fixa().gerenciado());
  EXPECT_FALSE(f1.opt_figura_fixa().gerenciado());
}

// On a 1366x768 screen the form and its bottom bar are drawn: the saved
// picture holds the save button's blue and the pre-test yellow in the
// bottom strip, yellow to the right of blue.
// A new experiment's editor filling a window of the whole `contexto` screen,
// loaded and drawn.
TelaEditor& editor_na_tela(ContextoFalso& contexto) {
  contexto.raiz.geometria(contexto.sw(), contexto.sh(), 0, 0);
  auto& tela = kit::criar<TelaEditor>(contexto, std::nullopt);
  tela.pack({.preencher = "both", .expandir = true});
  mostrar(tela.tk());
  EXPECT_TRUE(rodar_ate([&] { return tela.carregado(); }, 30s));
  rodar_por(300ms);
  return tela;
}

TEST_F(Editor, DesenhadoEm1366x768) {
  ContextoFalso contexto{1366, 768};
  auto& tela = editor_na_tela(contexto);
  ASSERT_TRUE(tela.carregado());
  const imagem::ImagemRgb foto = imagem::abrir_rgb(capturar_tela(tela.tk(), "editor_1366x768"));
  ASSERT_EQ(foto.largura(), 1366);
  ASSERT_EQ(foto.altura(), 768);
  const auto extensao = [&](imagem::Rgb cor) {
    std::pair<int, int> x{foto.largura(), -1};
    for (int y = foto.altura() - 100; y < foto.altura(); ++y)
      for (int px = 0; px < foto.largura(); ++px)
        if (foto.pixel(px, y) == cor) x = {std::min(x.first, px), std::max(x.second, px)};
    return x;
  };
  const auto azul = extensao({0x2B, 0x5E, 0xA7});
  const auto amarelo = extensao({0xF9, 0xA8, 0x25});
  ASSERT_GE(azul.second - azul.first, 150) << "no save button in the bottom strip";
  ASSERT_GE(amarelo.second - amarelo.first, 100) << "no pre-test button in the bottom strip";
  EXPECT_LT(azul.second, amarelo.first);
  EXPECT_LE(amarelo.second, 1366 - 40);
}

// On a 1024 x 768 screen every line of the configuration monitor shows
// whole: a line wider than the window continues below, never cut at the
// right.
TEST_F(Editor, MonitorLinesShowWholeAt1024x768) {
  ContextoFalso contexto{1024, 768};
  auto& tela = editor_na_tela(contexto);
  ASSERT_TRUE(rodar_ate([&] { return tela.textos_monitor().size() == 1; }));
  const std::string linha = tela.linhas_monitor().at(1)->caminho();
  const auto winfo = [&](const char* o) { return tk::chamar("winfo", o, linha).inteiro(); };
  EXPECT_GE(winfo("width"), winfo("reqwidth"));
  EXPECT_GE(winfo("height"), winfo("reqheight"));
  EXPECT_LE(winfo("rootx") + winfo("width"), 1024);
  capturar_tela(tela.tk(), "editor_1024x768");
}

}  // namespace
}  // namespace vorelian::teste

