// Dialogs: the scripted stand-in, the X11 patterns, and the real dialogs
// driven through their own buttons.
#include <gtest/gtest.h>

#include <fstream>

#include "plataforma/tk/apoio/tk_teste.h"
#include "plataforma/tk/apoio/tk_x.h"
#include "plataforma/tk/dialogos.h"
#include "plataforma/tk/janela.h"
#include "plataforma/tk/timers.h"

namespace vorelian::tk {
namespace {

using teste::TesteComTk;

class DialogosNaTela : public TesteComTk {};

// Runs `fn` once the window `caminho` is on screen (the dialogs run their own
// loop until answered, so the answer must come from a timer).
void quando_visivel(const std::string& caminho, std::function<void()> fn) {
  after(raiz(), 50, [caminho, fn] {
    Widget w(caminho);
    if (w.exists() && chamar("winfo", "viewable", w).booleano()) {
      fn();
    } else {
      quando_visivel(caminho, fn);
    }
  });
}

// A folder for a chooser to open. Not under /tmp, and never removed: the
// folder tree stats the siblings of every folder on the way and fails on one
// that vanishes meanwhile, and these tests run beside each other.
std::filesystem::path pasta_estavel(const std::string& nome) {
  auto pasta = teste::pasta_artefatos() / nome;
  std::filesystem::create_directories(pasta);
  return pasta;
}

TEST(PadroesX11, MaiusculasETodosOsArquivos) {
  struct Caso {
    std::vector<std::string> entrada, saida;
  };
  const Caso casos[] = {
      {{"*.png", "*.jpg"}, {"*.png", "*.PNG", "*.jpg", "*.JPG"}},
      {{"*.*"}, {"*"}},
      {{"*", "*.*"}, {"*"}},
      {{"*.PNG", "*.png"}, {"*.PNG", "*.png"}},
      {{"*.vorelian.zip"}, {"*.vorelian.zip", "*.VORELIAN.ZIP"}},
  };
  for (const Caso& c : casos) EXPECT_EQ(padroes_x11(c.entrada), c.saida);
}

TEST(DialogosRoteiro, RespondeEmOrdemEGuardaOsPedidos) {
  DialogosRoteiro d;
  d.responder_arquivos({"/a.png", "/b.png"});
  d.responder_caminho("/pasta");
  d.responder(Resposta::sim);
  EXPECT_EQ(d.abrir_arquivos({.titulo = "Importar"}),
            (std::vector<std::string>{"/a.png", "/b.png"}));
  EXPECT_EQ(d.escolher_pasta({.titulo = "Pasta"}), "/pasta");
  EXPECT_EQ(d.mensagem({.titulo = "?", .botoes = Botoes::sim_nao}), Resposta::sim);
  // Nothing scripted: cancelled.
  EXPECT_TRUE(d.abrir_arquivos({}).empty());
  EXPECT_EQ(d.salvar_arquivo({}), "");
  EXPECT_EQ(d.mensagem({.botoes = Botoes::sim_nao}), Resposta::nao);
  EXPECT_EQ(d.mensagem({.botoes = Botoes::ok}), Resposta::ok);
  ASSERT_EQ(d.pedidos().size(), 7u);
  EXPECT_EQ(std::get<PedidoArquivo>(d.pedidos()[0]).titulo, "Importar");
}

TEST_F(DialogosNaTela, CaixaDeMensagemRespondidaPeloBotao) {
  quando_visivel(".__tk__messagebox", [] { chamar(".__tk__messagebox.no", "invoke"); });
  Resposta r = dialogos().mensagem({.titulo = "Vorelian",
                                    .mensagem = "Deseja fechar o Vorelian? [exit]",
                                    .icone = Icone::pergunta,
                                    .botoes = Botoes::sim_nao});
  EXPECT_EQ(r, Resposta::nao);
}

TEST_F(DialogosNaTela, CaixaDeMensagemComOBotaoPadraoPedido) {
  std::string padrao_sim, padrao_nao;
  quando_visivel(".__tk__messagebox", [&] {
    padrao_sim = chamar(".__tk__messagebox.yes", "cget", "-default").texto();
    padrao_nao = chamar(".__tk__messagebox.no", "cget", "-default").texto();
    chamar(".__tk__messagebox.yes", "invoke");
  });
  Resposta r = dialogos().mensagem({.titulo = "Vorelian",
                                    .mensagem = "Importar mesmo assim?",
                                    .icone = Icone::pergunta,
                                    .botoes = Botoes::sim_nao,
                                    .pai = {},
                                    .padrao = Resposta::nao});
  EXPECT_EQ(r, Resposta::sim);
  EXPECT_EQ(padrao_nao, "active");
  EXPECT_EQ(padrao_sim, "normal");
}

TEST_F(DialogosNaTela, EscolhedoresDeArquivoEPasta) {
  auto pasta = pasta_estavel("dialogos_fotos");
  std::ofstream(pasta / "A.PNG") << "x";

  quando_visivel(".__ttk_filedialog", [] {
    teste::capturar_tela(Widget(".__ttk_filedialog"), "tk_dialogo_arquivo");
    chamar(".__ttk_filedialog.fnent", "set", "A.PNG");
    chamar(".__ttk_filedialog.openbutton", "invoke");
  });
  auto escolhidos = dialogos().abrir_arquivos(
      {.titulo = "Importar", .tipos = {{"Imagens", {"*.png"}}}, .pasta_inicial = pasta});
  ASSERT_EQ(escolhidos.size(), 1u);
  EXPECT_EQ(escolhidos[0], (pasta / "A.PNG").string());

  quando_visivel(".__ttk_dirdialog", [] { chamar(".__ttk_dirdialog.buttonbar.ok", "invoke"); });
  EXPECT_EQ(dialogos().escolher_pasta({.titulo = "Pasta", .pasta_inicial = pasta}), pasta.string());

  quando_visivel(".__ttk_filedialog", [] { chamar(".__ttk_filedialog.cancbutton", "invoke"); });
  EXPECT_EQ(dialogos().salvar_arquivo({.titulo = "Salvar", .pasta_inicial = pasta}), "");
}

// A folder typed in the chooser's folder box is the one OK gives; a typed
// name that is no folder keeps the chooser open. It bears its title.
TEST_F(DialogosNaTela, EscolhedorDePastaDevolveAPastaDigitadaEOTitulo) {
  const auto pasta = pasta_estavel("dialogos_digitada");
  const auto outra = pasta_estavel("dialogos_digitada_outra");
  std::string titulo;
  bool aberto_apos_nome_ruim = false;
  quando_visivel(".__ttk_dirdialog", [&] {
    titulo = chamar("wm", "title", ".__ttk_dirdialog").texto();
    const Widget caixa(".__ttk_dirdialog.toolbar.dir");
    caixa("set", (outra / "nao_existe").string());
    chamar(".__ttk_dirdialog.buttonbar.ok", "invoke");
    aberto_apos_nome_ruim = caixa.exists();
    // The box's complaint is a window of its own: closed before going on.
    after(raiz(), 200, [caixa, outra] {
      for (const Obj& filho : chamar("winfo", "children", ".__ttk_dirdialog").itens())
        if (chamar("winfo", "toplevel", filho).texto() == filho.texto()) Widget(filho.texto()).destroy();
      caixa("set", outra.string());
      chamar(".__ttk_dirdialog.buttonbar.ok", "invoke");
    });
  });
  EXPECT_EQ(dialogos().escolher_pasta({.titulo = "Pasta dos resultados", .pasta_inicial = pasta}),
            outra.string());
  EXPECT_TRUE(aberto_apos_nome_ruim);
  EXPECT_EQ(titulo, "Pasta dos resultados");
}

// Tk's own dialogs speak the program's language, a language chosen later
// included.
TEST_F(DialogosNaTela, DialogosDoTkFalamOIdiomaDoPrograma) {
  struct Caso {
    const char* idioma;
    const char* sim;
    const char* cancelar;  // the chooser's, as the program's catalogue gives it
  };
  for (const Caso& c : {Caso{"pt", "Sim", "Cancelar"}, Caso{"es", "Sí", "Cancelar"},
                        Caso{"en", "Yes", "Cancel"}}) {
    SCOPED_TRACE(c.idioma);
    idioma_dialogos(c.idioma, {{"Cancel", c.cancelar}});
    std::string sim;
    quando_visivel(".__tk__messagebox", [&] {
      sim = chamar(".__tk__messagebox.yes", "cget", "-text").texto();
      chamar(".__tk__messagebox.yes", "invoke");
    });
    dialogos().mensagem({.titulo = "Vorelian", .mensagem = "?", .botoes = Botoes::sim_nao});
    EXPECT_EQ(sim, c.sim);
    std::string cancelar;
    quando_visivel(".__ttk_dirdialog", [&] {
      cancelar = chamar(".__ttk_dirdialog.buttonbar.cancel", "cget", "-text").texto();
      chamar(".__ttk_dirdialog.buttonbar.cancel", "invoke");
    });
    dialogos().escolher_pasta({.titulo = "Pasta", .pasta_inicial = pasta_estavel("dialogos_idioma")});
    EXPECT_EQ(cancelar, c.cancelar);
  }
  idioma_dialogos("en", {});
}

// A default folder that does not exist yet: the chooser opens on its nearest
// existing ancestor, centred over the window that asked.
TEST_F(DialogosNaTela, EscolhedorDePastaAbreNaPastaExistenteMaisProximaSobreADona) {
  auto pasta = pasta_estavel("dialogos_pasta_nova");
  std::filesystem::remove_all(pasta / "Resultados");
  Widget dona = criar("toplevel", raiz());
  chamar("wm", "geometry", dona, "400x300+700+300");
  teste::mostrar(dona);

  const std::string caminho = dona.caminho() + ".__ttk_dirdialog";
  int centro_x = 0, centro_y = 0;
  quando_visivel(caminho, [&] {
    // It is moved over its owner at the first idle moment after it maps; a busy
    // machine can show it before that, so its place is read a little later.
    after(raiz(), 300, [&] {
      const Widget d(caminho);
      centro_x = static_cast<int>(chamar("winfo", "rootx", d).inteiro() +
                                  chamar("winfo", "width", d).inteiro() / 2);
      centro_y = static_cast<int>(chamar("winfo", "rooty", d).inteiro() +
                                  chamar("winfo", "height", d).inteiro() / 2);
      chamar(caminho + ".buttonbar.ok", "invoke");
    });
  });
  EXPECT_EQ(dialogos().escolher_pasta(
                {.titulo = "Pasta", .pasta_inicial = pasta / "Resultados" / "novos", .pai = dona}),
            pasta.string());
  EXPECT_NEAR(centro_x, 900, 2);
  EXPECT_NEAR(centro_y, 450, 2);
}

// A step of a user's work inside a dialog that runs its own loop: `fazer`
// once `pronto` holds.
struct Passo {
  std::function<bool()> pronto;
  std::function<void()> fazer;
};

// Runs `passos` in order from the event loop, each once its condition holds
// (checked every 50 ms); when one does not hold in 5 s the test fails and
// `desistir` runs instead of the rest.
void seguir(std::shared_ptr<std::vector<Passo>> passos, std::function<void()> desistir,
            size_t i = 0,
            std::chrono::steady_clock::time_point fim = std::chrono::steady_clock::now() +
                                                         std::chrono::seconds(5)) {
  if (i == passos->size()) return;
  after(raiz(), 50, [=] {
    if ((*passos)[i].pronto()) {
      (*passos)[i].fazer();
      seguir(passos, desistir, i + 1);
    } else if (std::chrono::steady_clock::now() > fim) {
      ADD_FAILURE() << "step " << i << " never became possible";
      desistir();
    } else {
      seguir(passos, desistir, i, fim);
    }
  });
}

// The open dialog whose path ends in `nome` ("__ttk_dirdialog"), whatever
// window it belongs to; empty when none is open.
Widget aberto(const std::string& nome, const Widget& dentro = raiz()) {
  for (const Obj& filho : chamar("winfo", "children", dentro).itens()) {
    const Widget w(filho.texto());
    if (w.caminho().ends_with("." + nome)) return w;
    if (const Widget achado = aberto(nome, w); !achado.vazio()) return achado;
  }
  return {};
}

class DialogosNoX : public teste::TesteTkNoX {
 protected:
  // A borderless dialog over the borderless full-screen root window, holding
  // the grab, with the keyboard focus in its entry `campo`.
  Widget dialogo_modal() {
    tela_cheia_sem_moldura(raiz());
    const Widget dlg = criar("toplevel", raiz());
    chamar("wm", "overrideredirect", dlg, true);
    chamar("wm", "geometry", dlg, "600x400+340+200");
    campo = criar("entry", dlg);
    chamar("pack", campo, "-pady", 20);
    teste::mostrar(dlg);
    grab_set(dlg);
    focus_force(campo);
    assentar();
    return dlg;
  }

  Widget campo;
};

// Opened from a dialog without naming it (as the settings' results folder
// is): the chooser takes real clicks and keys, and the dialog gets the grab
// and the keys back once it closes; a message box likewise.
TEST_P(DialogosNoX, AChooserOverAGrabbingDialogTakesClicksAndKeysThenGivesThemBack) {
  const auto pasta = pasta_estavel("dialogos_sobre_dialogo");
  std::filesystem::create_directories(pasta / "sub");
  const Widget dlg = dialogo_modal();
  Widget caixa, ok;
  const auto visivel = [](const Widget& w) { return w.exists() && winfo_viewable(w); };
  seguir(std::make_shared<std::vector<Passo>>(std::vector<Passo>{
             {[&] {
                const Widget escolhedor = aberto("__ttk_dirdialog");
                caixa = Widget(escolhedor.caminho() + ".toolbar.dir");
                ok = Widget(escolhedor.caminho() + ".buttonbar.ok");
                return !escolhedor.vazio() && visivel(caixa);
              },
              [&] { x.clicar(onde(caixa)); }},
             {[&] { return chamar("focus").texto() == caixa.caminho(); },
              [&] {
                x.tecla("End");
                x.digitar("/sub");
              }},
             {[&] { return caixa("get").texto() == (pasta / "sub").string(); },
              [&] { x.clicar(onde(ok)); }},
         }),
         [] { chamar("destroy", aberto("__ttk_dirdialog")); });
  EXPECT_EQ(dialogos().escolher_pasta({.titulo = "Pasta", .pasta_inicial = pasta, .pai = {}}),
            (pasta / "sub").string());
  EXPECT_EQ(grab_current(), dlg.caminho());
  EXPECT_TRUE(digitar_em(campo, "a", "a")) << "the dialog did not get the keys back";

  seguir(std::make_shared<std::vector<Passo>>(std::vector<Passo>{
             {[&] {
                const Widget caixa_mensagem = aberto("__tk__messagebox");
                return !caixa_mensagem.vazio() && visivel(caixa_mensagem) &&
                       grab_current() == caixa_mensagem.caminho();
              },
              [&] { x.tecla("Return"); }},
         }),
         [] { chamar("destroy", aberto("__tk__messagebox")); });
  EXPECT_EQ(dialogos().mensagem({.titulo = "Vorelian",
                                 .mensagem = "?",
                                 .botoes = Botoes::sim_nao,
                                 .pai = {},
                                 .padrao = Resposta::sim}),
            Resposta::sim);
  EXPECT_EQ(grab_current(), dlg.caminho());
  EXPECT_TRUE(digitar_em(campo, "b", "ab"));
}

VORELIAN_NO_X_NU_E_OPENBOX(DialogosNoX);

}  // namespace
}  // namespace vorelian::tk
