// The experiments browser's dialog actions on the real root window, against
// a temporary store, with the system dialogs answered from a script: the
// recycle bin (and the index statuses it sends to a stand-in backend),
// duplication, the toast and the notice, package export and import (crafted
// packages included, and a round trip of every shipped example), the options
// menu, the picture import, the gallery window and the pre-test start.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <variant>

#include "comum/arquivo.h"
#include "fundacao/instalacao.h"
#include "comum/json.h"
#include "dados/gerenciador.h"
#include "fundacao/base.h"
#include "fundacao/config_backend.h"
#include "fundacao/configuracao.h"
#include "plataforma/imagem/imagem.h"
#include "plataforma/tk/apoio/tk_teste.h"
#include "plataforma/tk/dialogos.h"
#include "plataforma/tk/janela.h"
#include "plataforma/zip/zip.h"
#include "shell/exemplos.h"
#include "suporte/servidor_teste.h"
#include "telas/apoio/contexto_falso.h"
#include "telas/apoio/procurar_tk.h"
#include "telas/experimentos/tela_experimentos.h"
#include "telas/quadro/i18n.h"

namespace vorelian::teste {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;
using telas::TelaExperimentos;

// Used to make a text long enough to wrap in a dialog. Zero or a negative count gives an empty
// string.
std::string repetir(const std::string& texto, int vezes) {
  std::string r;
  for (int i = 0; i < vezes; ++i) r += texto;
  return r;
}

// The toplevel on screen that has no title of its own: it goes by the
// program's.
std::string janela_sem_titulo() {
  // The result is empty when no such window is up. The tests rely on that both ways: they poll
  // until it is non-empty for a window to come, and check that it is empty once one has closed.
  return janela_titulada(tk::chamar("wm", "title", ".").texto());
}

// A fake context whose navigation to the screens named in `recusar` fails as
// the program's does for a screen that cannot be built (after noting it).
struct ContextoRecusa : ContextoFalso {
  using ContextoFalso::ContextoFalso;
  // The base class runs first, so a refused name still ends up in `navegacoes`. The pre-test case
  // depends on it: its list holds the failed "execucao" as well as the way back to "experimentos".
  // The default argument is repeated because C++ takes defaults from the static type of the call
  // and does not inherit them.
  void navegar(std::string_view nome, const telas::ArgumentosTela& argumentos = {}) override {
    ContextoFalso::navegar(nome, argumentos);
    if (recusar.count(std::string(nome))) throw std::out_of_range("no screen");
  }
  // Empty unless a test fills it, so by default no navigation fails and the context acts as a
  // plain ContextoFalso.
  std::set<std::string> recusar;
};

// The screen on a fake context, whose navigation and topmost flag the test
// reads (a bare X server never confirms a topmost change), in a temporary
// installation holding the shipped translations.
class AcoesExperimentos : public TesteComTk {
 protected:
  // The old base folder is saved in the initialiser list, before the body replaces it. The
  // redirection must come first in the body: the configuration change, the copied translations and
  // the stores opened later all go by the current base folder, and would otherwise work on the
  // folder that was set before the test.
  AcoesExperimentos() : base_anterior_(PASTA_BASE()) {
    definir_pasta_base(pastas.instalacao());
    recarregar_configuracao_instalacao();
    alterar_config("analytics_consent_shown", true);  // no usage-data question
    fs::copy(fs::path(VORELIAN_FONTES) / "recursos" / "dados" / "idiomas",
             PASTA_DADOS() / "idiomas", fs::copy_options::recursive);
    // The language is fixed because many expectations are literal Portuguese texts, such as window
    // titles and the "(cópia)" suffix. The load comes after the copy above, which puts the
    // translation files in place.
    telas::carregar("pt");
    // Ownership of the script moves to the dialog layer, so `roteiro` is a borrowed pointer, good
    // until the destructor puts the former dialogs back. `trocar_dialogos` hands back the set it
    // replaced, kept here for that purpose.
    auto novos = std::make_unique<tk::DialogosRoteiro>();
    roteiro = novos.get();
    anteriores_ = tk::trocar_dialogos(std::move(novos));
  }
  // The screen is destroyed in the body, while `ctx`, which it was built on, is still alive:
  // members go only after the body ends. The configuration is reloaded after the base folder is
  // put back, so the next test does not start with this installation's values.
  ~AcoesExperimentos() override {
    tk::trocar_dialogos(std::move(anteriores_));
    if (tela_ != nullptr) tela_->destroy();
    definir_pasta_base(base_anterior_);
    recarregar_configuracao_instalacao();
  }

  // The experiment is created first, so that it has its id and default fields, then `campos`
  // overrides or adds to them and it is saved a second time. The returned copy matches what was
  // saved, and its id is what the tests compare or send to the backend.
  Json guardar(const std::string& nome, Json campos = Json::object(),
               const std::string& ambiente = "aula") {
    Json exp = loja().criar(ambiente, nome);
    exp.update(campos);
    loja().salvar(ambiente, exp);
    return exp;
  }

  // A new screen in place of the last one.
  TelaExperimentos& abrir(const char* perfil, const char* ambiente = "aula") {
    // References to the former screen and its cards are dead after this call. The context and the
    // dialog script are kept, however, so navigations, requests and messages go on adding up
    // across the screens of one test.
    if (tela_ != nullptr) tela_->destroy();
    ctx.estado.perfil = perfil;
    ctx.estado.ambiente = ambiente;
    tela_ = &kit::criar<TelaExperimentos>(ctx);
    tela_->pack({.preencher = "both", .expandir = true});
    // The root is given the same 1920x1080 as the context, at the origin, so a dialog centred on
    // either has the same place. The literal geometries in the tests count on this.
    ctx.raiz.geometria(1920, 1080, 0, 0);
    mostrar(tela_->tk());
    return *tela_;
  }

  // The card of the experiment named `nome`.
  const TelaExperimentos::ItemCartao& cartao(const std::string& nome) {
    // The first match wins when several cards share a name. A missing card throws with the name as
    // its text, which ends the test at once. Deleting or importing redraws the list, so callers
    // look a card up again for each click and keep no reference across one.
    for (const auto& item : tela_->itens())
      if (item.experimento.value("nome", "") == nome) return item;
    throw std::out_of_range(nome);
  }

  // Names come in the order the cards are shown, so comparing the whole vector checks the order
  // along with the contents. An experiment without a name counts as an empty string.
  std::vector<std::string> nomes(const TelaExperimentos& t) {
    std::vector<std::string> n;
    for (const auto& item : t.itens()) n.push_back(item.experimento.value("nome", ""));
    return n;
  }

  // Picks the message boxes out of all requests made to the system dialogs, leaving out file and
  // folder choices. The list runs from the start of the test and is never reset, so its indexes
  // count every message so far: after one export that succeeded, the next failure is at index 1.
  std::vector<tk::PedidoMensagem> mensagens() const {
    std::vector<tk::PedidoMensagem> m;
    for (const auto& p : roteiro->pedidos())
      if (auto* msg = std::get_if<tk::PedidoMensagem>(&p)) m.push_back(*msg);
    return m;
  }

  // A package written by the store itself.
  fs::path pacote(const Json& exp, const std::string& arquivo) {
    const fs::path caminho = pastas.home() / arquivo;
    dados::Gerenciador::exportar(exp, caminho);
    return caminho;
  }

  // Entry names are handed to the writer just as given, so a test can put in paths such as
  // "figuras/../../fora.png" or leave out the document, which `pacote` above does not do.
  fs::path zip(const std::string& arquivo,
               const std::vector<std::pair<std::string, std::string>>& entradas) {
    plataforma::zip::EscritorZip escritor;
    for (const auto& [nome, conteudo] : entradas) escritor.adicionar(nome, conteudo);
    const fs::path caminho = pastas.home() / arquivo;
    comum::escrever_atomico(caminho, escritor.concluir());
    return caminho;
  }

  ContextoRecusa ctx{1920, 1080};
  // Each call builds a new store on the current folders, so an expectation looks through an object
  // of its own and not through the one the screen works with.
  static dados::Gerenciador loja() { return dados::Gerenciador({PASTA_DADOS(), PASTA_FIGURAS()}); }
  tk::DialogosRoteiro* roteiro = nullptr;

 private:
  fs::path base_anterior_;
  std::unique_ptr<tk::Dialogos> anteriores_;
  // Null until the first `abrir`, which both `abrir` and the destructor check before destroying.
  // The widget is ended by `destroy()`, never by `delete`.
  TelaExperimentos* tela_ = nullptr;
};

// --- Recycle bin and the laboratory index ---

class LixeiraComBackend : public AcoesExperimentos {
 protected:
  // The base constructor has already moved the base folder, so this configuration lands in the
  // temporary installation. `backend` is declared further down but is built before this body runs,
  // so its address is known here. Without the reload the new address would not be taken up.
  LixeiraComBackend() {
    comum::escrever_atomico(
        caminho_configuracao_instalacao(),
        comum::json_indentado(
            Json{{"supabase_url", backend.url()}, {"supabase_key", BackendTeste::CHAVE_ANONIMA}}));
    recarregar_configuracao_instalacao();
  }

  // Puts a row in the index as if the experiment had been published earlier. The row is tied to
  // the local experiment by its id alone, and its starting status, "ativo_visivel", is one that
  // none of the screen's actions tested here sends.
  void publicado(const Json& exp) {
    backend.inserir("experimentos_index", Json{{"uuid", exp["id"]},
                                               {"grupo", "Lab"},
                                               {"ambiente", "aula"},
                                               {"nome", exp["nome"]},
                                               {"status", "ativo_visivel"},
                                               {"modificado_em", "2020-01-01T00:00:00+00:00"}});
  }
  // An experiment without a row gives an empty string, so polling for a status simply goes on
  // waiting instead of failing on a missing element.
  std::string status(const Json& exp) {
    const Json linhas = backend.ler("experimentos_index?uuid=eq." + exp["id"].get<std::string>() +
                                    "&select=status");
    return linhas.empty() ? "" : linhas[0]["status"].get<std::string>();
  }
  // The statuses sent, in the order the backend received them.
  std::vector<std::string> enviados() {
    // Built from the requests and not from the table, so an update that matched no row is seen
    // too. The prefix "uuid=eq." is 8 characters long and the next 8 are taken: a query
    // "uuid=eq.1234abcd-..." with status "lixeira" gives "1234abcd:lixeira", the form that `curto`
    // is used to build.
    std::vector<std::string> s;
    for (const auto& r : backend.servidor().requisicoes())
      if (r.metodo == "PATCH" && r.caminho == "/rest/v1/experimentos_index")
        s.push_back(r.consulta.substr(r.consulta.find("uuid=eq.") + 8, 8) + ":" +
                    Json::parse(r.corpo)["status"].get<std::string>());
    return s;
  }
  std::string curto(const Json& exp) { return exp["id"].get<std::string>().substr(0, 8); }

  BackendTeste backend;
};

// The screen and the local store are checked right after each click, while the backend is given
// time: the local change must not wait for the network. The index is checked in two ways, by the
// final status of the rows and, at the end, by the order of the requests.
TEST_F(LixeiraComBackend, EachActionChangesTheStoreThenTellsTheIndexInOrder) {
  definir_instalacao({{"instituicao", "Lab"}, {"fingerprint", "f00d"}});
  const Json a = guardar("a"), b = guardar("b"), c = guardar("c");
  for (const Json& e : {a, b, c}) publicado(e);
  // The first update is slow: a later one must not overtake it.
  backend.servidor().injetar_falha("PATCH", "/rest/v1/experimentos_index",
                                   servidor::Falha{.atraso = 600ms, .vezes = 1});
  TelaExperimentos& t = abrir("professor");

  clicar(t.itens()[0].botoes.excluir->desenho());
  EXPECT_FALSE(t.modo_lixeira());
  EXPECT_EQ(nomes(t), (std::vector<std::string>{"b", "c"}));
  clicar(t.btn_lixeira().desenho());
  clicar(t.itens()[0].botoes.restaurar->desenho());
  EXPECT_TRUE(t.modo_lixeira());
  EXPECT_TRUE(t.itens().empty());
  EXPECT_EQ(loja().listar("aula").size(), 3u);
  // The restore is sent while the deletion before it is still held up for 600 ms. Were the two
  // sent independently, "ativo_oculto" could arrive first and the row would end as "lixeira".
  ASSERT_TRUE(rodar_ate([&] { return enviados().size() == 2; }, 5s));
  // A restored experiment comes back hidden: the row began as "ativo_visivel" and does not return
  // to that.
  ASSERT_TRUE(rodar_ate([&] { return status(a) == "ativo_oculto"; }, 5s)) << status(a);

  // Toggling twice comes back to the list, scrolled to its top.
  clicar(t.btn_lixeira().desenho());
  for (const char* nome : {"b", "c"}) clicar(cartao(nome).botoes.excluir->desenho());
  clicar(t.btn_lixeira().desenho());
  EXPECT_EQ(t.scroll().yview().first, 0.0);
  ASSERT_EQ(t.itens().size(), 2u);
  clicar(cartao("b").botoes.excluir_permanente->desenho());
  EXPECT_EQ(loja().listar_lixeira("aula").size(), 1u);
  ASSERT_TRUE(rodar_ate([&] { return status(b) == "deletado"; }, 5s));

  // Emptying: asked first; cancelling changes nothing.
  auto dlg = t.confirmar_limpar_lixeira();
  ASSERT_TRUE(dlg);
  EXPECT_EQ(dlg->mensagem.texto(),
            "Excluir permanentemente 1 experimento?\nEsta ação não pode ser desfeita.");
  EXPECT_FALSE(tk::winfo_viewable(dlg->janela.tk()));  // shown 150 ms later
  ASSERT_TRUE(rodar_ate([&] { return tk::grab_current() == dlg->janela.caminho(); }, 2s));
  // Tk reports a width of 1 until a widget has been laid out, so a larger value shows that the
  // layout has been done and the geometry below is final.
  ASSERT_TRUE(rodar_ate([&] { return dlg->excluir.largura_atual() > 1; }, 2s));
  // Centred on the 1920x1080 screen: (1920 - 384) / 2 = 768 and (1080 - 170) / 2 = 455.
  EXPECT_EQ(dlg->janela.geometria(), "384x170+768+455");
  capturar_tela(dlg->janela.tk(), "tela_experimentos_limpar_lixeira");
  clicar(dlg->cancelar.desenho());
  EXPECT_EQ(loja().listar_lixeira("aula").size(), 1u);

  guardar("d");
  // "d" goes to the bin through the store and not through its card, so no "lixeira" is sent for
  // it. It is the newest experiment, hence `back()`. The emptying that follows then has two
  // experiments to delete, "c" and "d".
  loja().excluir("aula", loja().listar("aula").back()["id"].get<std::string>());
  clicar(t.btn_limpar_lixeira().desenho());
  rodar_por(300ms);
  const std::string caixa = janela_titulada("Limpar lixeira");
  ASSERT_FALSE(caixa.empty());
  std::vector<std::string> botoes;
  canvases(caixa, botoes);
  clicar(tk::Widget(botoes.at(botoes.size() - 2)));  // "Excluir tudo"
  EXPECT_TRUE(janela_titulada("Limpar lixeira").empty());
  EXPECT_TRUE(loja().listar_lixeira("aula").empty());
  EXPECT_TRUE(t.modo_lixeira());
  ASSERT_NE(t.aviso_lista(), nullptr);
  EXPECT_EQ(t.aviso_lista()->texto(), telas::t("experimentos.lixeira_vazia"));
  EXPECT_FALSE(t.btn_limpar_lixeira().gerenciado());
  EXPECT_FALSE(t.confirmar_limpar_lixeira());  // an empty bin asks nothing

  // Seven requests: two for "a", one "lixeira" each for "b" and "c", the permanent deletion of
  // "b", and the emptying's two for "c" and "d". The last one is taken off below because no row
  // was ever inserted for "d".
  ASSERT_TRUE(rodar_ate([&] { return enviados().size() == 7; }, 5s));
  const std::vector<std::string> esperado{curto(a) + ":lixeira",  curto(a) + ":ativo_oculto",
                                          curto(b) + ":lixeira",  curto(c) + ":lixeira",
                                          curto(b) + ":deletado", curto(c) + ":deletado"};
  std::vector<std::string> vistos = enviados();
  vistos.pop_back();  // "d", never published: sent all the same
  EXPECT_EQ(vistos, esperado);
  EXPECT_EQ(status(c), "deletado");
}

// With both the institution and the fingerprint empty there is nothing to name the group by. The
// deletion still takes place locally. Since nothing is expected to arrive, the test can only let
// time pass before it looks at the requests.
TEST_F(LixeiraComBackend, NoGroupKeySendsNothing) {
  definir_instalacao({{"instituicao", ""}, {"fingerprint", ""}});
  const Json a = guardar("a");
  publicado(a);
  TelaExperimentos& t = abrir("professor");
  clicar(t.itens()[0].botoes.excluir->desenho());
  rodar_por(500ms);
  EXPECT_TRUE(enviados().empty());
  EXPECT_EQ(status(a), "ativo_visivel");
}

// --- Duplication ---

TEST_F(AcoesExperimentos, DuplicationIntoThisOrTheOtherEnvironmentOrNowhere) {
  const Json exp = guardar("Treino");
  TelaExperimentos& t = abrir("professor");
  // Answers the dialog once it is up: 1 "Duplicar", 2 Cancel, 3 the second
  // radio and "Duplicar", 0 the title bar's close. Its canvases: heading,
  // two radios, Cancel, "Duplicar".
  const auto responder = [&](int indice) {
    // `duplicar` returns only when its dialog has closed, so the answer has to be scheduled before
    // the call; a click written after it would come too late. An ASSERT that fails in here leaves
    // only this callback.
    ctx.raiz.after(300, [indice] {
      const std::string dlg = janela_titulada("Duplicar experimento");
      ASSERT_FALSE(dlg.empty());
      if (indice == 0) {
        tk::chamar("destroy", dlg);
        return;
      }
      std::vector<std::string> c;
      canvases(dlg, c);
      // Counted from the end of the five canvases, 0 to 4. Answer 3 clicks 5 - 3 = 2, the second
      // radio, and then 5 - 1 = 4, "Duplicar". Answer 1 gives 4 as well, and answer 2 gives 3,
      // Cancel.
      if (indice == 3) clicar(tk::Widget(c.at(c.size() - 3)));
      clicar(tk::Widget(c.at(c.size() - (indice == 3 ? 1 : indice))));
    });
  };

  responder(1);
  clicar(t.itens()[0].botoes.duplicar->desenho());
  EXPECT_EQ(nomes(t), (std::vector<std::string>{"Treino", "Treino (cópia)"}));

  responder(3);
  t.duplicar(exp);
  // The list stays as it was because the copy went to the other environment. "Treino (cópia)" is
  // the one made by the first answer.
  EXPECT_EQ(nomes(t), (std::vector<std::string>{"Treino", "Treino (cópia)"}));
  ASSERT_EQ(loja().listar("pesquisa").size(), 1u);
  EXPECT_EQ(loja().listar("pesquisa")[0]["nome"], "Treino (cópia)");
  std::vector<std::string> filhos;
  for (const tk::Obj& o : tk::chamar("pack", "slaves", t.scroll().destino_filhos()).itens())
    filhos.push_back(o.texto());
  // Three children also means that the toast of the first duplication is gone: the list holds only
  // the latest one.
  ASSERT_EQ(filhos.size(), 3u);  // the toast above the two cards
  EXPECT_EQ(filhos[1], t.itens()[0].row->caminho());

  for (int fechar : {2, 0}) {
    responder(fechar);
    t.duplicar(exp);
  }
  EXPECT_EQ(loja().listar("aula").size(), 2u);
  EXPECT_EQ(loja().listar("pesquisa").size(), 1u);
  // Success is told by the toast and cancelling by nothing, so no message box has come up so far.
  // This makes the single message expected after the failure below surely that failure's own.
  EXPECT_TRUE(mensagens().empty());

  // A destination that cannot be written is shown, not only printed.
  std::ofstream(PASTA_DADOS() / "experimentos_pesquisa.json") << "{";
  responder(3);
  t.duplicar(exp);
  ASSERT_EQ(mensagens().size(), 1u);
  EXPECT_EQ(mensagens()[0].icone, tk::Icone::erro);
  EXPECT_EQ(mensagens()[0].titulo, "Vorelian™");
}

// A long name wraps in the heading; the dialog keeps its width.
TEST_F(AcoesExperimentos, DuplicationDialogOfALongNameKeepsItsWidth) {
  // The second word is 200 letters with no space, so breaking at spaces is not enough to keep the
  // heading narrow.
  const Json exp = guardar(std::string(12, 'x') + " " + std::string(200, 'n'));
  TelaExperimentos& t = abrir("professor");
  int largura = 0;
  // Read once it is on screen and has fitted itself to its content.
  std::function<void()> medir = [&] {
    // Tries again every 50 ms until the dialog can be measured, then destroys it, which lets
    // `duplicar` return. It captures locals by reference; they are still alive because the test is
    // held inside `duplicar` all that time. If the dialog never came, the test would stay there.
    const std::string dlg = janela_titulada("Duplicar experimento");
    if (dlg.empty() || !tk::winfo_viewable(tk::Widget(dlg))) {
      ctx.raiz.after(50, medir);
      return;
    }
    tk::update_idletasks();
    largura = static_cast<int>(tk::chamar("winfo", "width", dlg).inteiro());
    tk::chamar("destroy", dlg);
  };
  ctx.raiz.after(50, medir);
  t.duplicar(exp);
  EXPECT_EQ(largura, 340);
}

// --- Toast and notice ---

TEST_F(AcoesExperimentos, ToastsStackAtTheTopAndGoAfterThreeSecondsOrAtARedraw) {
  // Fifteen cards are meant to be taller than the view, so that the list can be scrolled to its
  // foot and the toast has to bring it back to the top to be seen.
  for (int i = 0; i < 15; ++i) guardar("exp " + std::to_string(i));
  TelaExperimentos& t = abrir("professor");
  mostrar(t.scroll().canvas());
  t.scroll().canvas()("yview", "moveto", 1.0);
  tk::update();
  // Taken before the toast exists, so the time measured at the end is never shorter than the
  // toast's real life. A slow machine can only lengthen it, and the lower bound of 3000 ms holds.
  const auto mostrado = std::chrono::steady_clock::now();
  kit::Rotulo& primeiro = t.mostrar_toast("um");
  // A handle to ask whether the widget still exists. The reference `primeiro` must not be used
  // once the toast has removed itself.
  const tk::Vida vida_primeiro = primeiro.vida();
  // One second between the toasts sets their ends apart: the first goes about 3 s after the start
  // and the second about 4 s, so there is a moment at which only the second is left.
  rodar_por(1000ms);
  EXPECT_TRUE(vida_primeiro.viva());
  kit::Rotulo& segundo = t.mostrar_toast("dois");
  const tk::Vida vida_segundo = segundo.vida();
  tk::update();
  EXPECT_EQ(t.scroll().yview().first, 0.0);
  EXPECT_EQ(primeiro.cor(), "#1B3A1B");
  EXPECT_EQ(primeiro.cor_texto(), "#81C784");
  const tk::Obj ordem = tk::chamar("pack", "slaves", t.scroll().destino_filhos());
  EXPECT_EQ(ordem.itens()[0].texto(), segundo.caminho());
  EXPECT_EQ(ordem.itens()[1].texto(), primeiro.caminho());
  capturar_tela(ctx.raiz.tk(), "tela_experimentos_toast");
  ASSERT_TRUE(rodar_ate([&] { return !vida_primeiro.viva(); }, 3s));
  EXPECT_GE(std::chrono::steady_clock::now() - mostrado, 3000ms) << "gone before its three seconds";
  EXPECT_TRUE(vida_segundo.viva());
  // The second toast still has about a second to go here, so its end a few milliseconds later
  // comes from the redraw and not from its own timer.
  t.renderizar_lista();
  rodar_por(10ms);
  EXPECT_FALSE(vida_segundo.viva());
  EXPECT_EQ(t.itens().size(), 15u);
}

// Both ways of closing must do the same: make the root topmost again and release the grab. The
// second round also shows that a notice can be opened again after the first. The 320-character
// text has to wrap, yet the size stays 540x216, centred at (1920 - 540) / 2 = 690 and (1080 - 216)
// / 2 = 432.
TEST_F(AcoesExperimentos, NoticeHoldsTheGrabWithTheRootWindowLoweredUntilClosed) {
  TelaExperimentos& t = abrir("professor");
  for (bool por_ok : {true, false}) {
    TelaExperimentos::DialogoAviso d = t.dlg_aviso(repetir("palavra ", 40));
    EXPECT_FALSE(ctx.no_topo);
    ASSERT_TRUE(rodar_ate([&] { return tk::grab_current() == d.janela.caminho(); }, 2s));
    ASSERT_TRUE(rodar_ate([&] { return d.ok.largura_atual() > 1; }, 2s));
    EXPECT_EQ(d.janela.geometria(), "540x216+690+432");
    EXPECT_EQ(d.ok.largura_atual(), 108);
    if (por_ok) {
      capturar_tela(d.janela.tk(), "tela_experimentos_aviso");
      clicar(d.ok.desenho());
    } else {
      // Fetches the script registered for the close box and runs it, which does what the window
      // manager would do on a click there. A bare X server has no window manager to click on.
      tk::chamar("eval", tk::chamar("wm", "protocol", d.janela.tk(), "WM_DELETE_WINDOW"));
    }
    EXPECT_TRUE(ctx.no_topo) << por_ok;
    rodar_por(10ms);
    EXPECT_EQ(tk::grab_current(), "");
  }
}

// --- Export ---

TEST_F(AcoesExperimentos, ExportOneThroughTheSaveDialog) {
  const Json exp = guardar("Treino FR", {{"nome_exibido", "Aula 3"}});
  TelaExperimentos& t = abrir("professor");
  roteiro->responder_caminho((pastas.home() / "saida.vorx").string());
  clicar(t.itens()[0].botoes.exportar->desenho());
  // Two requests in order: the file choice, then the message that the export worked.
  ASSERT_EQ(roteiro->pedidos().size(), 2u);
  const auto& pedido = std::get<tk::PedidoArquivo>(roteiro->pedidos()[0]);
  EXPECT_EQ(pedido.titulo, telas::t("experimentos.exportar"));
  // Name and displayed name are joined by a dash and the spaces become underscores. Exporting all,
  // in the next test, keeps the spaces: "Treino — Aula 3.vorx".
  EXPECT_EQ(pedido.nome_inicial, "Treino_FR_—_Aula_3.vorx");
  EXPECT_EQ(pedido.extensao_padrao, ".vorx");
  ASSERT_EQ(pedido.tipos.size(), 2u);
  EXPECT_EQ(pedido.tipos[0].rotulo, "Vorelian");
  EXPECT_EQ(pedido.tipos[1].padroes, std::vector<std::string>{"*.*"});
  EXPECT_EQ(mensagens()[0].titulo, "Vorelian™");
  EXPECT_EQ(mensagens()[0].mensagem, telas::t("experimentos.exportar_ok"));
  EXPECT_EQ(dados::Gerenciador::ler_vorx(pastas.home() / "saida.vorx")["id"], exp["id"]);
  EXPECT_TRUE(ctx.no_topo);

  // Cancelled: nothing said. A path that cannot be written: its own message.
  t.exportar(exp);
  EXPECT_EQ(mensagens().size(), 1u);
  EXPECT_TRUE(ctx.no_topo);
  // The folder "nao" does not exist, so the file cannot be created there. With no path scripted,
  // as in the call before this, the dialog counts as cancelled.
  roteiro->responder_caminho((pastas.home() / "nao" / "existe.vorx").string());
  t.exportar(exp);
  ASSERT_EQ(mensagens().size(), 2u);
  EXPECT_EQ(mensagens()[1].icone, tk::Icone::erro);
  EXPECT_NE(mensagens()[1].mensagem.find("existe.vorx"), std::string::npos);
}

TEST_F(AcoesExperimentos, ExportAllWritesUniqueNamesAndCountsWhatWasWritten) {
  TelaExperimentos& vazia = abrir("professor", "pesquisa");
  auto aviso = vazia.exportar_todos();
  ASSERT_TRUE(aviso);
  EXPECT_EQ(aviso->mensagem.texto(), telas::t("experimentos.exportar_todos_vazio"));
  EXPECT_TRUE(roteiro->pedidos().empty());  // no folder asked for
  aviso->janela.destroy();

  // Two experiments share a name and a displayed name, so their files would collide; the third
  // differs by its displayed name, and "a?b" holds a character that is replaced in the file name.
  guardar("Treino");
  guardar("Treino");
  guardar("Treino", {{"nome_exibido", "Aula 3"}});
  guardar("a?b");
  guardar("Beta");
  const fs::path pasta = pastas.home() / "exportados";
  fs::create_directories(pasta / "Beta.vorx");  // cannot be replaced by a file
  TelaExperimentos& t = abrir("professor");
  EXPECT_FALSE(t.exportar_todos());  // folder dialog cancelled
  roteiro->responder_caminho(pasta.string());
  const auto relatorio = t.exportar_todos();
  ASSERT_TRUE(relatorio);
  // Index 1, because the first folder request was the cancelled one. The empty environment at the
  // start asked for no folder at all.
  EXPECT_EQ(std::get<tk::PedidoPasta>(roteiro->pedidos()[1]).titulo,
            telas::t("experimentos.exportar_todos"));
  // Five experiments but n is 4: "Beta" failed and is not counted. One failure does not stop the
  // others.
  EXPECT_EQ(relatorio->mensagem.texto(),
            telas::t("experimentos.exportar_todos_ok", {{"n", 4}, {"pasta", pasta.string()}}));
  std::set<std::string> arquivos;
  for (const auto& e : fs::directory_iterator(pasta)) arquivos.insert(e.path().filename());
  EXPECT_EQ(arquivos, (std::set<std::string>{"Treino.vorx", "Treino_1.vorx", "Treino — Aula 3.vorx",
                                             "a_b.vorx", "Beta.vorx"}));
  EXPECT_TRUE(fs::is_directory(pasta / "Beta.vorx"));
  // Every package of the run holds its own experiment.
  std::set<std::string> ids;
  for (const char* n : {"Treino.vorx", "Treino_1.vorx", "Treino — Aula 3.vorx", "a_b.vorx"})
    ids.insert(dados::Gerenciador::ler_vorx(pasta / n)["id"].get<std::string>());
  // Four different ids in four files show that no package overwrote another and that none was
  // written twice under two names.
  EXPECT_EQ(ids.size(), 4u);
}

// --- Import ---

TEST_F(AcoesExperimentos, ImportAsksBeforeASecondExperimentOfTheSameName) {
  // Stored in "pesquisa" while the screen shows "aula", so the first import meets no experiment of
  // that name where it is going.
  const Json treino = guardar("Treino", {{"descricao", "original"}}, "pesquisa");
  const fs::path arquivo = pacote(treino, "treino.vorx");
  guardar("Outro");
  loja().excluir("aula", guardar("Na lixeira")["id"].get<std::string>());
  TelaExperimentos& t = abrir("professor");

  t.importar();  // cancelled
  ASSERT_EQ(roteiro->pedidos().size(), 1u);
  const auto& pedido = std::get<tk::PedidoArquivo>(roteiro->pedidos()[0]);
  EXPECT_EQ(pedido.titulo, telas::t("experimentos.importar"));
  EXPECT_EQ(pedido.tipos.size(), 2u);
  EXPECT_TRUE(ctx.no_topo);

  // Into this screen's environment, whatever it was exported from; no
  // question the first time.
  roteiro->responder_caminho(arquivo.string());
  t.importar();
  ASSERT_EQ(mensagens().size(), 1u);
  EXPECT_EQ(mensagens()[0].titulo, "Vorelian™");
  EXPECT_EQ(mensagens()[0].mensagem, telas::t("experimentos.importar_ok"));
  EXPECT_EQ(cartao("Treino").experimento["descricao"], "original");
  // The import gives the experiment a new id, so the copy and its source can exist side by side.
  EXPECT_NE(cartao("Treino").experimento["id"], treino["id"]);

  // Again: asked, No by default; No imports nothing and says nothing more.
  roteiro->responder_caminho(arquivo.string());
  roteiro->responder(tk::Resposta::nao);
  t.importar();
  ASSERT_EQ(mensagens().size(), 2u);
  EXPECT_EQ(mensagens()[1].titulo, "Vorelian");
  EXPECT_EQ(mensagens()[1].botoes, tk::Botoes::sim_nao);
  EXPECT_EQ(mensagens()[1].padrao, tk::Resposta::nao);
  EXPECT_EQ(mensagens()[1].mensagem,
            telas::t("experimentos.importar_duplicata", {{"nome", "Treino"}}));
  EXPECT_EQ(loja().listar("aula").size(), 2u);
  roteiro->responder_caminho(arquivo.string());
  roteiro->responder(tk::Resposta::sim);
  t.importar();
  // Two more messages than before: the question, answered Yes, and the success. After No there was
  // only the question.
  EXPECT_EQ(mensagens().size(), 4u);
  EXPECT_EQ(t.itens().size(), 3u);

  // Not duplicates: another letter case, a name only in the bin, an empty
  // name, no name.
  for (const Json& nome : {Json("treino"), Json("Na lixeira"), Json(""), Json()}) {
    Json exp = treino;
    if (nome.is_null()) {
      exp.erase("nome");
    } else {
      exp["nome"] = nome;
    }
    // No answer is scripted, since no question should come. Each import adds one message, indexes
    // 4 to 7, and one experiment, from 3 to 7 in all; a question would show up as a wrong text at
    // its index.
    roteiro->responder_caminho(pacote(exp, "caso.vorx").string());
    t.importar();
  }
  ASSERT_EQ(mensagens().size(), 8u);
  for (size_t i = 4; i < 8; ++i)
    EXPECT_EQ(mensagens()[i].mensagem, telas::t("experimentos.importar_ok")) << i;
  EXPECT_EQ(loja().listar("aula").size(), 7u);
}

TEST_F(AcoesExperimentos, CraftedPackagesChangeNothingOrStayInThePictureFolder) {
  guardar("Existente");
  TelaExperimentos& t = abrir("professor");
  const std::string doc = R"({"nome": "Invasor", "fases": [{"estimulos": ["../../fora.png"]}]})";
  const fs::path bom = zip("bom.vorx", {{"experimento.json", doc}});
  std::string truncado = comum::ler_arquivo(bom);
  // A zip keeps its directory of entries at the end, so cutting the file in half removes what is
  // needed to find them.
  truncado.resize(truncado.size() / 2);
  comum::escrever_atomico(pastas.home() / "truncado.vorx", truncado);
  comum::escrever_atomico(pastas.home() / "texto.vorx", "isto não é um zip");

  const struct {
    const char* caso;
    fs::path arquivo;
  } ruins[] = {
      {"damaged zip", pastas.home() / "truncado.vorx"},
      {"not a zip", pastas.home() / "texto.vorx"},
      {"no document", zip("vazio.vorx", {{"figuras/a.png", "png"}})},
      {"document not an object", zip("lista.vorx", {{"experimento.json", "[1, 2]"}})},
      {"document not JSON", zip("quebrado.vorx", {{"experimento.json", "{\"nome\": "}})},
      {"phases not a list", zip("fases.vorx", {{"experimento.json", R"({"nome": "x", "fases": 3})"},
                                               {"figuras/nova.png", "png"}})},
  };
  for (const auto& r : ruins) {
    // Each case must leave the one existing experiment alone and show the same general message,
    // whatever was wrong with the package.
    roteiro->responder_caminho(r.arquivo.string());
    t.importar();
    ASSERT_FALSE(mensagens().empty()) << r.caso;
    EXPECT_EQ(mensagens().back().icone, tk::Icone::erro) << r.caso;
    EXPECT_EQ(mensagens().back().mensagem, telas::t("experimentos.importar_erro")) << r.caso;
    EXPECT_EQ(loja().listar("aula").size(), 1u) << r.caso;
  }
  // The package with the bad phases held this picture as well. Its absence shows that the document
  // is checked before any picture is written out.
  EXPECT_FALSE(fs::exists(PASTA_FIGURAS() / "nova.png"));

  // Deeper than any experiment: told as such.
  roteiro->responder_caminho(
      zip("fundo.vorx", {{"experimento.json", R"({"nome": "x", "fases": [[[[[[[[]]]]]]]]})"}})
          .string());
  t.importar();
  EXPECT_EQ(mensagens().back().icone, tk::Icone::erro);
  EXPECT_EQ(mensagens().back().mensagem,
            telas::t("experimentos.importar_profundo",
                     {{"n", dados::PROFUNDIDADE_MAXIMA_EXPERIMENTO}}));
  EXPECT_EQ(loja().listar("aula").size(), 1u);

  // Names that climb out of the picture folder land in it, by base name.
  roteiro->responder_caminho(
      zip("subida.vorx", {{"experimento.json", doc}, {"figuras/../../fora.png", "png"}}).string());
  // Both the entry and the document's reference are cut down to "fora.png", so they still match
  // each other. The experiment ends up with the full path of the picture in the picture folder.
  t.importar();
  EXPECT_EQ(mensagens().back().mensagem, telas::t("experimentos.importar_ok"));
  EXPECT_TRUE(fs::exists(PASTA_FIGURAS() / "fora.png"));
  EXPECT_FALSE(fs::exists(PASTA_BASE() / "fora.png"));
  EXPECT_FALSE(fs::exists(pastas.raiz() / "fora.png"));
  EXPECT_EQ(cartao("Invasor").experimento["fases"][0]["estimulos"][0],
            (PASTA_FIGURAS() / "fora.png").string());
}

// Each example goes out through the export action and back in through the import, so the test
// covers both directions and the store's writing together, on real experiments with their
// pictures.
TEST_F(AcoesExperimentos, EveryShippedExampleComesBackByteEqual) {
  dados::Gerenciador l = loja();
  importar_exemplos_se_necessario(l, fs::path(VORELIAN_FONTES) / "recursos" / "exemplos");
  int exemplos = 0;
  for (const char* ambiente : {"aula", "pesquisa"}) {
    // A copy taken before the loop: the imports add experiments to the same environment, and going
    // through the live list would pick those up too.
    const std::vector<Json> originais = loja().listar(ambiente);
    TelaExperimentos& t = abrir("professor", ambiente);
    for (const Json& original : originais) {
      const fs::path arquivo = pastas.home() / (original["id"].get<std::string>() + ".vorx");
      roteiro->responder_caminho(arquivo.string());
      t.exportar(original);
      roteiro->responder_caminho(arquivo.string());
      roteiro->responder(tk::Resposta::sim);  // its name is taken: by itself
      t.importar();
      Json copia = loja().listar(ambiente).back();
      EXPECT_NE(copia["id"], original["id"]);
      // The id is the one field allowed to differ, so it is put back before comparing.
      // `ordered_json` keeps the order of the keys, so `dump()` also notices fields that changed
      // place.
      copia["id"] = original["id"];
      EXPECT_EQ(copia.dump(), original.dump());
      ++exemplos;
    }
  }
  // Without this count the test would pass having compared nothing if no example had been loaded.
  EXPECT_EQ(exemplos, 4);
  for (const auto& m : mensagens()) EXPECT_NE(m.icone, tk::Icone::erro) << m.mensagem;
}

// --- Options menu ---

TEST_F(AcoesExperimentos, OptionsMenuPerProfileRunsTheChosenEntryOnceAfterClosing) {
  const struct {
    const char* perfil;
    size_t entradas;
  } perfis[] = {{"professor", 6}, {"pesquisador", 5}, {"tecnico", 4}};
  for (const auto& p : perfis) {
    TelaExperimentos& t = abrir(p.perfil);
    TelaExperimentos::MenuOpcoes menu = t.abrir_opcoes();
    ASSERT_EQ(menu.entradas.size(), p.entradas) << p.perfil;
    EXPECT_EQ(menu.entradas[0]->texto(), telas::t("experimentos.importar"));
    EXPECT_EQ(menu.entradas[3]->texto(), telas::t("experimentos.exportar_todos"));
    if (p.entradas > 4) EXPECT_EQ(menu.entradas[4]->texto(), "Histórico");
    mostrar(menu.janela.tk());
    const kit::Botao& b = t.btn_opcoes();
    // The menu sits above its button, right edges in line, with a gap of 4 pixels between its foot
    // and the button's top.
    EXPECT_EQ(menu.janela.x_raiz() + menu.janela.largura_atual(), b.x_raiz() + b.largura_atual());
    EXPECT_EQ(menu.janela.y_raiz() + menu.janela.altura_atual(), b.y_raiz() - 4);
    // As wide as the button, but never under 280.
    EXPECT_EQ(menu.janela.largura_atual(), std::max(280, b.largura_atual()));
    if (p.entradas == 6) {
      EXPECT_EQ(menu.janela.altura_atual(), 318);
      rodar_por(100ms);
      capturar_tela(menu.janela.tk(), "tela_experimentos_opcoes");
    }
    // A click elsewhere closes it and runs nothing.
    const tk::Vida aberto = menu.janela.vida();
    clicar(t.lbl_titulo().desenho());
    EXPECT_TRUE(rodar_ate([&] { return !aberto.viva(); }, 2s)) << p.perfil;
  }

  // An entry closes the menu at once and runs 50 ms later, once.
  TelaExperimentos& t = abrir("professor", "pesquisa");
  TelaExperimentos::MenuOpcoes menu = t.abrir_opcoes();
  mostrar(menu.janela.tk());
  const tk::Vida aberto = menu.janela.vida();
  // Looked at before any timer runs: a busy machine can take 50 ms to handle the click.
  clicar_sem_rodar(menu.entradas[3]->desenho());  // export all: the environment is empty
  EXPECT_FALSE(aberto.viva());
  EXPECT_TRUE(janela_sem_titulo().empty());
  ASSERT_TRUE(rodar_ate([] { return !janela_sem_titulo().empty(); }, 1s));
  // Keeps the loop running after the notice has come up, so that a second run of the entry would
  // have time to open another window. The count below then shows that there is just one.
  rodar_por(200ms);
  std::vector<std::string> avisos;
  for (const tk::Obj& filho : tk::chamar("winfo", "children", ".").itens())
    if (tk::chamar("winfo", "class", filho).texto() == "Toplevel" &&
        tk::winfo_viewable(tk::Widget(filho.texto())))
      avisos.push_back(filho.texto());
  EXPECT_EQ(avisos.size(), 1u);
  // The notice holds the grab, as its own test shows, so the next menu could not be clicked while
  // it was open.
  tk::chamar("destroy", avisos.at(0));

  TelaExperimentos::MenuOpcoes outro = t.abrir_opcoes();
  mostrar(outro.janela.tk());
  clicar(outro.entradas[4]->desenho());
  rodar_por(100ms);
  EXPECT_EQ(ctx.navegacoes, std::vector<std::string>{"historico"});
}

// --- Picture import ---

// Clicks the `i`-th widget packed in `dialogo` (its drawing, the first child).
void clicar_item(const std::string& dialogo, size_t i) {
  // `at` throws for a position the dialog does not have, so a changed layout ends the test instead
  // of clicking something else.
  const tk::Widget item(tk::chamar("pack", "slaves", dialogo).itens().at(i).texto());
  clicar(tk::Widget(tk::chamar("winfo", "children", item).itens().at(0).texto()));
}

// Chooses the options menu's picture import and, in its source dialog, the
// way at `item` (2: files, 3: folder).
void importar_figuras_pelo_menu(TelaExperimentos& t, size_t item) {
  // The source dialog comes up some time after the menu has closed, hence the wait. A failed
  // ASSERT ends only this helper and not the test that called it.
  TelaExperimentos::MenuOpcoes menu = t.abrir_opcoes();
  mostrar(menu.janela.tk());
  clicar(menu.entradas[1]->desenho());
  const std::string titulo = telas::t("editor.importar_fig_titulo");
  ASSERT_TRUE(rodar_ate([&] { return !janela_titulada(titulo).empty(); }, 2s));
  clicar_item(janela_titulada(titulo), item);
}

TEST_F(AcoesExperimentos, PictureImportFillsTheGalleryTopFolderAndReportsWhatFailed) {
  const fs::path fotos = pastas.home() / "fotos";
  fs::create_directories(fotos);
  fs::create_directories(PASTA_FIGURAS() / "sub");
  // Writes JPEG data whatever the extension says, so "foto.png" and "foto.gif" are not what their
  // names claim. They import all the same.
  const auto gravar = [](const fs::path& caminho, imagem::Tamanho t) {
    imagem::gravar_jpeg(imagem::ImagemRgb::preenchida(t, {200, 40, 40}), caminho, 95);
  };
  // Takes the name "foto.jpg" beforehand. Both imported files would become "foto.jpg" too, so they
  // are numbered on to "foto_1.jpg" and "foto_2.jpg", and this one must keep its 50x50.
  gravar(PASTA_FIGURAS() / "foto.jpg", {50, 50});
  gravar(fotos / "foto.png", {400, 300});
  gravar(fotos / "foto.gif", {1920, 1080});
  roteiro->responder_arquivos({(fotos / "foto.png").string(), (fotos / "foto.gif").string()});
  TelaExperimentos& t = abrir("professor");

  // Every file came in: into the top folder, past the taken name, then the
  // result dialog over a root window that is no longer topmost.
  importar_figuras_pelo_menu(t, 2);
  ASSERT_TRUE(rodar_ate([] { return !janela_sem_titulo().empty(); }, 30s));
  const std::string dlg = janela_sem_titulo();
  const auto winfo = [&](const char* o) { return tk::chamar("winfo", o, dlg).inteiro(); };
  EXPECT_EQ(winfo("width"), 480);
  EXPECT_EQ(winfo("height"), 160);
  EXPECT_EQ(winfo("rootx"), 720);
  EXPECT_EQ(winfo("rooty"), 460);
  EXPECT_FALSE(ctx.no_topo);
  // Pictures are reduced with their proportions kept: 400x300 becomes 220x165, both 4:3, and
  // 1920x1080 becomes 244x137, since 244 x 9 / 16 is 137.25.
  EXPECT_EQ(imagem::abrir_rgb(PASTA_FIGURAS() / "foto_1.jpg").tamanho(), (imagem::Tamanho{220, 165}));
  EXPECT_EQ(imagem::abrir_rgb(PASTA_FIGURAS() / "foto_2.jpg").tamanho(), (imagem::Tamanho{244, 137}));
  EXPECT_EQ(imagem::abrir_rgb(PASTA_FIGURAS() / "foto.jpg").tamanho(), (imagem::Tamanho{50, 50}));
  EXPECT_TRUE(fs::is_empty(PASTA_FIGURAS() / "sub"));
  EXPECT_TRUE(fs::exists(fotos / "foto.png"));
  EXPECT_TRUE(mensagens().empty());
  ASSERT_TRUE(rodar_ate([&] { return tk::grab_current() == dlg; }, 2s));
  clicar_item(dlg, 2);
  EXPECT_TRUE(janela_sem_titulo().empty());
  EXPECT_TRUE(ctx.no_topo);

  // A folder with a damaged picture: what came in and the first failure are
  // told, and no success is announced.
  std::ofstream(fotos / "quebrada.png") << "damaged";
  roteiro->responder_caminho(fotos.string());
  importar_figuras_pelo_menu(t, 3);
  ASSERT_TRUE(rodar_ate([&] { return !mensagens().empty(); }, 30s));
  EXPECT_EQ(mensagens()[0].icone, tk::Icone::aviso);
  // The folder now holds three files: the two good ones from before, imported a second time under
  // new numbers, and the damaged one. A failure does not undo or stop the rest.
  EXPECT_NE(mensagens()[0].mensagem.find("2 figura(s) importada(s); 1 "), std::string::npos);
  EXPECT_NE(mensagens()[0].mensagem.find("quebrada.png: "), std::string::npos);
  EXPECT_TRUE(fs::exists(PASTA_FIGURAS() / "foto_3.jpg"));  // foto.gif, then foto.png
  EXPECT_TRUE(fs::exists(PASTA_FIGURAS() / "foto_4.jpg"));
  // The success dialog would come up on its own, so time is allowed for it before its absence is
  // checked.
  rodar_por(200ms);
  EXPECT_TRUE(janela_sem_titulo().empty());
  EXPECT_TRUE(ctx.no_topo);
}

// --- Gallery window and pre-test ---

TEST_F(AcoesExperimentos, GalleryWindowOpensEmptyAndModalAndCloses) {
  TelaExperimentos& t = abrir("professor");
  TelaExperimentos::JanelaGaleria g = t.abrir_galeria();
  EXPECT_TRUE(g.galeria.get_estimulos().empty());
  ASSERT_TRUE(rodar_ate([&] { return tk::grab_current() == g.janela.caminho(); }, 2s));
  ASSERT_TRUE(rodar_ate([&] { return g.fechar.altura_atual() > 1; }, 3s));
  EXPECT_EQ(tk::chamar("wm", "title", g.janela.tk()).texto(), telas::t("editor.galeria_titulo"));
  // Only the size is compared, the first 8 characters of the geometry; the position is left open.
  EXPECT_EQ(g.janela.geometria().substr(0, 8), "1200x800");
  EXPECT_EQ(g.fechar.altura_atual(), 41);
  EXPECT_TRUE(fs::is_directory(PASTA_FIGURAS()));
  rodar_por(300ms);
  capturar_tela(g.janela.tk(), "tela_experimentos_galeria");
  // Taken before the click, because `g` refers to widgets that are gone once the window has
  // closed.
  const tk::Vida janela = g.janela.vida();
  clicar(g.fechar.desenho());
  EXPECT_FALSE(janela.viva());
  EXPECT_TRUE(ctx.navegacoes.empty());
}

TEST_F(AcoesExperimentos, PreTestGoesStraightToTheSessionOrBackWithAnError) {
  const Json exp = guardar("Treino");
  TelaExperimentos& t = abrir("professor");
  clicar(t.itens()[0].botoes.testar->desenho());
  EXPECT_EQ(ctx.navegacoes, std::vector<std::string>{"execucao"});
  EXPECT_TRUE(ctx.estado.pre_teste);
  EXPECT_EQ(ctx.estado.pre_teste_origem, "experimentos");
  EXPECT_EQ(ctx.estado.experimento, t.itens()[0].experimento);
  EXPECT_TRUE(mensagens().empty());

  ctx.recusar = {"execucao"};
  t.pre_teste(exp);
  // The list is cumulative: the first "execucao" is the click above, the second is the refused
  // attempt, which is noted before it throws, and "experimentos" is the return to the screen the
  // pre-test came from.
  EXPECT_EQ(ctx.navegacoes, (std::vector<std::string>{"execucao", "execucao", "experimentos"}));
  ASSERT_EQ(mensagens().size(), 1u);
  EXPECT_EQ(mensagens()[0].icone, tk::Icone::erro);
  // Only the beginning is compared, so whatever the message says after the fixed text is left
  // open.
  EXPECT_TRUE(mensagens()[0].mensagem.starts_with(telas::t("experimentos.pre_teste_erro")));
}

}  // namespace
}  // namespace vorelian::teste
