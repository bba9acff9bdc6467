// The experiments browser on the real root window: the bar per profile, the
// cards of the shipped examples, the first-visit notice and the known-ids
// file, the laboratory states, the recycle-bin view, a damaged list file,
// and the start-up timers, which must die with the screen.
#include <gtest/gtest.h>

#include <fstream>

#include "comum/arquivo.h"
#include "fundacao/instalacao.h"
#include "dados/gerenciador.h"
#include "fundacao/base.h"
#include "fundacao/configuracao.h"
#include "plataforma/imagem/imagem.h"
#include "shell/exemplos.h"
#include "sync/versoes_locais.h"
#include "telas/apoio/app_teste.h"
#include "telas/editor/tela_editor.h"
#include "telas/experimentos/tela_experimentos.h"
#include "telas/quadro/i18n.h"

namespace vorelian::teste {
namespace {

using Json = nlohmann::ordered_json;
using telas::TelaExperimentos;

// Drives the screen through clicks and navigation, then checks the outcome in the widgets, in the
// store and in Tk itself. A test first saves its records through `loja`, which works on the same
// data folder as the application, and then opens the list; `abrir` sets profile and environment in
// the session before it navigates, because the screen chooses its bar and buttons from them.
// Rendering rebuilds the cards, so after an action the tests go through `itens()` again instead of
// using older references. The last test builds the screen directly, to hand it parts that record
// their calls.
class Experimentos : public TesteComApp {
 protected:
  // The given fields overwrite the defaults that `criar` put in the record. The returned copy
  // carries the id, which tests use as the key for laboratory states and to recognise a card.
  Json guardar(const std::string& nome, Json campos = Json::object(),
               const std::string& ambiente = "aula") {
    Json exp = loja.criar(ambiente, nome);
    // A caller that passes a bare {} delivers null, not an empty object, and `update` throws on
    // null.
    if (!campos.is_null()) exp.update(campos);
    loja.salvar(ambiente, exp);
    return exp;
  }

  TelaExperimentos& abrir(const char* perfil, const char* ambiente = "aula") {
    if (!app) iniciar_app();
    app->sessao().perfil = perfil;
    app->sessao().ambiente = ambiente;
    app->navegar("experimentos");
    rodar_por(100ms);
    return tela();
  }

  // Asks for the frame on display now, so after a further navigation the checks apply to the new
  // screen and not to the one `abrir` returned. On a wrong frame the message names the current
  // screen.
  TelaExperimentos& tela() {
    auto* t = dynamic_cast<TelaExperimentos*>(app->frame_atual());
    EXPECT_NE(t, nullptr) << app->tela_atual();
    return *t;
  }

  // The windows packed in the bottom bar, in packing order.
  std::vector<std::string> barra(const TelaExperimentos& t) {
    std::vector<std::string> caminhos;
    // Tk's own answer is used, so a button that exists but is not packed does not appear in the
    // result.
    for (const tk::Obj& o : tk::chamar("pack", "slaves", t.frame_btns().destino_filhos()).itens())
      caminhos.push_back(o.texto());
    return caminhos;
  }

  dados::Gerenciador loja{{PASTA_DADOS(), PASTA_FIGURAS()}};
};

TEST_F(Experimentos, ShippedExamplesForTheProfessorAreNotAnnounced) {
  importar_exemplos_se_necessario(loja, std::filesystem::path(VORELIAN_FONTES) / "recursos" / "exemplos");
  // Counted before the local record is added, hence the + 1 below.
  const std::vector<Json> exemplos = loja.listar("aula");
  ASSERT_FALSE(exemplos.empty());
  iniciar_app();
  const Json criado_aqui = guardar("zeta criado aqui");
  TelaExperimentos& t = abrir("professor");

  EXPECT_EQ(t.lbl_titulo().texto(), telas::t("experimentos.titulo_aula"));
  ASSERT_EQ(t.itens().size(), exemplos.size() + 1);
  EXPECT_EQ(t.itens().back().experimento["nome"], "zeta criado aqui");
  for (const auto& item : t.itens()) {
    ASSERT_NE(item.botoes.lab, nullptr);
    EXPECT_EQ(item.botoes.lab->texto(), "☁ Publicar\nno Lab de Aula");
    ASSERT_NE(item.botoes.disponivel, nullptr);
    // The summary block is built with the card but stays out of the layout until its button is
    // pressed.
    EXPECT_EQ(item.bloco->gerenciado(), false);
    EXPECT_EQ(item.cartao.resumo.size(), item.experimento["fases"].size());
  }
  // From right to left: password, settings, new, options.
  ASSERT_NE(t.btn_cfg(), nullptr);
  EXPECT_EQ(barra(t), (std::vector<std::string>{t.btn_voltar().caminho(), t.btn_lixeira().caminho(),
                                                t.btn_sync().caminho(), t.btn_senha().caminho(),
                                                t.btn_cfg()->caminho(), t.btn_novo().caminho(),
                                                t.btn_opcoes().caminho()}));

  // Root coordinates need a finished layout. Widgets packed to the right fill from the edge
  // inwards, so the password button, packed before the other three, ends rightmost: x grows in the
  // reverse of the packing order above.
  mostrar(t.btn_senha().tk());
  EXPECT_LT(t.btn_opcoes().x_raiz(), t.btn_novo().x_raiz());
  EXPECT_LT(t.btn_novo().x_raiz(), t.btn_cfg()->x_raiz());
  EXPECT_LT(t.btn_cfg()->x_raiz(), t.btn_senha().x_raiz());

  // The summary opens under the card and stays open across renderings.
  const std::string id = t.itens().front().experimento["id"];
  clicar(t.itens().front().botoes.resumo->desenho());
  EXPECT_TRUE(t.itens().front().bloco->gerenciado());
  EXPECT_EQ(t.itens().front().botoes.resumo->cor(), "#1E4D2B");
  rodar_por(100ms);
  capturar_tela(app->tk(), "tela_experimentos_professor");
  // An empty pass of states and a trip to the bin and back both render again. The open summary
  // must therefore be remembered outside the card, and the id check makes sure the same experiment
  // is being looked at.
  t.aplicar_badges({});
  EXPECT_TRUE(t.itens().front().bloco->gerenciado());
  t.toggle_lixeira();
  t.toggle_lixeira();
  ASSERT_EQ(t.itens().front().experimento["id"], id);
  EXPECT_TRUE(t.itens().front().bloco->gerenciado());

  // The shipped examples came from no other machine: no visit announces them.
  app->navegar("experimentos");
  // Leaves the start-up checks time to show the notice, so its absence means something.
  rodar_por(900ms);
  EXPECT_FALSE(tela().banner_sync().gerenciado());
  EXPECT_EQ(criado_aqui["id"], tela().itens().back().experimento["id"]);
}

TEST_F(Experimentos, ResearcherBarAndLaboratoryStates) {
  iniciar_app();
  // No group: no laboratory worker renders its own states over those set below.
  definir_instalacao(Json::object());
  // The leading letters fix the card order: items 0 to 3 below are a, b, c and d.
  const Json a = guardar("a publicado", {}, "pesquisa");
  const Json b = guardar("b aguardando", {}, "pesquisa");
  const Json c = guardar("c oculto", {}, "pesquisa");
  const Json d = guardar("d local", {{"disponivel", false}}, "pesquisa");
  TelaExperimentos& t = abrir("pesquisador", "pesquisa");
  EXPECT_EQ(t.btn_cfg(), nullptr);
  EXPECT_EQ(barra(t).size(), 6u);
  EXPECT_EQ(t.lbl_titulo().texto(), telas::t("experimentos.titulo_pesquisa"));

  // What this machine published: a was changed here since, b and c were not.
  sync::gravar_versao_local(a["id"], "v-a", nullptr);
  for (const Json& r : loja.listar("pesquisa"))
    if (r["id"] == b["id"] || r["id"] == c["id"]) sync::gravar_versao_local(r["id"], "v", r);
  // Keyed by experiment id. There is no entry for d, which makes it the unpublished case: it alone
  // keeps the availability button.
  t.aplicar_badges({
      {a["id"], {{"status", "verde"}, {"srv_status", "ativo_visivel"}, {"faltando", Json::array()},
                 {"publicado_em", "2025-03-01T00:00:00Z"}}},
      {b["id"], {{"status", "amarelo"}, {"srv_status", "ativo_visivel"}, {"faltando", {"M2", "M3"}},
                 {"publicado_em", "2099-01-01T00:00:00Z"}}},
      {c["id"], {{"status", "verde"}, {"srv_status", "ativo_oculto"}, {"faltando", Json::array()},
                 {"publicado_em", "2099-01-01T00:00:00Z"}}},
  });
  ASSERT_EQ(t.itens().size(), 4u);
  // These names are references into the current items and serve only until the next rendering;
  // after the click below, item 3 is fetched again.
  const auto& [ia, ib, ic, id] = std::tie(t.itens()[0], t.itens()[1], t.itens()[2], t.itens()[3]);
  EXPECT_EQ(ia.botoes.lab->texto(), "⟳ Atualizar\nno Lab");
  ASSERT_NE(ia.lbl_aviso, nullptr);
  EXPECT_EQ(ia.lbl_aviso->texto(), "⚠ Modificado após última publicação");
  // The button shows how many machines are missing, 2 for M2 and M3, while the warning names them.
  EXPECT_EQ(ib.botoes.lab->texto(), "⏳ Aguardando\n2 máquinas");
  EXPECT_EQ(ib.lbl_aviso->texto(), "⚠ Faltando receber: M2, M3");
  // Like a, c is green on the server; the hidden state changes its button, and being unmodified it
  // has no warning.
  EXPECT_EQ(ic.botoes.lab->texto(), "◉ Oculto\ndos Participantes");
  EXPECT_EQ(ic.lbl_aviso, nullptr);
  EXPECT_EQ(ia.botoes.disponivel, nullptr);
  ASSERT_NE(id.botoes.disponivel, nullptr);
  EXPECT_EQ(id.botoes.disponivel->texto(), telas::t("experimentos.oculto_participante"));
  EXPECT_EQ(id.botoes.disponivel->cor(), "gray35");
  rodar_por(100ms);
  capturar_tela(app->tk(), "tela_experimentos_pesquisador_estados");

  // The availability button stores the opposite and renders again.
  clicar(id.botoes.disponivel->desenho());
  // Read from the store, not from the card, to prove that the change from false to true was saved.
  EXPECT_EQ(loja.listar("pesquisa")[3]["disponivel"], true);
  EXPECT_EQ(t.itens()[3].botoes.disponivel->cor(), "#2E7D32");
}

// A background pass that publishes an experiment, or changes its state in
// the laboratory, rebuilds its card: no button may move under the pointer.
TEST_F(Experimentos, CardButtonsKeepTheirPlacesAcrossLaboratoryStates) {
  iniciar_app();
  definir_instalacao(Json::object());
  const Json exp = guardar("a", {}, "pesquisa");
  TelaExperimentos& t = abrir("pesquisador", "pesquisa");
  // Forces pending layout first, since a rebuilt card has no final coordinates before that. The
  // card is looked up on each call because the passes between calls replace it. The availability
  // button is left out of the list: it is absent while the experiment is published.
  const auto posicoes = [&] {
    tk::update();
    const auto& b = t.itens().at(0).botoes;
    std::vector<int> x;
    for (kit::Botao* botao : {b.editar, b.testar, b.lab, b.duplicar, b.exportar, b.resumo, b.excluir})
      x.push_back(botao->x_raiz());
    return x;
  };
  // The reference is the unpublished card, with its availability button present. The comparisons
  // below thus also prove that its place stays reserved when it goes away.
  const std::vector<int> antes = posicoes();
  const auto entrada = [](const char* status, const char* srv, Json faltando) {
    return Json{{"status", status}, {"srv_status", srv}, {"faltando", std::move(faltando)},
                {"publicado_em", "2099-01-01T00:00:00Z"}};
  };
  for (const Json& status :
       {entrada("verde", "ativo_visivel", Json::array()), entrada("verde", "ativo_oculto", Json::array()),
        entrada("amarelo", "ativo_visivel", Json::array({"M1", "M2", "M3"}))}) {
    t.aplicar_badges({{exp["id"], status}});
    // Without this the position check could pass with the button still there, and the gap would go
    // untested.
    ASSERT_EQ(t.itens().at(0).botoes.disponivel, nullptr);
    EXPECT_EQ(posicoes(), antes) << status.dump() << "\n" << t.itens()[0].botoes.lab->texto();
  }
  t.aplicar_badges({}, false);  // states unknown
  EXPECT_EQ(posicoes(), antes);
  t.aplicar_badges({});
  clicar(t.itens()[0].botoes.disponivel->desenho());  // hidden here: the other text
  EXPECT_EQ(posicoes(), antes);
}

// A card low in the list is where it was when its editor saves and returns.
TEST_F(Experimentos, TheListKeepsItsScrollAcrossTheEditor) {
  std::filesystem::create_directories(PASTA_FIGURAS());
  // The phase needs a real picture file so that the save further down can end without an error.
  const auto figura = PASTA_FIGURAS() / "f.jpg";
  imagem::gravar_jpeg(imagem::ImagemRgb::preenchida({60, 40}, {50, 60, 90}), figura, 90);
  iniciar_app();
  // Numbers from 100 to 119 have equal length, so text order equals numeric order and item 15 is
  // "exp 115". Twenty cards make the list taller than the window.
  for (int i = 0; i < 20; ++i) guardar("exp " + std::to_string(100 + i));
  TelaExperimentos& t = abrir("professor");
  tk::update();
  t.scroll().canvas()("yview", "moveto", 0.6);
  tk::update();
  // Tk limits the movement to the end of the content: with half of the list visible, 0.6 becomes
  // 0.5. The real position is read back, and the check that follows rules out a list that hardly
  // scrolled.
  const double topo = t.scroll().yview().first;
  ASSERT_GT(topo, 0.3);
  t.itens().at(15).botoes.editar->invocar();
  auto* editor = dynamic_cast<telas::TelaEditor*>(app->frame_atual());
  ASSERT_NE(editor, nullptr);
  // The phases are filled in while the event loop runs, so they must not be touched before loading
  // ends.
  ASSERT_TRUE(rodar_ate([&] { return editor->carregado(); }, 30s));
  editor->fases_frames().at(0)->galeria().set_estimulos({figura.string()});
  editor->salvar();
  // A refused save shows its reason here instead of as a timeout in the wait for the list.
  ASSERT_EQ(editor->texto_erro(), "");
  ASSERT_TRUE(rodar_ate([&] { return app->tela_atual() == "experimentos"; }, 10s));
  rodar_por(200ms);
  // The position is a fraction of the total height, so a small change in a card's height shifts it
  // slightly; hence the tolerance.
  EXPECT_NEAR(tela().scroll().yview().first, topo, 0.01);

  // Back from the profile screen the list starts at its top again.
  app->navegar("perfil");
  app->navegar("experimentos");
  rodar_por(200ms);
  EXPECT_EQ(tela().scroll().yview().first, 0.0);
}

TEST_F(Experimentos, TechnicianSeesNoLaboratoryButtonAndTheBinRoundTrip) {
  iniciar_app();
  guardar("Beta");
  const Json alfa = guardar("alfa");
  TelaExperimentos& t = abrir("tecnico");
  ASSERT_EQ(t.itens().size(), 2u);
  EXPECT_EQ(t.itens()[0].botoes.lab, nullptr);
  EXPECT_NE(t.itens()[0].botoes.disponivel, nullptr);
  EXPECT_FALSE(t.btn_limpar_lixeira().gerenciado());

  clicar(t.itens()[0].botoes.excluir->desenho());
  ASSERT_EQ(t.itens().size(), 1u);
  clicar(t.btn_lixeira().desenho());
  EXPECT_TRUE(t.modo_lixeira());
  EXPECT_EQ(t.lbl_titulo().texto(), telas::t("experimentos.lixeira_aula"));
  EXPECT_EQ(t.btn_lixeira().texto(), telas::t("experimentos.voltar_lista"));
  EXPECT_TRUE(t.btn_limpar_lixeira().gerenciado());
  ASSERT_EQ(t.itens().size(), 1u);
  const auto& b = t.itens()[0].botoes;
  EXPECT_NE(b.restaurar, nullptr);
  EXPECT_NE(b.excluir_permanente, nullptr);
  EXPECT_EQ(b.resumo, nullptr);
  EXPECT_EQ(b.excluir, nullptr);
  EXPECT_EQ(t.itens()[0].bloco, nullptr);
  EXPECT_EQ(b.restaurar->largura_atual() > b.excluir_permanente->largura_atual(), true);
  rodar_por(100ms);
  capturar_tela(app->tk(), "tela_experimentos_lixeira");

  clicar(b.restaurar->desenho());
  // Restoring the last card leaves the screen in the bin, now with a notice in place of cards. The
  // bin button has to be pressed once more to return to the list.
  ASSERT_NE(t.aviso_lista(), nullptr);
  EXPECT_EQ(t.aviso_lista()->texto(), telas::t("experimentos.lixeira_vazia"));
  EXPECT_FALSE(t.btn_limpar_lixeira().gerenciado());
  clicar(t.btn_lixeira().desenho());
  ASSERT_EQ(t.itens().size(), 2u);
  // Beta was saved first and "B" precedes "a" in byte order, so alfa in front shows that sorting
  // ignores case.
  EXPECT_EQ(t.itens()[0].experimento["id"], alfa["id"]);

  clicar(t.btn_voltar().desenho());
  EXPECT_EQ(app->tela_atual(), "perfil");
}

TEST_F(Experimentos, ALongNameIsCutWithAnEllipsisAndTheDatesStay) {
  iniciar_app();
  guardar(std::string(300, 'N'), {{"modificado_em", "2025-03-07T14:05:09"}});
  TelaExperimentos& t = abrir("professor");
  ASSERT_EQ(t.itens().size(), 1u);
  const auto& item = t.itens()[0];
  ASSERT_NE(item.lbl_datas, nullptr);
  ASSERT_NE(item.lbl_titulo, nullptr);
  tk::update();
  const auto winfo = [](const char* o, const kit::Widget& w) {
    return tk::chamar("winfo", o, w.tk()).inteiro();
  };
  // Equal widths mean the dates got all the room they asked for; the name is what gives way.
  EXPECT_EQ(winfo("width", *item.lbl_datas), winfo("reqwidth", *item.lbl_datas));
  EXPECT_LE(winfo("x", *item.lbl_titulo) + winfo("width", *item.lbl_titulo),
            winfo("x", *item.lbl_datas));
  // What the name's label draws: the start of the name and the ellipsis.
  std::string desenhado;
  // The label paints on a canvas, so the visible text is gathered from its text items. `texto()`
  // still returns all 300 letters, because the cut affects the drawing alone.
  const tk::Widget& c = item.lbl_titulo->desenho();
  for (const tk::Obj& id : tk::chamar(c, "find", "all").itens())
    if (tk::chamar(c, "type", id).texto() == "text")
      desenhado += tk::chamar(c, "itemcget", id, "-text").texto();
  // Sizes are in bytes: the ellipsis takes 3 in UTF-8, so more than 13 bytes means over ten
  // letters of the name remain.
  EXPECT_GT(desenhado.size(), std::string("…").size() + 10) << desenhado;
  EXPECT_TRUE(desenhado.ends_with("…")) << desenhado;
  EXPECT_EQ(desenhado.substr(0, 10), std::string(10, 'N'));
  EXPECT_EQ(item.lbl_titulo->texto(), std::string(300, 'N'));
  capturar_tela(app->tk(), "tela_experimentos_nome_longo");
}

TEST_F(Experimentos, DamagedListShowsItsError) {
  iniciar_app();
  // The temporary stream closes at the end of this statement, so the truncated JSON is on disk
  // before the screen reads it.
  std::ofstream(PASTA_DADOS() / "experimentos_aula.json") << "[{\"id\": ";
  TelaExperimentos& t = abrir("professor");
  ASSERT_NE(t.aviso_lista(), nullptr);
  EXPECT_TRUE(t.aviso_lista()->texto().starts_with(telas::t("experimentos.erro_lista")));
  EXPECT_EQ(t.aviso_lista()->cor_texto(), "#E53935");
  EXPECT_TRUE(t.itens().empty());
  // An unreadable list must not lead to an announcement either, even once the start-up checks have
  // had time to run.
  rodar_por(700ms);
  EXPECT_FALSE(t.banner_sync().gerenciado());
  capturar_tela(app->tk(), "tela_experimentos_lista_danificada");
  // The error does not block the screen: a new experiment can still be started.
  clicar(t.btn_novo().desenho());
  EXPECT_EQ(app->tela_atual(), "editor");
}

// Records each call the screen makes of its parts.
struct PartesGravadas : telas::PartesExperimentos {
  explicit PartesGravadas(std::vector<std::string>& chamadas) : chamadas(chamadas) {}
  void iniciar(TelaExperimentos&) override { chamadas.push_back("iniciar"); }
  void verificar_resultado_sync() override { chamadas.push_back("resultado_sync"); }
  void verificar_versao() override { chamadas.push_back("versao"); }
  void verificar_pacotes() override { chamadas.push_back("pacotes"); }
  void mostrar_consent() override { chamadas.push_back("consent"); }
  void publicar(const Json& exp) override { chamadas.push_back("publicar:" + exp["nome"].get<std::string>()); }
  // Belongs to the test, while the screen owns this object. The log therefore outlives the screen
  // and can still be inspected after its destruction.
  std::vector<std::string>& chamadas;
};

TEST_F(Experimentos, StartUpTimersRunInOrderAndDieWithTheScreen) {
  alterar_config("analytics_consent_shown", false);  // so the question is due
  iniciar_app();
  guardar("a");
  app->sessao().perfil = "professor";
  std::vector<std::string> chamadas;
  auto& t = kit::criar<TelaExperimentos>(*app, std::make_unique<PartesGravadas>(chamadas));
  // `iniciar` is called while the screen is being built, before the event loop has run any timer.
  EXPECT_EQ(chamadas, std::vector<std::string>{"iniciar"});
  ASSERT_EQ(t.itens().size(), 1u) << (t.aviso_lista() ? t.aviso_lista()->texto() : "");
  clicar(t.itens()[0].botoes.lab->desenho());
  // Six entries are `iniciar`, the click's publication and four timed calls. The click comes
  // before the first timer is due, which puts "publicar:a" second.
  ASSERT_TRUE(rodar_ate([&] { return chamadas.size() == 6; }, 5s));
  EXPECT_EQ(chamadas, (std::vector<std::string>{"iniciar", "publicar:a", "consent", "versao",
                                                 "resultado_sync", "pacotes"}));

  chamadas.clear();
  auto& outra = kit::criar<TelaExperimentos>(*app, std::make_unique<PartesGravadas>(chamadas));
  // Short enough that no timer has fired yet, so the second screen is destroyed with its timers
  // pending.
  rodar_por(100ms);
  outra.destroy();
  t.destroy();
  // Gives a surviving timer time to fire; it would add an entry after "iniciar" or call into a
  // destroyed screen.
  rodar_por(4s);
  EXPECT_EQ(chamadas, std::vector<std::string>{"iniciar"});
}

}  // namespace
}  // namespace vorelian::teste
