// The text library on real widgets over a temporary library folder: the
// saved text and its preview, the file list and its previews, using a file
// (and refusing an unreadable one), the recycle folder, the import, a new
// file and its editor, and the current-text editor's line limit for typing,
// pasting and middle-click pasting.
#include <gtest/gtest.h>

#include <fstream>

#include "dados/textos_biblioteca.h"
#include "fundacao/base.h"
#include "plataforma/kit/janela.h"
#include "plataforma/tk/apoio/tk_teste.h"
#include "plataforma/tk/dialogos.h"
#include "telas/apoio/procurar_tk.h"
#include "telas/galerias/galeria_instrucoes.h"
#include "telas/quadro/i18n.h"
#include "telas/quadro/recursos_editor.h"

namespace vorelian::telas {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Nomes = std::vector<std::string>;

// Builds prefix plus number, one per line, with no newline after the last, so the line count is
// exactly n: linhas(3) gives "l1\nl2\nl3" and linhas(0) an empty string. The numbers let a test
// see which lines survived a cut, not just how many.
std::string linhas(int n, const std::string& prefixo = "l") {
  std::string s;
  for (int i = 1; i <= n; ++i) s += prefixo + std::to_string(i) + (i < n ? "\n" : "");
  return s;
}

// Binary mode keeps "\r\n" as it is on disk. A file that cannot be opened reads as an empty
// string, so comparing with non-empty content also fails when the file is missing.
std::string ler(const fs::path& p) {
  std::ifstream e(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(e), {}};
}

// Points the program's base folder at a temporary installation and swaps the message and file
// dialogs for a scripted set, then puts both back on destruction. A test writes its files first,
// mounts a gallery with montar, queues answers on roteiro and presses the buttons through the
// gallery's accessors.
class Textos : public teste::TesteComTk {
 protected:
  Textos() {
    // Read before the base folder is redirected; the destructor needs the old value to leave later
    // tests unaffected.
    anterior_ = PASTA_BASE();
    definir_pasta_base(pastas.instalacao());
    raiz.geometria(1366, 768, 0, 0);
    auto novo = std::make_unique<tk::DialogosRoteiro>();
    // Ownership goes to the dialog slot on the next line, so the raw pointer is taken first. It
    // lets tests queue answers and inspect requests.
    roteiro = novo.get();
    dialogos_anteriores_ = tk::trocar_dialogos(std::move(novo));
  }
  ~Textos() override {
    tk::trocar_dialogos(std::move(dialogos_anteriores_));
    definir_pasta_base(anterior_);
  }

  static void escrever(const fs::path& p, const std::string& bytes) {
    fs::create_directories(p.parent_path());
    // The stream is a temporary, destroyed at the end of the statement, so the bytes are flushed
    // and closed before a gallery reads the folder.
    std::ofstream(p, std::ios::binary) << bytes;
  }

  // May be called more than once in a test: each call packs another gallery into the same window,
  // which lets two libraries be compared side by side.
  GaleriaInstrucoes& montar(OpcoesGaleriaInstrucoes opcoes = {}) {
    auto& g = kit::criar<GaleriaInstrucoes>(raiz, std::move(opcoes));
    g.pack({.preencher = "both", .expandir = true});
    teste::mostrar(raiz.tk());
    return g;
  }

  // Keeps the order of the rows, so comparing with a list checks the sorting as well as the
  // contents.
  static Nomes nomes(const GaleriaInstrucoes& g) {
    Nomes r;
    for (const auto& l : g.linhas()) r.push_back(l.nome);
    return r;
  }
  // Throws when the row is missing, so the test fails there instead of using a bad reference.
  // Tests look the row up again for each press, because using the buttons can change the list.
  static const GaleriaInstrucoes::Linha& linha(const GaleriaInstrucoes& g, const std::string& nome) {
    for (const auto& l : g.linhas()) {
      if (l.nome == nome) return l;
    }
    throw std::runtime_error("no row " + nome);
  }

  kit::Janela raiz;
  tk::DialogosRoteiro* roteiro = nullptr;

 private:
  fs::path anterior_;
  std::unique_ptr<tk::Dialogos> dialogos_anteriores_;
};

TEST_F(Textos, SavedTextIsCutAndPreviewed) {
  auto& g = montar({.texto_salvo = linhas(30)});
  EXPECT_EQ(g.pasta_raiz(), PASTA_INSTRUCOES());
  EXPECT_TRUE(fs::is_directory(PASTA_INSTRUCOES() / "_lixeira"));
  EXPECT_EQ(g.texto_atual(), linhas(25));
  EXPECT_EQ(g.get_texto(), linhas(25));
  // The remainder is counted after the cut: 30 saved lines become 25, 4 are shown, and 25 - 4 =
  // 21. Counting the original text would give 26.
  EXPECT_EQ(g.previa().texto(), "l1\nl2\nl3\nl4\n… (+21 linhas)");

  auto& vazio = montar({.pasta = PASTA_TEXTOS_ENTRE_FASES()});
  EXPECT_EQ(vazio.previa().texto(), "");
  EXPECT_EQ(vazio.aviso()->texto(), "editor.sem_instrucoes_pasta");
  // Text made only of white space counts as no text but still gets a placeholder in the preview,
  // unlike the gallery above, which was given no saved text and shows an empty preview. Keys
  // appear instead of sentences because this test loads no language catalogue.
  auto& branco = montar({.texto_salvo = "  \n ", .pasta = PASTA_TEXTOS_ENTRE_FASES()});
  EXPECT_EQ(branco.previa().texto(), "editor.sem_instrucao");
  EXPECT_EQ(branco.get_texto(), "");
}

TEST_F(Textos, ListsLibraryFilesWithTheirPreviewsAndUsesThem) {
  const fs::path raiz_textos = PASTA_INSTRUCOES();
  escrever(raiz_textos / "a.txt", "\n\n   primeira linha  \nsegunda");
  escrever(raiz_textos / "B.md", linhas(30));
  escrever(raiz_textos / "c.TXT", "");
  // A lone 0xE9 at the end opens a multi-byte UTF-8 sequence that never completes, so the file is
  // not valid UTF-8.
  escrever(raiz_textos / "latin.txt", "caf\xE9");
  escrever(raiz_textos / "nota.doc", "x");
  // A folder with a text file's extension must turn up in the sidebar and not among the rows.
  fs::create_directories(raiz_textos / "x.txt");
  fs::create_directories(raiz_textos / "beta");
  auto& g = montar({.texto_salvo = "atual"});
  // Upper case sorts before lower case, so "B.md" precedes "a.txt". The extension is matched in
  // either case, and "nota.doc" is left out.
  EXPECT_EQ(nomes(g), (Nomes{"B.md", "a.txt", "c.TXT", "latin.txt"}));
  // The preview skips the two blank lines and trims the spaces around the first line that has
  // text.
  EXPECT_EQ(linha(g, "a.txt").previa->texto(), "primeira linha");
  // An empty file and an undecodable one have a row but no preview widget, so this pointer must be
  // checked before use.
  EXPECT_EQ(linha(g, "c.TXT").previa, nullptr);
  EXPECT_EQ(linha(g, "latin.txt").previa, nullptr);
  EXPECT_EQ(linha(g, "a.txt").primeiro->texto(), "editor.usar_instrucao");
  EXPECT_EQ(g.entradas_sidebar().size(), 4u);  // Geral, beta, x.txt, recycle
  EXPECT_EQ(g.entradas_sidebar()[1]->texto(), "beta");

  linha(g, "B.md").primeiro->invocar();
  EXPECT_EQ(g.texto_atual(), linhas(25));

  // An unreadable file is refused with its reason; the current text stays.
  linha(g, "latin.txt").primeiro->invocar();
  EXPECT_EQ(g.texto_atual(), linhas(25));
  // Exactly one request also shows that cutting "B.md" from 30 lines to 25 raised no message.
  ASSERT_EQ(roteiro->pedidos().size(), 1u);
  const auto& aviso = std::get<tk::PedidoMensagem>(roteiro->pedidos()[0]);
  EXPECT_EQ(aviso.icone, tk::Icone::erro);
  EXPECT_EQ(aviso.titulo, "Vorelian");
}

TEST_F(Textos, RecycleFolderRoundTripPerLibrary) {
  escrever(PASTA_TEXTOS_ENTRE_FASES() / "sub" / "regras.txt", "sub");
  escrever(PASTA_TEXTOS_ENTRE_FASES() / "regras.txt", "raiz");
  auto& g = montar({.texto_salvo = "x", .pasta = PASTA_TEXTOS_ENTRE_FASES()});
  // A second gallery over the other library, alive at the same time; its recycle folder must stay
  // empty while the first one fills.
  auto& instrucoes = montar();

  // The answer is queued before the press, since the confirmation is asked while invocar runs. A
  // refusal leaves the file in place.
  roteiro->responder(tk::Resposta::nao);
  linha(g, "regras.txt").segundo->invocar();
  EXPECT_TRUE(fs::exists(PASTA_TEXTOS_ENTRE_FASES() / "regras.txt"));
  roteiro->responder(tk::Resposta::sim);
  linha(g, "regras.txt").segundo->invocar();
  EXPECT_EQ(ler(PASTA_TEXTOS_ENTRE_FASES() / "_lixeira" / "regras.txt"), "raiz");
  EXPECT_EQ(g.get_texto(), "x");

  g.selecionar_subpasta("sub");
  roteiro->responder(tk::Resposta::sim);
  // This file has the same name as the one already recycled from the root. Neither may overwrite
  // the other, so two rows are expected below.
  linha(g, "regras.txt").segundo->invocar();
  g.botao_lixeira().invocar();
  EXPECT_EQ(g.subpasta_atual(), "_lixeira");
  ASSERT_EQ(g.linhas().size(), 2u);  // the second one took a time stamp
  // Inside the recycle folder the two row buttons change meaning: the first restores and the
  // second deletes for good, after a confirmation.
  EXPECT_EQ(g.linhas()[0].primeiro->texto(), "editor.restaurar_fig");

  instrucoes.botao_lixeira().invocar();
  EXPECT_EQ(instrucoes.aviso()->texto(), "editor.lixeira_instrucao_vazia");

  linha(g, "regras.txt").primeiro->invocar();  // back to the root, whatever its folder
  EXPECT_EQ(ler(PASTA_TEXTOS_ENTRE_FASES() / "regras.txt"), "raiz");
  // Copied as a string because the row goes away with the deletion. After the restore only the
  // renamed file is left, so it is at index 0.
  const std::string carimbado = g.linhas().at(0).nome;
  roteiro->responder(tk::Resposta::sim);
  g.linhas().at(0).segundo->invocar();
  EXPECT_FALSE(fs::exists(PASTA_TEXTOS_ENTRE_FASES() / "_lixeira" / carimbado));
  EXPECT_EQ(g.aviso()->texto(), "editor.lixeira_instrucao_vazia");
}

TEST_F(Textos, ImportCopiesWithoutReplacing) {
  escrever(pastas.home() / "fora" / "novo.txt", "novo");
  escrever(pastas.home() / "fora" / "existe.txt", "de fora");
  escrever(pastas.home() / "outra" / "novo.txt", "segundo");
  escrever(PASTA_INSTRUCOES() / "existe.txt", "meu");
  // Moved 100 seconds into the past so that a copy stamped with the current time could not pass
  // for one that kept the original's time.
  const auto antes = fs::last_write_time(pastas.home() / "fora" / "novo.txt") - 100s;
  fs::last_write_time(pastas.home() / "fora" / "novo.txt", antes);
  auto& g = montar();

  roteiro->responder_arquivos({});  // cancelled
  g.botao_importar().invocar();
  // Two kinds of clash: "existe.txt" is already in the library, and "novo.txt" comes twice within
  // the batch. In both cases the file that got there first stays.
  roteiro->responder_arquivos({(pastas.home() / "fora" / "novo.txt").string(),
                               (pastas.home() / "fora" / "existe.txt").string(),
                               (pastas.home() / "outra" / "novo.txt").string()});
  g.botao_importar().invocar();
  EXPECT_EQ(ler(PASTA_INSTRUCOES() / "novo.txt"), "novo");
  EXPECT_EQ(ler(PASTA_INSTRUCOES() / "existe.txt"), "meu");
  EXPECT_EQ(fs::last_write_time(PASTA_INSTRUCOES() / "novo.txt"), antes);
  EXPECT_EQ(nomes(g), (Nomes{"existe.txt", "novo.txt"}));
  const auto& pedido = std::get<tk::PedidoArquivo>(roteiro->pedidos().back());
  EXPECT_EQ(pedido.titulo, "Selecionar arquivos de instrução");
  ASSERT_EQ(pedido.tipos.size(), 2u);
  EXPECT_EQ(pedido.tipos[1].rotulo, "Todos");
}

// A link in the middle of the batch is reported and the files after it come
// in; a Latin-1 text comes in with a word that it cannot be shown.
TEST_F(Textos, ImportReportsEachFileItCouldNotTakeAndTakesTheRest) {
  // The catalogue has to be in the data folder before carregar, as the assertion at the end
  // compares whole Portuguese sentences.
  fs::copy(fs::path(VORELIAN_FONTES) / "recursos" / "dados" / "idiomas", PASTA_DADOS() / "idiomas");
  carregar("pt");
  const fs::path fora = pastas.home() / "fora";
  escrever(fora / "a.txt", "primeiro");
  escrever(fora / "alvo.txt", "pela ligação");
  fs::create_symlink(fora / "alvo.txt", fora / "ligacao.txt");
  escrever(fora / "latin1.txt", "Aten\xe7\xe3o");
  escrever(fora / "z.txt", "último");
  auto& g = montar();
  roteiro->responder_arquivos({(fora / "a.txt").string(), (fora / "ligacao.txt").string(),
                               (fora / "sumiu.txt").string(), (fora / "latin1.txt").string(),
                               (fora / "z.txt").string()});
  g.botao_importar().invocar();
  // The link is not followed either: its target's text comes in under neither name. The Latin-1
  // file is listed although it cannot be shown.
  EXPECT_EQ(nomes(g), (Nomes{"a.txt", "latin1.txt", "z.txt"}));
  EXPECT_EQ(ler(PASTA_INSTRUCOES() / "z.txt"), "último");
  // One request is the file chooser and the other a single message, which gathers all three
  // reports instead of opening a box for each file.
  ASSERT_EQ(roteiro->pedidos().size(), 2u);
  const auto& aviso = std::get<tk::PedidoMensagem>(roteiro->pedidos()[1]);
  EXPECT_EQ(aviso.mensagem,
            "• 'ligacao.txt' não foi importado: é uma ligação simbólica.\n"
            "• 'sumiu.txt' não foi importado: o arquivo não existe mais.\n"
            "• 'latin1.txt' foi importado, mas não pode ser mostrado como texto: o arquivo não "
            "está em UTF-8.");
}

// A file chooser during which the panel is destroyed, as when its screen is
// left behind the chooser.
class DestroiDuranteEscolha : public tk::DialogosRoteiro {
 public:
  explicit DestroiDuranteEscolha(kit::Widget& painel) : painel_(painel) {}
  std::vector<std::string> abrir_arquivos(const tk::PedidoArquivo& pedido) override {
    // Destroyed before the answer is returned, so the import code resumes with a valid selection
    // but no panel.
    painel_.destroy();
    return DialogosRoteiro::abrir_arquivos(pedido);
  }

 private:
  kit::Widget& painel_;
};

TEST_F(Textos, ImportAndNewFileLeaveAPanelDestroyedDuringTheirDialogsAlone) {
  const fs::path fora = pastas.home() / "fora" / "a.txt";
  escrever(fora, "a");
  auto& importa = montar();
  auto destroi = std::make_unique<DestroiDuranteEscolha>(importa);
  // Answers go in before the move; afterwards destroi is empty.
  destroi->responder_arquivos({fora.string()});
  auto roteiro_antes = tk::trocar_dialogos(std::move(destroi));
  importa.botao_importar().invocar();
  // Puts the fixture's scripted dialogs back. They stayed alive in roteiro_antes, so the roteiro
  // pointer is still good.
  tk::trocar_dialogos(std::move(roteiro_antes));
  EXPECT_FALSE(fs::exists(PASTA_INSTRUCOES() / "a.txt"));

  auto& nova = montar();
  kit::Widget* painel = &nova;
  // Scheduled before the press because the name dialog holds invocar until it closes; the callback
  // runs from inside that wait. It destroys the panel first and only then confirms a name, which
  // must create no file.
  raiz.after(300, [painel] {
    painel->destroy();
    const std::string entrada = teste::achar_classe(".", "Entry");
    ASSERT_FALSE(entrada.empty());
    tk::chamar(entrada, "insert", "end", "regras");
    teste::teclar(tk::Widget(entrada), "Return");
  });
  nova.botao_nova_instrucao().invocar();
  EXPECT_FALSE(fs::exists(PASTA_INSTRUCOES() / "regras.txt"));
}

TEST_F(Textos, NewFileOpensItsEditorAndSavesWhole) {
  auto& g = montar();
  raiz.after(300, [] {
    const std::string entrada = teste::achar_classe(".", "Entry");
    ASSERT_FALSE(entrada.empty());
    // The surrounding spaces are dropped and ".txt" is added, giving "regras.txt".
    tk::chamar(entrada, "insert", "end", "  regras ");
    teste::teclar(tk::Widget(entrada), "Return");
  });
  g.botao_nova_instrucao().invocar();
  const fs::path arquivo = PASTA_INSTRUCOES() / "regras.txt";
  ASSERT_TRUE(fs::exists(arquivo));
  EXPECT_EQ(nomes(g), Nomes{"regras.txt"});
  ASSERT_TRUE(g.editor_aberto());
  auto editor = *g.editor_aberto();
  EXPECT_EQ(editor.caixa->obter("1.0", "end-1c"), "");
  editor.caixa->inserir("end", "um\ndois  \n\n\n");
  teste::mostrar(editor.janela->tk());
  teste::capturar_tela(editor.janela->tk(), "galeria_instrucoes_editor_arquivo");
  // The path is taken while the window exists, since saving destroys it and the check below still
  // needs the name.
  const std::string janela = editor.janela->caminho();
  editor.confirmar->invocar();  // Save
  // Saving writes CRLF line ends and drops the trailing blank lines, but keeps the two spaces
  // after "dois".
  EXPECT_EQ(ler(arquivo), "um\r\ndois  ");
  EXPECT_EQ(tk::chamar("winfo", "exists", janela).inteiro(), 0);

  // The same name again opens the file as it is; Cancel writes nothing.
  raiz.after(300, [] {
    const std::string entrada = teste::achar_classe(".", "Entry");
    // Typed with its extension this time: it must not be doubled, and the existing file opens with
    // its CRLF turned back into plain newlines.
    tk::chamar(entrada, "insert", "end", "regras.txt");
    teste::teclar(tk::Widget(entrada), "Return");
  });
  g.botao_nova_instrucao().invocar();
  editor = *g.editor_aberto();
  EXPECT_EQ(editor.caixa->obter("1.0", "end-1c"), "um\ndois  ");
  editor.caixa->inserir("end", "mais");
  editor.cancelar->invocar();
  EXPECT_EQ(ler(arquivo), "um\r\ndois  ");

  // An existing file that is not text is never opened for editing.
  escrever(PASTA_INSTRUCOES() / "latin.txt", "caf\xE9");
  raiz.after(300, [] {
    const std::string entrada = teste::achar_classe(".", "Entry");
    tk::chamar(entrada, "insert", "end", "latin");
    teste::teclar(tk::Widget(entrada), "Return");
  });
  // The name dialog is a real window and not a scripted request, so the only request added is the
  // error message.
  const size_t pedidos = roteiro->pedidos().size();
  g.botao_nova_instrucao().invocar();
  EXPECT_EQ(ler(PASTA_INSTRUCOES() / "latin.txt"), "caf\xE9");
  EXPECT_EQ(roteiro->pedidos().size(), pedidos + 1);
  EXPECT_EQ(std::get<tk::PedidoMensagem>(roteiro->pedidos().back()).icone, tk::Icone::erro);
}

TEST_F(Textos, CurrentTextEditorKeepsTheLineLimit) {
  auto& g = montar({.texto_salvo = linhas(24)});
  g.botao_editar_texto().invocar();
  ASSERT_TRUE(g.editor_aberto());
  const auto editor = *g.editor_aberto();
  teste::mostrar(editor.janela->tk());
  const std::string texto = editor.caixa->texto().caminho();
  // Asks the Tk widget directly. "end-1c" leaves out the newline Tk keeps at the end of a text
  // widget, which would otherwise add to the count.
  const auto contagem = [&] {
    return dados::contar_linhas(tk::chamar(texto, "get", "1.0", "end-1c").texto());
  };
  tk::chamar(texto, "mark", "set", "insert", "end");
  teste::teclar(tk::Widget(texto), "Return");
  EXPECT_EQ(contagem(), 25u);
  tk::chamar(texto, "mark", "set", "insert", "3.1");
  teste::teclar(tk::Widget(texto), "Return");
  EXPECT_EQ(contagem(), 25u);

  // Pasting ten lines into a line: cut back to 25 within 10 ms.
  tk::chamar("clipboard", "clear");
  // Ten lines hold nine line breaks, so the paste would bring 25 lines to 34. The cut comes after
  // the paste, hence the wait instead of an immediate check.
  tk::chamar("clipboard", "append", linhas(10, "p"));
  tk::chamar(texto, "mark", "set", "insert", "2.1");
  tk::chamar("event", "generate", texto, "<<Paste>>");
  EXPECT_TRUE(teste::rodar_ate([&] { return contagem() == 25u; }, 2s));

  // Middle-click pasting of the selection is held to the limit too.
  tk::chamar(texto, "delete", "5.0", "end");
  ASSERT_LT(contagem(), 6u);
  const tk::Widget fonte = tk::criar("entry", tk::raiz());
  // An entry exports its selection as the X primary selection by default, which is what
  // <<PasteSelection>> inserts. Thirty lines exceed the limit whatever was left in the editor.
  fonte("insert", 0, linhas(30, "s"));
  fonte("selection", "range", 0, "end");
  tk::chamar("event", "generate", texto, "<<PasteSelection>>", "-x", 5, "-y", 5);
  EXPECT_TRUE(teste::rodar_ate([&] { return contagem() == 25u; }, 2s));
  fonte.destroy();

  teste::capturar_tela(tk::Widget(tk::chamar("winfo", "toplevel", texto).texto()),
                       "galeria_instrucoes_editor_texto");
  tk::chamar(texto, "delete", "1.0", "end");
  // Confirming trims blank lines and spaces at both ends but keeps the empty line in the middle.
  // The file editor, by contrast, keeps trailing spaces.
  tk::chamar(texto, "insert", "1.0", "\n\n  Olá\n\nmundo  \n\n");
  editor.confirmar->invocar();
  EXPECT_EQ(g.get_texto(), "Olá\n\nmundo");
  EXPECT_EQ(g.previa().texto(), "Olá\n\nmundo");

  g.botao_editar_texto().invocar();
  g.editor_aberto()->caixa->inserir("end", "descartado");
  g.editor_aberto()->cancelar->invocar();
  EXPECT_EQ(g.get_texto(), "Olá\n\nmundo");
}

TEST_F(Textos, ScreenshotInPortuguese) {
  fs::copy(fs::path(VORELIAN_FONTES) / "recursos" / "dados" / "idiomas", PASTA_DADOS() / "idiomas");
  carregar("pt");
  escrever(PASTA_INSTRUCOES() / "boas_vindas.txt", "Bem-vindo!\nClique nas figuras.");
  escrever(PASTA_INSTRUCOES() / "regras.md", "# Regras\nNão fale durante a sessão.");
  fs::create_directories(PASTA_INSTRUCOES() / "Turma A");
  auto& g = montar({.texto_salvo = linhas(8, "Linha "), .sh = 768});
  teste::capturar_tela(raiz.tk(), "galeria_instrucoes_1366x768");

  // What the picture is for: the catalogue's texts, not their keys, and
  // every part of the panel whole within the window.
  EXPECT_EQ(g.botao_importar().texto(), "Importar");
  EXPECT_EQ(nomes(g), (Nomes{"boas_vindas.txt", "regras.md"}));
  // rfind with position 0 can only match at the start, so this is a prefix test; the preview may
  // go on after the heading.
  EXPECT_EQ(linha(g, "regras.md").previa->texto().rfind("# Regras", 0), 0u);
  const auto dentro = [&](const kit::Widget& w) {
    const auto n = [&](const tk::Widget& j, const char* o) {
      return tk::chamar("winfo", o, j).inteiro();
    };
    // An unmapped widget can have a tiny size that would pass the edge comparisons, so being
    // mapped is required first. Coordinates are relative to the screen, so the window's own origin
    // is part of each limit: at x 0 and 1366 wide, a right edge of 1366 still fits.
    return n(w.tk(), "ismapped") == 1 && n(w.tk(), "rootx") >= n(raiz.tk(), "rootx") &&
           n(w.tk(), "rootx") + n(w.tk(), "width") <=
               n(raiz.tk(), "rootx") + n(raiz.tk(), "width") &&
           n(w.tk(), "rooty") + n(w.tk(), "height") <=
               n(raiz.tk(), "rooty") + n(raiz.tk(), "height");
  };
  // The casts give the list one element type, as the accessors return different widget classes.
  for (const kit::Widget* w : {static_cast<const kit::Widget*>(&g.botao_importar()),
                               static_cast<const kit::Widget*>(&g.botao_nova_instrucao()),
                               static_cast<const kit::Widget*>(&g.botao_lixeira()),
                               static_cast<const kit::Widget*>(&g.botao_editar_texto()),
                               static_cast<const kit::Widget*>(&g.previa())})
    EXPECT_TRUE(dentro(*w)) << w->caminho();
}

}  // namespace
}  // namespace vorelian::telas
