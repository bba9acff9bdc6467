// Dialogs: the scripted stand-in, the X11 patterns, and the real dialogs
// driven through their own buttons.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "plataforma/tk/apoio/tk_teste.h"
#include "plataforma/tk/apoio/tk_x.h"
#include "plataforma/tk/dialogos.h"
#include "plataforma/tk/janela.h"
#include "plataforma/tk/timers.h"

namespace vorelian::tk {
namespace {

using teste::Passo;
using teste::quando_visivel;
using teste::seguir;
using teste::TesteComTk;

class DialogosNaTela : public TesteComTk {};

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

// From now on, each message box that shows up anywhere adds its text to
// `texto` and is closed.
void anotar_caixas(std::string& texto) {
  after(raiz(), 50, [&texto] {
    const Widget caixa = aberto("__tk__messagebox");
    if (!caixa.vazio() && Widget(caixa.caminho() + ".msg").exists()) {
      texto += chamar(caixa.caminho() + ".msg", "cget", "-text").texto();
      caixa.destroy();
    }
    anotar_caixas(texto);
  });
}

// A folder for a chooser to open, among the test's own: its folder tree
// lists the folders of other tests beside them, which come and go meanwhile.
std::filesystem::path pasta_nova(const teste::PastasTeste& pastas, const std::string& nome) {
  auto pasta = pastas.raiz() / nome;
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
  auto pasta = pasta_nova(pastas, "fotos");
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

// The choosers take the colours they are given, their completion lists too,
// also once loaded.
TEST_F(DialogosNaTela, EscolhedoresTomamAsCoresDadas) {
  const auto pasta = pasta_nova(pastas, "cores");
  for (const char* fundo : {"#102030", "#405060"}) {
    cores_dialogos({.fundo = fundo, .campo = "#0a0b0c"});
    std::string visto, lista;
    quando_visivel(".__ttk_dirdialog", [&] {
      visto = chamar("ttk::style", "lookup", ".", "-background").texto();
      lista = chamar(".__ttk_dirdialog.toolbar.dir.top.lb", "cget", "-background").texto();
      chamar(".__ttk_dirdialog.buttonbar.cancel", "invoke");
    });
    dialogos().escolher_pasta({.titulo = "Pasta", .pasta_inicial = pasta});
    EXPECT_EQ(visto, fundo);
    EXPECT_EQ(lista, "#0a0b0c");
  }
  cores_dialogos({});
}

// A folder typed in the chooser's folder box is the one OK gives; a typed
// name that is no folder keeps the chooser open. It bears its title.
TEST_F(DialogosNaTela, EscolhedorDePastaDevolveAPastaDigitadaEOTitulo) {
  const auto pasta = pasta_nova(pastas, "digitada");
  const auto outra = pasta_nova(pastas, "digitada_outra");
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

// A filter of several patterns lists the files any of them names, in either
// case, and only those; the filter of every file lists them all.
TEST_F(DialogosNaTela, UmFiltroDeVariosPadroesListaOsArquivosQueNomeia) {
  const auto pasta = pasta_nova(pastas, "filtro");
  for (const char* nome : {"a.txt", "B.TXT", "c.md", "d.png"}) std::ofstream(pasta / nome) << "x";
  std::vector<std::string> texto, todos;
  quando_visivel(".__ttk_filedialog", [&] {
    const Widget lista(".__ttk_filedialog.filearea.details.tv");
    const auto listados = [&lista] {
      std::vector<std::string> nomes;
      for (const Obj& item : lista("children", "").itens())
        nomes.push_back(lista("item", item, "-text").texto());
      std::sort(nomes.begin(), nomes.end());
      return nomes;
    };
    texto = listados();
    const Widget filtro(".__ttk_filedialog.ftent");
    filtro("current", 1);
    chamar("event", "generate", filtro, "<<ComboboxSelected>>");
    todos = listados();
    chamar(".__ttk_filedialog.cancbutton", "invoke");
  });
  dialogos().abrir_arquivo({.titulo = "Importar",
                            .tipos = {{"Texto", {"*.txt", "*.md"}}, {"Todos", {"*"}}},
                            .pasta_inicial = pasta});
  EXPECT_EQ(texto, (std::vector<std::string>{"B.TXT", "a.txt", "c.md"}));
  EXPECT_EQ(todos, (std::vector<std::string>{"B.TXT", "a.txt", "c.md", "d.png"}));
}

// A file whose name is not UTF-8 is listed, under the name the program
// shows for it, by the first filter and by every file's; chosen with
// another or alone, it comes back as its own path.
TEST_F(DialogosNaTela, UmNomeForaDoUtf8EListadoEEscolhido) {
  const auto pasta = pasta_nova(pastas, "fora_do_utf8");
  const std::string bruto = "f\xE9ria.png", mostrado = "f\xEF\xBF\xBDria.png";
  for (const std::string& nome : {bruto, std::string("a.png"), std::string("b.txt")})
    std::ofstream(pasta / nome) << "x";
  const PedidoArquivo pedido{.titulo = "Importar",
                             .tipos = {{"Imagens", {"*.png"}}, {"Todos", {"*.*"}}},
                             .pasta_inicial = pasta.string()};
  const Widget lista(".__ttk_filedialog.filearea.details.tv");
  const auto listados = [&lista] {
    std::vector<std::string> nomes;
    for (const Obj& item : lista("children", "").itens()) nomes.push_back(item.texto());
    std::sort(nomes.begin(), nomes.end());
    return nomes;
  };
  // Picks those of `nomes` that are listed, as a click on the rows would,
  // then opens them; cancels when none is.
  const auto abrir = [&lista](const std::vector<std::string>& nomes) {
    std::vector<Obj> listados;
    for (const std::string& nome : nomes)
      if (lista("exists", nome).booleano()) listados.emplace_back(nome);
    if (listados.empty()) return chamar(".__ttk_filedialog.cancbutton", "invoke");
    lista("selection", "set", Obj::lista(listados));
    chamar("update");
    return chamar(".__ttk_filedialog.openbutton", "invoke");
  };

  std::vector<std::string> imagens, todos;
  std::string aviso;
  anotar_caixas(aviso);
  quando_visivel(".__ttk_filedialog", [&] {
    imagens = listados();
    const Widget filtro(".__ttk_filedialog.ftent");
    filtro("current", 1);
    chamar("event", "generate", filtro, "<<ComboboxSelected>>");
    todos = listados();
    abrir({mostrado, "a.png"});
  });
  const auto varios = dialogos().abrir_arquivos(pedido);
  EXPECT_EQ(imagens, (std::vector<std::string>{"a.png", mostrado}));
  EXPECT_EQ(todos, (std::vector<std::string>{"a.png", "b.txt", mostrado}));
  std::vector<std::string> esperados{(pasta / bruto).string(), (pasta / "a.png").string()};
  std::sort(esperados.begin(), esperados.end());
  auto escolhidos = varios;
  std::sort(escolhidos.begin(), escolhidos.end());
  EXPECT_EQ(escolhidos, esperados);

  // Alone in its folder: the list has no other file to learn the owner's
  // name from.
  const auto so = pasta_nova(pastas, "so_fora_do_utf8");
  std::ofstream(so / bruto) << "x";
  quando_visivel(".__ttk_filedialog", [&] { abrir({mostrado}); });
  PedidoArquivo pedido_so = pedido;
  pedido_so.pasta_inicial = so.string();
  const std::string um = dialogos().abrir_arquivo(pedido_so);
  EXPECT_EQ(um, (so / bruto).string());
  EXPECT_TRUE(std::filesystem::is_regular_file(um));
  EXPECT_EQ(aviso, "");
}

// A folder beside the chooser's path vanishes while the chooser lists the
// folders around it, as other programs' temporary folders do: the chooser
// opens all the same and gives the folder chosen.
TEST_F(DialogosNaTela, EscolhedorDePastaSegueUsavelQuandoUmaPastaVizinhaSome) {
  const auto pasta = pasta_nova(pastas, "vizinha");
  std::filesystem::create_directories(pasta / "fica");
  std::filesystem::create_directories(pasta / "some" / "dentro");
  // Loaded once before the vanishing is arranged.
  quando_visivel(".__ttk_dirdialog", [] { chamar(".__ttk_dirdialog.buttonbar.cancel", "invoke"); });
  dialogos().escolher_pasta({.titulo = "Pasta", .pasta_inicial = pasta});
  // Just before the chooser looks inside it, the folder goes.
  const Obj sumir = Obj::lista(
      {"apply", "{alvo comando operacao} {if {[lindex $comando 1] eq $alvo} {file delete -force $alvo}}",
       (pasta / "some").string()});
  chamar("trace", "add", "execution", "::ttk::fsdialog::subdirs", "enter", sumir);
  // The chooser's complaint would be a message box in front of it: noted
  // and closed, so that the chooser goes on.
  std::string aviso;
  anotar_caixas(aviso);
  quando_visivel(".__ttk_dirdialog", [] { chamar(".__ttk_dirdialog.buttonbar.ok", "invoke"); });
  std::string escolhida;
  EXPECT_NO_THROW(escolhida = dialogos().escolher_pasta({.titulo = "Pasta", .pasta_inicial = pasta / "fica"}));
  chamar("trace", "remove", "execution", "::ttk::fsdialog::subdirs", "enter", sumir);
  EXPECT_EQ(aviso, "");
  EXPECT_EQ(escolhida, (pasta / "fica").string());
  EXPECT_FALSE(std::filesystem::exists(pasta / "some")) << "the folder never vanished";
}

// A default folder that does not exist yet: the chooser opens on its nearest
// existing ancestor, centred over the window that asked.
TEST_F(DialogosNaTela, EscolhedorDePastaAbreNaPastaExistenteMaisProximaSobreADona) {
  auto pasta = pasta_nova(pastas, "pasta_nova");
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
  const auto pasta = pasta_nova(pastas, "sobre_dialogo");
  std::filesystem::create_directories(pasta / "sub");
  const Widget dlg = dialogo_modal();
  Widget escolhedor, caixa, ok;
  const auto visivel = [](const Widget& w) { return w.exists() && winfo_viewable(w); };
  // The last step waits for the dialog to close, so that a key lost on the
  // way fails the test instead of leaving the dialog open for ever.
  seguir(std::make_shared<std::vector<Passo>>(std::vector<Passo>{
             {[&] {
                escolhedor = aberto("__ttk_dirdialog");
                caixa = Widget(escolhedor.caminho() + ".toolbar.dir");
                ok = Widget(escolhedor.caminho() + ".buttonbar.ok");
                return !escolhedor.vazio() && visivel(caixa);
              },
              [&] { x.clicar(onde(caixa)); }},
             {[&] { return chamar("focus").texto() == caixa.caminho() && tem_o_foco_x(escolhedor); },
              [&] {
                x.tecla("End");
                x.digitar("/sub");
              }},
             {[&] { return caixa("get").texto() == (pasta / "sub").string(); },
              [&] { x.clicar(onde(ok)); }},
             {[&] { return !escolhedor.exists(); }, [] {}},
         }),
         [] { chamar("destroy", aberto("__ttk_dirdialog")); });
  EXPECT_EQ(dialogos().escolher_pasta({.titulo = "Pasta", .pasta_inicial = pasta, .pai = {}}),
            (pasta / "sub").string());
  EXPECT_EQ(grab_current(), dlg.caminho());
  EXPECT_TRUE(digitar_em(campo, "a", "a")) << "the dialog did not get the keys back";

  Widget caixa_mensagem;
  seguir(std::make_shared<std::vector<Passo>>(std::vector<Passo>{
             {[&] {
                caixa_mensagem = aberto("__tk__messagebox");
                // Its default button shows the focus.
                return !caixa_mensagem.vazio() && visivel(caixa_mensagem) &&
                       grab_current() == caixa_mensagem.caminho() &&
                       chamar("focus").texto() == caixa_mensagem.caminho() + ".yes" &&
                       tem_o_foco_x(caixa_mensagem);
              },
              [&] { x.tecla("Return"); }},
             {[&] { return !caixa_mensagem.exists(); }, [] {}},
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

// The question a save chooser asks itself (a file that exists) over a
// grabbing borderless dialog shows on top and takes the real click that
// answers it, where a window manager kept it under the borderless windows.
TEST_P(DialogosNoX, AChoosersOwnQuestionShowsOnTopAndTakesTheClick) {
  const auto pasta = pasta_nova(pastas, "sobrescrever");
  std::ofstream(pasta / "a.txt") << "x";
  dialogo_modal();
  Widget escolhedor, pergunta;
  const auto visivel = [](const Widget& w) { return w.exists() && winfo_viewable(w); };
  seguir(std::make_shared<std::vector<Passo>>(std::vector<Passo>{
             {[&] {
                escolhedor = aberto("__ttk_filedialog");
                return !escolhedor.vazio() && visivel(Widget(escolhedor.caminho() + ".openbutton"));
              },
              [&] { x.clicar(onde(Widget(escolhedor.caminho() + ".openbutton"))); }},
             {[&] {
                pergunta = aberto("__tk__messagebox", escolhedor);
                return !pergunta.vazio() && visivel(Widget(pergunta.caminho() + ".yes")) &&
                       grab_current() == pergunta.caminho();
              },
              [&] { x.clicar(onde(Widget(pergunta.caminho() + ".yes"))); }},
             {[&] { return !escolhedor.exists(); }, [] {}},
         }),
         [] { chamar("destroy", aberto("__ttk_filedialog")); });
  EXPECT_EQ(dialogos().salvar_arquivo(
                {.titulo = "Salvar", .pasta_inicial = pasta, .nome_inicial = "a.txt", .pai = {}}),
            (pasta / "a.txt").string());
}

// What a user does in a chooser opened over a grabbing dialog ends where the
// user meant it, never in the toolkit's error box: a double click that
// opens a file, select-all in the path box, a typed path whose completion
// list is open when OK is clicked (the first click counts, for the folder
// shown), Escape with the list open (it closes only the list) and Escape
// alone (it cancels). The keys reach the chooser's box at once, without a
// click, and the dialog gets the grab back.
TEST_P(DialogosNoX, NoChooserActionEndsInTheErrorBox) {
  const auto pasta = pasta_nova(pastas, "acoes");
  std::filesystem::create_directories(pasta / "res");
  std::filesystem::create_directories(pasta / "res2");
  std::ofstream(pasta / "a.txt") << "x";
  chamar("set", "::erros_de_fundo", "");
  chamar("proc", "::anotar_erro_de_fundo", "msg opcoes", "append ::erros_de_fundo $msg\n");
  chamar("interp", "bgerror", "", "::anotar_erro_de_fundo");
  const Widget dlg = dialogo_modal();

  enum class Escolhedor { pasta, arquivo };
  struct Contexto {
    Widget escolhedor, caixa, ok;
  };
  using Acoes = std::function<std::vector<Passo>(Contexto&)>;
  const auto visivel = [](const Widget& w) { return w.exists() && winfo_viewable(w); };
  const auto lista_aberta = [visivel](const Widget& caixa) {
    return visivel(Widget(caixa.caminho() + ".top"));
  };
  const auto digitar = [this](const char* texto) {
    return [this, texto] {
      x.tecla("End");
      x.digitar(texto);
    };
  };
  const auto clicar_em = [this](const Widget& w) { return [this, &w] { x.clicar(onde(w)); }; };
  const auto tecla = [this](const char* nome) { return [this, nome] { x.tecla(nome); }; };
  const struct {
    const char* nome;
    Escolhedor tipo;
    Acoes acoes;
    std::string resposta;
  } casos[] = {
      {"double click on a file", Escolhedor::arquivo,
       [&](Contexto& c) {
         const auto lista = [&c] { return Widget(c.escolhedor.caminho() + ".filearea.details.tv"); };
         return std::vector<Passo>{
             {[=] { return visivel(lista()) && !lista()("bbox", "a.txt").texto().empty(); },
              [this, lista] {
                const auto caixa = lista()("bbox", "a.txt").itens();
                const teste::Retangulo r = onde(lista());
                x.clicar_duas_vezes(r.x + static_cast<int>(caixa[0].inteiro()) + 20,
                                    r.y + static_cast<int>(caixa[1].inteiro() + caixa[3].inteiro() / 2));
              }}};
       },
       (pasta / "a.txt").string()},
      {"select-all in the path box, then Escape", Escolhedor::pasta,
       [&](Contexto& c) {
         return std::vector<Passo>{
             {[&c] { return !c.caixa("selection", "present").booleano(); },
              tecla("Control+slash")},
             {[&c] { return c.caixa("selection", "present").booleano(); }, tecla("Escape")}};
       },
       ""},
      {"OK clicked with the completion list open", Escolhedor::pasta,
       [&](Contexto& c) {
         return std::vector<Passo>{{[] { return true; }, digitar("/res")},
                                   {[&c, lista_aberta] { return lista_aberta(c.caixa); },
                                    clicar_em(c.ok)}};
       },
       (pasta / "res").string()},
      {"Escape with the completion list open, then OK", Escolhedor::pasta,
       [&](Contexto& c) {
         return std::vector<Passo>{
             {[] { return true; }, digitar("/res")},
             {[&c, lista_aberta] { return lista_aberta(c.caixa); }, tecla("Escape")},
             {[&c, lista_aberta, visivel] {
                return !lista_aberta(c.caixa) && visivel(c.escolhedor);
              },
              clicar_em(c.ok)}};
       },
       (pasta / "res").string()},
      {"Escape in the file chooser", Escolhedor::arquivo,
       [&](Contexto&) { return std::vector<Passo>{{[] { return true; }, tecla("Escape")}}; }, ""},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nome);
    const bool pasta_ = caso.tipo == Escolhedor::pasta;
    const char* nome = pasta_ ? "__ttk_dirdialog" : "__ttk_filedialog";
    Contexto c;
    auto passos = std::make_shared<std::vector<Passo>>();
    // No click first: the keys go to the chooser's box at once.
    passos->push_back({[&, nome, pasta_] {
                         c.escolhedor = aberto(nome);
                         if (c.escolhedor.vazio()) return false;
                         c.caixa = Widget(c.escolhedor.caminho() +
                                          (pasta_ ? ".toolbar.dir" : ".fnent"));
                         c.ok = Widget(c.escolhedor.caminho() +
                                       (pasta_ ? ".buttonbar.ok" : ".openbutton"));
                         return visivel(c.caixa) && chamar("focus").texto() == c.caixa.caminho() &&
                                tem_o_foco_x(c.escolhedor);
                       },
                       [] {}});
    for (Passo& p : caso.acoes(c)) passos->push_back(std::move(p));
    passos->push_back({[&] { return !c.escolhedor.exists(); }, [] {}});
    seguir(passos, [nome] { chamar("destroy", aberto(nome)); });
    const std::string resposta =
        pasta_ ? dialogos().escolher_pasta({.titulo = "Pasta", .pasta_inicial = pasta, .pai = {}})
               : dialogos().abrir_arquivo({.titulo = "Abrir", .pasta_inicial = pasta, .pai = {}});
    EXPECT_EQ(resposta, caso.resposta);
    EXPECT_EQ(grab_current(), dlg.caminho());
    assentar();
    EXPECT_EQ(chamar("set", "::erros_de_fundo").texto(), "");
    chamar("set", "::erros_de_fundo", "");
  }
}

// A folder's name typed in a file chooser's name box and sent with Return
// opens that folder, in the chooser of one file as in that of several; a
// file's name typed there then is the answer.
TEST_P(DialogosNoX, ReturnOnAFoldersNameOpensIt) {
  const auto pasta = pasta_nova(pastas, "nome_de_pasta");
  std::filesystem::create_directories(pasta / "imgs");
  std::ofstream(pasta / "imgs" / "a.png") << "x";
  dialogo_modal();
  const auto visivel = [](const Widget& w) { return w.exists() && winfo_viewable(w); };
  for (const bool varios : {false, true}) {
    SCOPED_TRACE(varios ? "several files" : "one file");
    Widget escolhedor, nome, caminho;
    seguir(std::make_shared<std::vector<Passo>>(std::vector<Passo>{
               {[&] {
                  escolhedor = aberto("__ttk_filedialog");
                  nome = Widget(escolhedor.caminho() + ".fnent");
                  caminho = Widget(escolhedor.caminho() + ".toolbar.dir");
                  return !escolhedor.vazio() && visivel(nome) &&
                         chamar("focus").texto() == nome.caminho() && tem_o_foco_x(escolhedor);
                },
                [&] {
                  x.digitar("imgs");
                  x.tecla("Return");
                }},
               {[&] {
                  return caminho("get").texto() == (pasta / "imgs").string() &&
                         nome("get").texto().empty();
                },
                [&] {
                  x.digitar("a.png");
                  x.tecla("Return");
                }},
               {[&] { return !escolhedor.exists(); }, [] {}},
           }),
           [] { chamar("destroy", aberto("__ttk_filedialog")); });
    const PedidoArquivo pedido{.titulo = "Abrir", .pasta_inicial = pasta.string(), .pai = {}};
    const std::vector<std::string> resposta =
        varios ? dialogos().abrir_arquivos(pedido)
               : std::vector<std::string>{dialogos().abrir_arquivo(pedido)};
    EXPECT_EQ(resposta, std::vector<std::string>{(pasta / "imgs" / "a.png").string()});
  }
}

// A chooser's new-folder window over a borderless chooser is borderless too
// and centred over it (no window manager places it); once it closes, the
// chooser holds the grab and the keys again.
TEST_P(DialogosNoX, TheNewFolderWindowIsBorderlessOverItsChooserAndGivesItBack) {
  const auto pasta = pasta_nova(pastas, "nova_pasta");
  dialogo_modal();
  Widget escolhedor, janela;
  const auto visivel = [](const Widget& w) { return w.exists() && winfo_viewable(w); };
  const auto centro = [this](const Widget& w) {
    const teste::Retangulo r = onde(w);
    return std::pair{r.x + r.largura / 2, r.y + r.altura / 2};
  };
  std::pair<int, int> centro_janela, centro_escolhedor;
  bool sem_moldura = false;
  seguir(std::make_shared<std::vector<Passo>>(std::vector<Passo>{
             {[&] {
                escolhedor = aberto("__ttk_dirdialog");
                return !escolhedor.vazio() &&
                       visivel(Widget(escolhedor.caminho() + ".toolbar.newfolder"));
              },
              [&] { x.clicar(onde(Widget(escolhedor.caminho() + ".toolbar.newfolder"))); }},
             {[&] {
                janela = Widget(escolhedor.caminho() + ".new");
                return visivel(Widget(janela.caminho() + ".e")) &&
                       grab_current() == janela.caminho();
              },
              [&] {
                sem_moldura = chamar("wm", "overrideredirect", janela).booleano();
                centro_janela = centro(janela);
                centro_escolhedor = centro(escolhedor);
                x.tecla("Escape");  // its own Cancel
              }},
             {[&] { return !janela.exists() && grab_current() == escolhedor.caminho(); },
              [&] { x.tecla("Escape"); }},
             {[&] { return !escolhedor.exists(); }, [] {}},
         }),
         [] { chamar("destroy", aberto("__ttk_dirdialog")); });
  EXPECT_EQ(dialogos().escolher_pasta({.titulo = "Pasta", .pasta_inicial = pasta, .pai = {}}), "");
  EXPECT_TRUE(sem_moldura);
  EXPECT_NEAR(centro_janela.first, centro_escolhedor.first, 2);
  EXPECT_NEAR(centro_janela.second, centro_escolhedor.second, 2);
}

VORELIAN_NO_X_NU_E_OPENBOX(DialogosNoX);

}  // namespace
}  // namespace vorelian::tk
