// The picture gallery on real widgets, over a picture folder of generated
// JPEGs in a temporary installation: the first drawing and its thumbnails,
// columns from the width, selection up to the limit and the strip, a
// picture rewritten on disk, an undecodable file, a folder that vanished, a
// new subfolder, a picture sent to the recycle folder and back, and a folder
// of a thousand pictures scrolled to its end.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "comum/utf8.h"
#include "dados/gerenciador.h"
#include "fundacao/base.h"
#include "plataforma/imagem/imagem.h"
#include "plataforma/kit/janela.h"
#include "plataforma/tk/apoio/tk_teste.h"
#include "plataforma/tk/dialogos.h"
#include "telas/apoio/procurar_tk.h"
#include "telas/galerias/galeria_estimulos.h"
#include "telas/galerias/mover_figura.h"
#include "telas/quadro/i18n.h"
#include "telas/quadro/recursos_editor.h"

namespace vorelian::telas {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The grey a thumbnail shows until its picture is loaded, and keeps when the file can't be
// decoded. Test colours must differ from it by 6 or more in some channel, or carregadas() would
// wait in vain.
constexpr imagem::Rgb PLACEHOLDER{38, 38, 38};

// Gives picture i a colour that its thumbnail can be recognised by: 0 is (40, 200, 90), 5 is (140,
// 125, 155). The channels stay within 40 to 220, 35 to 200 and 90 to 168, so no cast wraps, and
// blue alone keeps them clear of PLACEHOLDER. The colours repeat after 420 pictures, the common
// period of 10, 12 and 7.
imagem::Rgb cor_de(int i) {
  return {static_cast<uint8_t>(40 + 20 * (i % 10)), static_cast<uint8_t>(200 - 15 * (i % 12)),
          static_cast<uint8_t>(90 + 13 * (i % 7))};
}

// Writes one flat colour, so the centre pixel still tells the picture after JPEG loss and scaling.
// Removing a file that isn't there is no error, so this serves for new pictures as well as
// rewritten ones.
void gravar(const fs::path& caminho, imagem::Rgb cor, imagem::Tamanho t = {240, 160}) {
  fs::remove(caminho);
  imagem::gravar_jpeg(imagem::ImagemRgb::preenchida(t, cor), caminho, 95);
}

// The centre pixel of the picture a button or label shows.
std::optional<imagem::Rgb> centro(const kit::WidgetConteudo& w) {
  // No image yet is an ordinary state while the grid loads; callers that poll treat it as "not
  // there yet".
  if (!w.imagem()) return std::nullopt;
  // The colour comes back as a Tcl list of red, green and blue, split below. For a thumbnail 110
  // px wide the column read is 55.
  const tk::Obj rgb(teste::cor_na_imagem(w.imagem()->nome(), w.imagem()->largura_px() / 2,
                                         w.imagem()->altura_px() / 2));
  const auto v = rgb.itens();
  return imagem::Rgb{static_cast<uint8_t>(v[0].inteiro()), static_cast<uint8_t>(v[1].inteiro()),
                     static_cast<uint8_t>(v[2].inteiro())};
}

// Allows a difference of up to 5 per channel for JPEG loss and scaling. The bytes are promoted to
// int before subtracting, so 38 - 40 gives -2 and not a wrapped value.
bool perto(imagem::Rgb a, imagem::Rgb b) {
  return std::abs(a.r - b.r) < 6 && std::abs(a.g - b.g) < 6 && std::abs(a.b - b.b) < 6;
}

// Turns a row of buttons into their labels, so that order and content are compared in one
// expectation.
std::vector<std::string> textos(const std::vector<kit::Botao*>& botoes) {
  std::vector<std::string> r;
  for (auto* b : botoes) r.push_back(b->texto());
  return r;
}

using teste::achar_classe;

// Gives each test a temporary installation with foto_00.jpg to foto_10.jpg in the root picture
// folder and a 1366 x 768 window. The base folder, the thumbnail cache and the dialogs are shared
// by the whole process: the first and last are put back at the end, the cache is emptied at the
// start.
class Galeria : public teste::TesteComTk {
 protected:
  Galeria() {
    anterior_ = PASTA_BASE();
    // Must come before figuras() is first used, since the picture folder is looked up under the
    // base folder set at that moment.
    definir_pasta_base(pastas.instalacao());
    // The cache outlives a test, so thumbnails left by an earlier one are dropped before this
    // test's files are written.
    CACHE_THUMBS().esvaziar();
    raiz.geometria(1366, 768, 0, 0);
    fs::create_directories(figuras());
    for (int i = 0; i < 11; ++i) gravar(figuras() / nome(i), cor_de(i));
  }
  ~Galeria() override {
    // Filled only when roteiro() was called. The swap hands back the scripted dialogs, which are
    // destroyed here, so references from roteiro() end with the test.
    if (dialogos_anteriores_) tk::trocar_dialogos(std::move(dialogos_anteriores_));
    definir_pasta_base(anterior_);
  }

  static fs::path figuras() { return PASTA_FIGURAS(); }
  // Pads to two digits, so name order equals number order up to 99: 3 gives foto_03.jpg, 10 gives
  // foto_10.jpg. Tests that check grid positions stay below that; foto_999.jpg comes last in text
  // order too.
  static std::string nome(int i) { return "foto_" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".jpg"; }
  // The full path as a string is the key by which the gallery finds buttons and reports its
  // selection, so comparisons use exactly this form.
  static std::string caminho(int i) { return (figuras() / nome(i)).string(); }

  // Builds the gallery in the window and runs the event loop until its grid is complete, so tests
  // may look up buttons at once. It needs foto_00.jpg in the root folder. The wait is an EXPECT
  // because an ASSERT can't be used in a function that returns a value.
  GaleriaEstimulos& montar(OpcoesGaleriaEstimulos opcoes = {}) {
    auto& g = kit::criar<GaleriaEstimulos>(raiz, std::move(opcoes));
    g.pack({.preencher = "both", .expandir = true});
    teste::mostrar(raiz.tk());
    EXPECT_TRUE(teste::rodar_ate([&] { return g.botao_de(caminho(0)) && g.grade_completa(); }));
    return g;
  }

  // Runs the loop until every grid button of the given pictures shows a
  // picture other than the placeholder.
  bool carregadas(GaleriaEstimulos& g, std::initializer_list<int> quais) {
    // Looks up the button again on every round, because grid cells are reused for other pictures.
    // A picture without a button counts as not loaded, so asking for one outside the rows in view
    // ends in false after 20 s.
    return teste::rodar_ate([&] {
      return std::all_of(quais.begin(), quais.end(), [&](int i) {
        kit::Botao* b = g.botao_de(caminho(i));
        auto c = b ? centro(*b) : std::nullopt;
        return c && !perto(*c, PLACEHOLDER);
      });
    }, 20s);
  }

  // Replaces the message and file dialogs with scripted ones and keeps the former for the
  // destructor. Call it once per test, before the action that asks: a second call would store the
  // first script as the one to restore. Answers are queued through the returned reference before
  // the click that needs them.
  tk::DialogosRoteiro& roteiro() {
    auto novo = std::make_unique<tk::DialogosRoteiro>();
    auto* r = novo.get();
    dialogos_anteriores_ = tk::trocar_dialogos(std::move(novo));
    return *r;
  }

  kit::Janela raiz;

 private:
  fs::path anterior_;
  // Null until roteiro() runs; the destructor uses that to tell whether there is anything to put
  // back.
  std::unique_ptr<tk::Dialogos> dialogos_anteriores_;
};

TEST_F(Galeria, FirstDrawingShowsTheFolderAndItsThumbnailsArrive) {
  fs::create_directories(figuras() / "beta");
  fs::create_directories(figuras() / "Alpha");
  auto& g = montar({.sh = 768});
  // The test made no such folder: the gallery creates its recycle folder itself.
  EXPECT_TRUE(fs::is_directory(figuras() / "_lixeira"));
  // No language is loaded here, so translated texts appear as their keys. The recycle folder
  // stands last under its own label and isn't repeated among the subfolders.
  EXPECT_EQ(textos(g.entradas_sidebar()),
            (std::vector<std::string>{"Geral", "Alpha", "beta", "editor.lixeira_fig"}));
  EXPECT_EQ(g.entradas_sidebar()[0]->cor(), "#1565C0");
  EXPECT_EQ(g.botao_lixeira().cor(), "gray30");
  ASSERT_TRUE(carregadas(g, {0, 5, 10}));
  EXPECT_TRUE(perto(*centro(*g.botao_de(caminho(5))), cor_de(5)));
  // The source is 240 px wide; at this screen height its thumbnail fills the 110 px side.
  EXPECT_EQ(g.botao_de(caminho(0))->imagem()->largura_px(), 110);
  ASSERT_EQ(g.fotos_faixa().size(), 0u);
  teste::capturar_tela(raiz.tk(), "galeria_estimulos_1366x768");
}

TEST_F(Galeria, ColumnsFollowTheCanvasWidth) {
  auto& g = montar({.sh = 1080});
  std::vector<int> vistas;
  for (int largura : {600, 1100, 1900}) {
    // Asks Tk for the width actually laid out, which is what the column count depends on, rather
    // than deriving it from the window size.
    const auto canvas = [&] {
      return static_cast<int>(tk::chamar("winfo", "width", g.area_grid().canvas()).inteiro());
    };
    // The width is taken before the resize so that the wait below can tell when Tk has applied it.
    // The three widths differ from each other and from the initial 1366, so a change is sure to
    // come.
    const int antes = canvas();
    raiz.geometria(largura, 900);
    ASSERT_TRUE(teste::rodar_ate([&] { return canvas() != antes; }));
    teste::rodar_por(400ms);  // past the 120 ms debounce
    EXPECT_TRUE(teste::rodar_ate([&] {
      return g.colunas() == colunas_grid(canvas(), g.medidas().tam_thumb, 1.0) &&
             g.grade_completa();
    })) << largura;
    vistas.push_back(g.colunas());
    // The first picture of the second row stands in column 0.
    const tk::Obj info =
        tk::chamar("grid", "info", g.botao_de(caminho(g.colunas()))->pai()->caminho());
    // The picture with index colunas() opens the second row: with 5 columns, 5 % 5 = 0 and 5 / 5 =
    // 1. Only eleven pictures exist, so this holds for up to 10 columns. The button's parent is
    // asked because the cell, not the button, is placed in the grid; the closing space keeps row 1
    // from matching row 10.
    EXPECT_NE(info.texto().find("-column 0 -row 1 "), std::string::npos) << info.texto();
  }
  EXPECT_LT(vistas[0], vistas[1]);
  EXPECT_LT(vistas[1], vistas[2]);
}

TEST_F(Galeria, SelectionUpToTheLimitWithTheStrip) {
  auto& g = montar();
  // Ten clicks against a limit of nine: pictures 0 to 8 are taken and the click on 9 is ignored.
  for (int i = 0; i < 10; ++i) g.botao_de(caminho(i))->invocar();
  std::vector<std::string> nove;
  for (int i = 0; i < 9; ++i) nove.push_back(caminho(i));
  EXPECT_EQ(g.get_estimulos(), nove);  // the tenth click changed nothing
  EXPECT_EQ(g.botao_de(caminho(9))->texto(), "");
  EXPECT_EQ(g.fotos_faixa().size(), 9u);

  g.botao_de(caminho(1))->invocar();  // B out: the pictures behind move up
  // The selection is now 0, 2, 3 and so on to 8, so picture 2 goes from number 3 to number 2.
  EXPECT_EQ(g.botao_de(caminho(2))->texto(), "2");
  EXPECT_EQ(g.botao_de(caminho(2))->cor(), "#1565C0");
  EXPECT_EQ(g.botao_de(caminho(1))->texto(), "");
  EXPECT_EQ(g.botao_de(caminho(1))->cor(), "gray25");
  // Removing B left eight, so there is room again and picture 9 goes in at the end as the ninth.
  g.botao_de(caminho(9))->invocar();
  EXPECT_EQ(g.get_estimulos().back(), caminho(9));

  g.remover_faixa()[0]->invocar();  // the strip's remove button of E1
  // Removing from the strip has to renumber the grid as well: with 0 gone the selection is 2 to 9,
  // eight pictures, and picture 2 becomes number 1.
  EXPECT_EQ(g.get_estimulos().front(), caminho(2));
  EXPECT_EQ(g.botao_de(caminho(0))->texto(), "");
  EXPECT_EQ(g.botao_de(caminho(2))->texto(), "1");
  EXPECT_EQ(g.fotos_faixa().size(), 8u);
  // The strip's first slot must now show picture 2, not the thumbnail it held for picture 0.
  ASSERT_TRUE(teste::rodar_ate([&] {
    auto c = centro(*g.fotos_faixa()[0]);
    return c && perto(*c, cor_de(2));
  }, 60s));  // thumbnail workers yield the processor to everything else
  EXPECT_EQ(g.fotos_faixa()[0]->imagem()->largura_px(), g.medidas().tam_faixa);

  // The host replaces the choice; missing files are dropped, the limit is not applied.
  std::vector<std::string> lista{caminho(3), (figuras() / "sumiu.jpg").string()};
  // The list has 13 entries: picture 3, the missing file, then 0 to 10. Dropping the missing one
  // leaves 12, since picture 3 stays in twice.
  for (int i = 0; i < 11; ++i) lista.push_back(caminho(i));
  g.set_estimulos(lista);
  EXPECT_EQ(g.get_estimulos().size(), 12u);
  // Picture 3 stands at places 1 and 5 of the list; its button shows the first of them.
  EXPECT_EQ(g.botao_de(caminho(3))->texto(), "1");
  EXPECT_EQ(g.botao_de(caminho(0))->texto(), "2");
  g.botao_de(caminho(5))->invocar();  // beyond the limit only removals count
  EXPECT_EQ(g.get_estimulos().size(), 11u);
  // Eleven are selected after the removal, still above nine, so clicking picture 5 again does not
  // put it back.
  g.botao_de(caminho(5))->invocar();
  EXPECT_EQ(g.get_estimulos().size(), 11u);
}

TEST_F(Galeria, SavedSelectionSurvivesFolderChanges) {
  fs::create_directories(figuras() / "sub");
  gravar(figuras() / "sub" / "s.jpg", {250, 0, 0});
  // A saved path whose file is missing stays in the selection and keeps its slot in the strip,
  // unlike one passed to set_estimulos().
  auto& g = montar({.estimulos_salvos = {caminho(4), "/nao/existe.png"}});
  EXPECT_EQ(g.botao_de(caminho(4))->texto(), "1");
  g.selecionar_subpasta("sub");
  const std::string s = (figuras() / "sub" / "s.jpg").string();
  ASSERT_NE(g.botao_de(s), nullptr);
  g.botao_de(s)->invocar();
  // The selection spans folders: a picture picked in "sub" is appended after those from the root,
  // although their buttons are no longer shown.
  EXPECT_EQ(g.get_estimulos(), (std::vector<std::string>{caminho(4), "/nao/existe.png", s}));
  EXPECT_EQ(g.fotos_faixa().size(), 3u);
  g.selecionar_subpasta("");
  EXPECT_EQ(g.botao_de(caminho(4))->texto(), "1");
  // botao_de() knows only the pictures of the folder shown, so a selected picture from elsewhere
  // gives null.
  EXPECT_EQ(g.botao_de(s), nullptr);
}

TEST_F(Galeria, RewrittenPictureGetsANewThumbnailAndABrokenOneKeepsThePlaceholder) {
  std::ofstream(figuras() / "ruim.png") << "not a picture";
  auto& g = montar();
  const std::string ruim = (figuras() / "ruim.png").string();
  ASSERT_TRUE(carregadas(g, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));  // the grid went on
  // Waits until the cache holds an entry for the undecodable file too, under its path, thumbnail
  // size and modification time. Only then does the grey checked next mean that decoding failed and
  // not that the thumbnail is still on its way.
  ASSERT_TRUE(teste::rodar_ate(
      [&] { return CACHE_THUMBS().contem({ruim, {110, 110}, *imagem::mtime_segundos(ruim)}); },
      20s));
  EXPECT_TRUE(perto(*centro(*g.botao_de(ruim)), PLACEHOLDER));

  gravar(figuras() / nome(3), {255, 255, 255});
  // The modification time is part of the cache key. Moving it 5 s ahead makes the key differ even
  // when the rewrite falls within the same tick of the file system's clock; otherwise the old
  // thumbnail could be served.
  fs::last_write_time(figuras() / nome(3), fs::last_write_time(figuras() / nome(3)) + 5s);
  g.botao_atualizar().invocar();
  ASSERT_TRUE(teste::rodar_ate([&] {
    auto c = centro(*g.botao_de(caminho(3)));
    return c && perto(*c, {255, 255, 255});
  }, 20s));
  ASSERT_TRUE(carregadas(g, {4}));  // the others load again after the refresh too
  EXPECT_TRUE(perto(*centro(*g.botao_de(caminho(4))), cor_de(4)));
}

TEST_F(Galeria, AFolderThatVanishesSaysSoAndTheSidebarStaysUsable) {
  fs::create_directories(figuras() / "sub");
  gravar(figuras() / "sub" / "s.jpg", {0, 0, 250});
  auto& g = montar();
  g.selecionar_subpasta("sub");
  EXPECT_EQ(g.aviso(), nullptr);
  // The folder goes while it is being shown; the gallery learns of it on the refresh that follows.
  fs::remove_all(figuras() / "sub");
  g.botao_atualizar().invocar();
  ASSERT_NE(g.aviso(), nullptr);
  EXPECT_EQ(g.aviso()->texto(), "editor.pasta_indisponivel");
  EXPECT_EQ(textos(g.entradas_sidebar()),
            (std::vector<std::string>{"Geral", "editor.lixeira_fig"}));
  // The folder shown is no longer in the list, so no entry may carry the blue of the selected one.
  for (auto* b : g.entradas_sidebar()) EXPECT_EQ(b->cor() == "#1565C0", false);
  g.entradas_sidebar()[0]->invocar();
  EXPECT_EQ(g.subpasta_atual(), "");
  EXPECT_EQ(g.aviso(), nullptr);
  EXPECT_NE(g.botao_de(caminho(0)), nullptr);

  // An existing folder without pictures gets a different notice from one that can't be read.
  fs::create_directories(figuras() / "vazia");
  g.selecionar_subpasta("vazia");
  ASSERT_NE(g.aviso(), nullptr);
  EXPECT_EQ(g.aviso()->texto(), "editor.sem_figuras");
}

// A folder name wider than the sidebar is cut between whole characters,
// with "…", never through a letter; one that fits is shown whole.
TEST_F(Galeria, ALongFolderNameIsCutBetweenWholeCharacters) {
  // Contains letters that take two bytes in UTF-8, so a cut counted in bytes could fall inside
  // one.
  const std::string longo = "Subpasta Ação de Reforço Contínuo";
  fs::create_directories(figuras() / longo);
  fs::create_directories(figuras() / "Aé");
  auto& g = montar();
  tk::update();
  // Collects the text items on the button's canvas, that is, what is really drawn. texto() still
  // returns the full name after a cut, so it can't show where the cut fell.
  const auto desenhado = [](const kit::Botao& b) {
    std::string texto;
    const tk::Widget& c = b.desenho();
    for (const tk::Obj& id : tk::chamar(c, "find", "all").itens())
      if (tk::chamar(c, "type", id).texto() == "text") texto += tk::chamar(c, "itemcget", id, "-text").texto();
    return texto;
  };
  const std::vector<kit::Botao*>& entradas = g.entradas_sidebar();
  const auto achar = [&](const std::string& nome) {
    // Searches by the full name, which the button keeps even when its drawing is shortened.
    const auto it = std::find_if(entradas.begin(), entradas.end(),
                                 [&](kit::Botao* b) { return b->texto() == nome; });
    return it == entradas.end() ? nullptr : *it;
  };
  ASSERT_NE(achar(longo), nullptr);
  const std::string cortado = desenhado(*achar(longo));
  ASSERT_TRUE(cortado.ends_with("…")) << cortado;
  // Sizes here are in bytes: "…" takes three, which are removed to leave the part of the name that
  // was kept.
  const std::string inicio = cortado.substr(0, cortado.size() - std::string("…").size());
  EXPECT_GE(inicio.size(), 3u) << cortado;
  // Finding it at position 0 means that what was kept is an unchanged beginning of the name.
  EXPECT_EQ(longo.rfind(inicio, 0), 0u) << cortado;
  // Repairing would alter a letter cut in half, so an unchanged result shows that none was.
  EXPECT_EQ(comum::utf8_reparado(inicio), inicio) << cortado;  // whole characters only
  // The long name must not widen its button beyond that of the short "Geral".
  EXPECT_LE(achar(longo)->largura_atual(), g.entradas_sidebar()[0]->largura_atual());
  ASSERT_NE(achar("Aé"), nullptr);
  EXPECT_EQ(desenhado(*achar("Aé")), "Aé");
}

TEST_F(Galeria, NewSubfolderDialog) {
  auto& g = montar();
  // Opening the dialog holds the caller in its own event loop until it is answered, so the typing
  // is scheduled before the button is pressed. 300 ms later the callback finds the entry field,
  // types into it and presses Return. The text is captured by value because the callback runs
  // later.
  auto responder = [&](const std::string& texto) {
    raiz.after(300, [texto] {
      const std::string entrada = achar_classe(".", "Entry");
      ASSERT_FALSE(entrada.empty());
      tk::chamar(entrada, "insert", "end", texto);
      teste::teclar(tk::Widget(entrada), "Return");
    });
    g.botao_nova_subpasta().invocar();
  };
  // The surrounding spaces are stripped: the folder is created, listed and opened as "Animais".
  responder("  Animais  ");
  EXPECT_EQ(g.subpasta_atual(), "Animais");
  EXPECT_TRUE(fs::is_directory(figuras() / "Animais"));
  EXPECT_EQ(g.entradas_sidebar()[1]->texto(), "Animais");
  EXPECT_EQ(g.entradas_sidebar()[1]->cor(), "#1565C0");

  // Separators, a parent path, a blank name, a colon and ".." are all refused, which leaves the
  // folder shown as it was.
  for (const char* ruim : {"a/b", "../fora", "   ", "C:x", ".."}) {
    responder(ruim);
    EXPECT_EQ(g.subpasta_atual(), "Animais") << ruim;
  }
  EXPECT_FALSE(fs::exists(figuras() / "a"));
  EXPECT_FALSE(fs::exists(figuras().parent_path() / "fora"));

  // The recycle folder's own name is accepted and opens that folder, with its button turned red
  // instead of grey.
  responder("_lixeira");
  EXPECT_EQ(g.subpasta_atual(), "_lixeira");
  EXPECT_EQ(g.botao_lixeira().cor(), "#B71C1C");
}

TEST_F(Galeria, RecycleAndRestore) {
  fs::create_directories(figuras() / "sub");
  gravar(figuras() / "sub" / nome(0), {0, 250, 0});  // same name as a root picture
  auto& r = roteiro();
  auto& g = montar({.estimulos_salvos = {caminho(1), caminho(2), caminho(3)}});

  // Answers are queued before the click, because the question is asked and answered within
  // invocar(). A "no" must leave the file in place.
  r.responder(tk::Resposta::nao);
  g.botao_excluir_de(caminho(2))->invocar();
  EXPECT_TRUE(fs::exists(caminho(2)));

  r.responder(tk::Resposta::sim);
  g.botao_excluir_de(caminho(2))->invocar();
  const fs::path lixeira = figuras() / "_lixeira";
  EXPECT_TRUE(fs::exists(lixeira / nome(2)));
  EXPECT_FALSE(fs::exists(caminho(2)));
  // A recycled picture leaves the selection and the ones behind close up: picture 3 goes from
  // number 3 to number 2.
  EXPECT_EQ(g.get_estimulos(), (std::vector<std::string>{caminho(1), caminho(3)}));
  EXPECT_EQ(g.botao_de(caminho(3))->texto(), "2");
  EXPECT_EQ(g.subpasta_atual(), "");

  // The sub folder's picture of the same name goes in under a stamped name.
  g.selecionar_subpasta("sub");
  r.responder(tk::Resposta::sim);
  g.botao_excluir_de((figuras() / "sub" / nome(0)).string())->invocar();
  EXPECT_EQ(g.subpasta_atual(), "sub");
  g.entradas_sidebar().back()->invocar();
  EXPECT_EQ(g.subpasta_atual(), "_lixeira");
  ASSERT_EQ(g.botoes_lixeira().size(), 2u);

  // Restoring goes to the root; a taken name gets the time.
  const std::string na_lixeira = (lixeira / nome(2)).string();
  // The map is keyed by the path inside the recycle folder; at() throws if the picture isn't
  // listed, which fails the test.
  g.botoes_lixeira().at(na_lixeira).restaurar->invocar();
  EXPECT_TRUE(fs::exists(caminho(2)));
  EXPECT_EQ(g.botoes_lixeira().size(), 1u);
  // Copied, not referenced: restoring removes the entry from the map, and the path is still needed
  // afterwards.
  const std::string outro = g.botoes_lixeira().begin()->first;
  g.botoes_lixeira().begin()->second.restaurar->invocar();
  EXPECT_FALSE(fs::exists(outro));
  // The root already has foto_00.jpg, so the restored one carries an addition to its name. The
  // underscore in the prefix keeps the original out of the count.
  EXPECT_EQ(std::count_if(fs::directory_iterator(figuras()), {}, [](const fs::directory_entry& e) {
              return e.path().filename().string().starts_with("foto_00_");
            }), 1);
  ASSERT_NE(g.aviso(), nullptr);
  EXPECT_EQ(g.aviso()->texto(), "editor.lixeira_vazia");
  teste::capturar_tela(raiz.tk(), "galeria_estimulos_lixeira");

  // Deleting for good asks first.
  g.selecionar_subpasta("");
  r.responder(tk::Resposta::sim);
  g.botao_excluir_de(caminho(5))->invocar();
  g.selecionar_subpasta("_lixeira");
  const std::string apagar = (lixeira / nome(5)).string();
  r.responder(tk::Resposta::nao);
  g.botoes_lixeira().at(apagar).excluir->invocar();
  EXPECT_TRUE(fs::exists(apagar));
  r.responder(tk::Resposta::sim);
  g.botoes_lixeira().at(apagar).excluir->invocar();
  EXPECT_FALSE(fs::exists(apagar));
  // The last request is the final question; its wording must name the file and say that there is
  // no way back.
  const auto& pedido = std::get<tk::PedidoMensagem>(r.pedidos().back());
  EXPECT_EQ(pedido.titulo, "Excluir definitivamente");
  EXPECT_EQ(pedido.mensagem,
            "Apagar permanentemente '" + nome(5) + "'?\n\nEsta ação não pode ser desfeita.");
}

// The recycle question counts the experiments that use the picture; a move
// or a deletion for good that fails is told, and the picture stays where it was.
TEST_F(Galeria, RecycleCountsItsUsersAndAFailedMoveOrDeletionIsTold) {
  // The wording of the questions is compared here, so the Portuguese texts are copied into the
  // temporary installation and loaded before the gallery is built.
  fs::copy(fs::path(VORELIAN_FONTES) / "recursos" / "dados" / "idiomas", PASTA_DADOS() / "idiomas");
  carregar("pt");
  dados::Gerenciador loja({PASTA_DADOS(), PASTA_FIGURAS()});
  for (const char* ambiente : {"aula", "pesquisa"}) {
    auto exp = loja.criar(ambiente, "Usa");
    // Each of the two experiments uses picture 1 in two phases. The question must say 2, the
    // number of experiments, and not 4, the number of uses; picture 3 is in neither and gets the
    // short question.
    exp["fases"] = {{{"estimulos", {caminho(1), caminho(2)}}}, {{"estimulos", {caminho(1)}}}};
    loja.salvar(ambiente, exp);
  }
  auto& r = roteiro();
  auto& g = montar({.estimulos_salvos = {caminho(1)}});
  r.responder(tk::Resposta::nao);
  g.botao_excluir_de(caminho(1))->invocar();
  r.responder(tk::Resposta::nao);
  g.botao_excluir_de(caminho(3))->invocar();
  ASSERT_EQ(r.pedidos().size(), 2u);
  EXPECT_EQ(std::get<tk::PedidoMensagem>(r.pedidos()[0]).mensagem,
            "'" + nome(1) + "' é usada por 2 experimento(s), que ficarão sem ela. Mover '" +
                nome(1) + "' para a lixeira?");
  EXPECT_EQ(std::get<tk::PedidoMensagem>(r.pedidos()[1]).mensagem,
            "Mover '" + nome(3) + "' para a lixeira?");

  // A file where the recycle folder should be: the move cannot happen.
  fs::remove_all(figuras() / "_lixeira");
  std::ofstream(figuras() / "_lixeira") << "x";
  ASSERT_TRUE(fs::is_regular_file(figuras() / "_lixeira"));
  // Two answers for one click: "yes" to the question and "ok" to the error box. They become
  // requests 2 and 3, after the two questions above.
  r.responder(tk::Resposta::sim);
  r.responder(tk::Resposta::ok);
  g.botao_excluir_de(caminho(1))->invocar();
  ASSERT_EQ(r.pedidos().size(), 4u);
  const auto& erro = std::get<tk::PedidoMensagem>(r.pedidos()[3]);
  EXPECT_EQ(erro.icone, tk::Icone::erro);
  // Only the beginning is compared, since what follows the colon is the reason for the failure and
  // can vary between systems.
  EXPECT_EQ(erro.mensagem.rfind("'" + nome(1) + "' não pôde ser movido: ", 0), 0u) << erro.mensagem;
  EXPECT_TRUE(fs::exists(caminho(1)));
  // A failed move must leave the selection alone as well as the file.
  EXPECT_EQ(g.get_estimulos(), std::vector<std::string>{caminho(1)});

  // A deletion for good that fails is told too, and what it left stays.
  fs::remove(figuras() / "_lixeira");
  r.responder(tk::Resposta::sim);
  g.botao_excluir_de(caminho(3))->invocar();
  g.selecionar_subpasta("_lixeira");
  const fs::path na_lixeira = figuras() / "_lixeira" / nome(3);
  ASSERT_TRUE(g.botoes_lixeira().contains(na_lixeira.string()));
  // Swaps the recycled file for a folder of the same name that isn't empty, which a plain file
  // removal can't delete. The gallery isn't refreshed, so the delete button for that path is still
  // there to press.
  fs::remove(na_lixeira);
  fs::create_directories(na_lixeira / "dentro");
  r.responder(tk::Resposta::sim);
  r.responder(tk::Resposta::ok);
  g.botoes_lixeira().at(na_lixeira.string()).excluir->invocar();
  // Four requests so far, one for moving picture 3, then the deletion's question and its error:
  // seven, with the error at index 6.
  ASSERT_EQ(r.pedidos().size(), 7u);
  const auto& falha = std::get<tk::PedidoMensagem>(r.pedidos()[6]);
  EXPECT_EQ(falha.icone, tk::Icone::erro);
  EXPECT_EQ(falha.mensagem.rfind("'" + nome(3) + "' não pôde ser apagado: ", 0), 0u)
      << falha.mensagem;
  EXPECT_TRUE(fs::exists(na_lixeira / "dentro"));
}

// The import dialog over the gallery: its toplevel once shown, and its
// buttons in packing order (heading, note, files, folder, cancel).
std::string dialogo_visivel() {
  // Goes through the root's children and skips windows that aren't mapped, so a dialog still being
  // built hidden doesn't count. An empty string means that none is shown, which the waits below
  // rely on.
  for (const tk::Obj& filho : tk::chamar("winfo", "children", ".").itens()) {
    const std::string p = filho.texto();
    if (tk::chamar("winfo", "class", p).texto() == "Toplevel" &&
        tk::chamar("winfo", "viewable", p).booleano()) {
      return p;
    }
  }
  return "";
}

// Clicks the i-th packed item of a dialog: for the import dialog 2 is files, 3 is folder and 4 is
// cancel. The click goes to the item's first child, the one that receives the mouse.
void clicar_item(const std::string& dialogo, size_t i) {
  const tk::Obj itens = tk::chamar("pack", "slaves", dialogo);
  const tk::Widget botao(itens.itens().at(i).texto());
  teste::clicar(tk::Widget(tk::chamar("winfo", "children", botao).itens().at(0).texto()));
}

TEST_F(Galeria, ImportConvertsTheChosenFilesIntoTheFolderShownAndTellsWhatFailed) {
  const fs::path fora = pastas.instalacao() / "fora";
  fs::create_directories(fora);
  gravar(fora / "gato.png", {200, 30, 30}, {400, 300});
  // A dot inside the name and an extension in capitals: only the last part is replaced, giving
  // Foto.Final.jpg.
  gravar(fora / "Foto.Final.PNG", {30, 200, 30}, {100, 80});
  std::ofstream(fora / "notas.txt") << "not a picture";
  fs::create_directories(figuras() / "sub");
  auto& r = roteiro();
  // The text file in the middle can't be converted; the picture after it must still come in.
  r.responder_arquivos({(fora / "gato.png").string(), (fora / "notas.txt").string(),
                        (fora / "Foto.Final.PNG").string()});
  auto& g = montar({.estimulos_salvos = {caminho(1)}});
  g.selecionar_subpasta("sub");

  const auto clique = std::chrono::steady_clock::now();
  g.botao_importar().invocar();
  ASSERT_TRUE(teste::rodar_ate([] { return !dialogo_visivel().empty(); }));
  EXPECT_GE(std::chrono::steady_clock::now() - clique, 250ms);  // built hidden
  const std::string dlg = dialogo_visivel();
  const auto winfo = [&](const char* o) { return tk::chamar("winfo", o, dlg).inteiro(); };
  EXPECT_EQ(winfo("rootx") + winfo("width") / 2, 960);  // centred on the 1920 x 1080 screen
  EXPECT_GE(winfo("width"), 480);
  // The click waits until the dialog holds the input grab, since showing it and taking the grab
  // are separate steps.
  ASSERT_TRUE(teste::rodar_ate([&] { return tk::chamar("grab", "current").texto() == dlg; }));
  clicar_item(dlg, 2);

  const fs::path sub = figuras() / "sub";
  ASSERT_TRUE(teste::rodar_ate([&] { return g.botao_de((sub / "Foto.Final.jpg").string()); }, 30s));
  const auto& escolha = std::get<tk::PedidoArquivo>(r.pedidos().at(0));
  ASSERT_EQ(escolha.tipos.size(), 2u);
  EXPECT_EQ(escolha.tipos[0].rotulo, "Imagens");
  EXPECT_EQ(escolha.tipos[1].padroes, (std::vector<std::string>{"*.*"}));
  // 400 x 300 is reduced to 220 x 165, a factor of 0.55 on both sides, so the proportions are
  // kept.
  EXPECT_EQ(imagem::abrir_rgb(sub / "gato.jpg").tamanho(), (imagem::Tamanho{220, 165}));
  EXPECT_NE(g.botao_de((sub / "gato.jpg").string()), nullptr);
  EXPECT_EQ(g.get_estimulos(), (std::vector<std::string>{caminho(1)}));  // nothing selected
  EXPECT_TRUE(fs::exists(fora / "gato.png"));
  // Exactly two requests: the file chooser and one warning about what failed.
  ASSERT_EQ(r.pedidos().size(), 2u);
  const auto& aviso = std::get<tk::PedidoMensagem>(r.pedidos().at(1));
  EXPECT_EQ(aviso.mensagem, "editor.importar_falhas");
  EXPECT_EQ(aviso.icone, tk::Icone::aviso);
  EXPECT_EQ(dialogo_visivel(), "");  // the progress window closed

  // A folder whose only picture is damaged brings nothing in, and says so.
  std::ofstream(fora / "quebrada.png") << "damaged";
  // With both good pictures gone, the folder is left with the damaged one and the text file.
  fs::remove(fora / "gato.png");
  fs::remove(fora / "Foto.Final.PNG");
  r.responder_caminho(fora.string());
  g.botao_importar().invocar();
  ASSERT_TRUE(teste::rodar_ate([] { return !dialogo_visivel().empty(); }));
  clicar_item(dialogo_visivel(), 3);
  // The folder chooser is the third request and the error box the fourth, so reaching four means
  // that the import has ended.
  ASSERT_TRUE(teste::rodar_ate([&] { return r.pedidos().size() == 4u; }, 30s));
  const auto& erro = std::get<tk::PedidoMensagem>(r.pedidos().at(3));
  EXPECT_EQ(erro.mensagem, "editor.importar_nada");
  EXPECT_EQ(erro.icone, tk::Icone::erro);

  // Cancel closes the dialog and asks nothing.
  g.botao_importar().invocar();
  ASSERT_TRUE(teste::rodar_ate([] { return !dialogo_visivel().empty(); }));
  clicar_item(dialogo_visivel(), 4);
  EXPECT_TRUE(teste::rodar_ate([] { return dialogo_visivel().empty(); }));
  EXPECT_EQ(r.pedidos().size(), 4u);
  // Only gato.jpg and Foto.Final.jpg are in the folder: neither the failed imports nor the
  // cancelled one left a file behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(sub), {}), 2);
}

// The destination buttons of the move chooser, in order: inside the
// scrolled list (the dialog's last packed item), its canvas, its inner frame.
std::vector<std::string> destinos_do_dialogo(const std::string& dlg) {
  // Follows the packing order and the widget tree, so a change in the dialog's layout has to be
  // matched here. Returns widget paths, not labels.
  const std::string lista = tk::chamar("pack", "slaves", dlg).itens().back().texto();
  std::string canvas;
  for (const tk::Obj& filho : tk::chamar("winfo", "children", lista).itens()) {
    if (tk::chamar("winfo", "class", filho).texto() == "Canvas") canvas = filho.texto();
  }
  const std::string interior = tk::chamar("winfo", "children", canvas).itens().at(0).texto();
  std::vector<std::string> botoes;
  for (const tk::Obj& b : tk::chamar("pack", "slaves", interior).itens()) botoes.push_back(b.texto());
  return botoes;
}

TEST_F(Galeria, MovingAPictureOffersTheOtherFoldersAndKeepsItsNumber) {
  auto& g = montar({.estimulos_salvos = {caminho(1), caminho(2)}});
  // No other folder: a notice only.
  g.botao_mover_de(caminho(2))->invocar();
  ASSERT_TRUE(teste::rodar_ate([] { return !dialogo_visivel().empty(); }));
  // With no destination to offer, the dialog is a small notice of fixed height, and its item 1
  // closes it.
  EXPECT_EQ(tk::chamar("winfo", "height", dialogo_visivel()).inteiro(), 120);
  clicar_item(dialogo_visivel(), 1);
  ASSERT_TRUE(teste::rodar_ate([] { return dialogo_visivel().empty(); }));
  EXPECT_TRUE(fs::exists(caminho(2)));

  // These folders are made after the gallery was drawn and without a refresh, so the chooser has
  // to look at the disk when it opens.
  fs::create_directories(figuras() / "beta");
  fs::create_directories(figuras() / "animais");
  gravar(figuras() / "animais" / nome(2), {1, 2, 3});
  // Both foto_02.jpg and foto_02_1.jpg are taken at the destination, so the moved picture must
  // become foto_02_2.jpg instead of replacing either.
  gravar(figuras() / "animais" / "foto_02_1.jpg", {1, 2, 3});
  g.botao_mover_de(caminho(2))->invocar();
  ASSERT_TRUE(teste::rodar_ate([] { return !dialogo_visivel().empty(); }));
  const std::string dlg = dialogo_visivel();
  teste::mostrar(tk::Widget(dlg));  // and fitted to its content, which scrolls in it
  EXPECT_EQ(tk::chamar("winfo", "height", dlg).inteiro(), altura_escolha_destino(2));
  const std::vector<std::string> botoes = destinos_do_dialogo(dlg);
  ASSERT_EQ(botoes.size(), 2u);  // animais, beta: not the root shown, not the recycle folder
  // Every destination shows whole, inside the dialog and above Cancel.
  const auto fundo = [](const std::string& w) {
    // The bottom edge in screen coordinates, which lets widgets with different parents be
    // compared.
    return tk::chamar("winfo", "rooty", w).inteiro() + tk::chamar("winfo", "height", w).inteiro();
  };
  // Cancel is the dialog's second packed item, ahead of the list, though it stands below the list
  // on screen.
  const std::string cancelar = tk::chamar("pack", "slaves", dlg).itens().at(1).texto();
  EXPECT_LE(fundo(botoes.back()), tk::chamar("winfo", "rooty", cancelar).inteiro());
  EXPECT_LE(fundo(cancelar), fundo(dlg));
  teste::clicar(tk::Widget(tk::chamar("winfo", "children", botoes[0]).itens().at(0).texto()));
  const std::string novo = (figuras() / "animais" / "foto_02_2.jpg").string();
  ASSERT_TRUE(teste::rodar_ate([&] { return fs::exists(novo); }));
  EXPECT_FALSE(fs::exists(caminho(2)));
  // The new path takes the old one's place in the selection, so the picture keeps number 2.
  EXPECT_EQ(g.get_estimulos(), (std::vector<std::string>{caminho(1), novo}));
  EXPECT_EQ(g.botao_de(caminho(2)), nullptr);
  EXPECT_TRUE(teste::rodar_ate([] { return dialogo_visivel().empty(); }));

  // From a subfolder the root comes first, as "Geral".
  g.selecionar_subpasta("animais");
  g.botao_mover_de(novo)->invocar();
  ASSERT_TRUE(teste::rodar_ate([] { return !dialogo_visivel().empty(); }));
  ASSERT_EQ(destinos_do_dialogo(dialogo_visivel()).size(), 2u);  // Geral, beta
  teste::clicar(tk::Widget(
      tk::chamar("winfo", "children", destinos_do_dialogo(dialogo_visivel())[0]).itens().at(0).texto()));
  ASSERT_TRUE(teste::rodar_ate([&] { return fs::exists(figuras() / "foto_02_2.jpg"); }));
  // Nothing in the root is called foto_02_2.jpg, so the name is kept, and the selection follows
  // the file again.
  EXPECT_EQ(g.get_estimulos().back(), (figuras() / "foto_02_2.jpg").string());
}

// A thousand pictures laid out whole would make one X window far taller than
// X allows; only the rows in view are built, and scrolling refills them.
TEST_F(Galeria, AThousandPicturesScrollToTheLastWithOnlyTheRowsInViewBuilt) {
  for (int i = 11; i < 1000; ++i) gravar(figuras() / nome(i), cor_de(i), {24, 16});
  // Picture 999 would share its colour with 579, 420 places earlier. A colour of its own shows
  // that the last cell really loaded the last file.
  gravar(figuras() / nome(999), {250, 20, 200}, {24, 16});
  auto& g = montar({.estimulos_salvos = {caminho(0)}});
  auto& area = const_cast<ScrollRapido&>(g.area_grid());
  // Counts the widgets inside the scrolled area, which is the number of cells built, whatever the
  // number of pictures.
  const auto celulas = [&] {
    return tk::chamar("winfo", "children", area.interior().tk()).itens().size();
  };
  const auto alto = [&](const tk::Widget& w) { return tk::chamar("winfo", "height", w).inteiro(); };
  teste::rodar_por(400ms);
  const size_t no_inicio = celulas();
  EXPECT_LT(no_inicio, 100u);
  // The inner frame may be at most about two views high; a frame holding the rows of all thousand
  // would be far taller.
  EXPECT_LT(alto(area.interior().tk()), 2 * alto(area.canvas()) + 400);
  EXPECT_EQ(g.colunas(),
            colunas_grid(static_cast<int>(tk::chamar("winfo", "width", area.canvas()).inteiro()),
                         g.medidas().tam_thumb, 1.0));

  // Jumps to the very end, so the cells must be refilled for rows that were not shown on the way.
  area.canvas()("yview", "moveto", 1.0);
  ASSERT_TRUE(teste::rodar_ate([&] { return g.botao_de(caminho(999)) != nullptr; }));
  EXPECT_EQ(g.botao_de(caminho(0)), nullptr);
  ASSERT_TRUE(teste::rodar_ate([&] {
    auto c = centro(*g.botao_de(caminho(999)));
    return c && perto(*c, {250, 20, 200});
  }, 30s));
  // The last picture is really on screen, inside the canvas's view.
  const tk::Widget ultimo(g.botao_de(caminho(999))->caminho());
  const auto y = [](const tk::Widget& w) { return tk::chamar("winfo", "rooty", w).inteiro(); };
  ASSERT_TRUE(teste::rodar_ate([&] { return tk::chamar("winfo", "viewable", ultimo).booleano(); }));
  tk::update();
  // Having a button isn't enough: its top and bottom edges must both lie within the canvas as laid
  // out on screen.
  EXPECT_GE(y(ultimo), y(area.canvas()));
  EXPECT_LE(y(ultimo) + alto(ultimo), y(area.canvas()) + alto(area.canvas()));
  // Scrolling reuses cells, so their number must not grow from what the start needed.
  EXPECT_LE(celulas(), no_inicio);

  // Back at the top, the reused cells show the first pictures and the selection.
  area.canvas()("yview", "moveto", 0.0);
  ASSERT_TRUE(teste::rodar_ate([&] { return g.botao_de(caminho(0)) != nullptr; }));
  // Numbers belong to pictures and not to cells: a reused cell must show picture 0's number and
  // clear the text for picture 1.
  EXPECT_EQ(g.botao_de(caminho(0))->texto(), "1");
  EXPECT_EQ(g.botao_de(caminho(1))->texto(), "");
  ASSERT_TRUE(carregadas(g, {0, 1, 2}));
  EXPECT_TRUE(perto(*centro(*g.botao_de(caminho(2))), cor_de(2)));
}

// New cells come a row per turn of the event loop, so a first grid never
// holds the window for long; a folder change meanwhile builds only its own.
TEST_F(Galeria, NewCellsComeARowPerTurnAndAFolderChangeMeanwhileStartsOver) {
  for (int i = 11; i < 60; ++i) gravar(figuras() / nome(i), cor_de(i), {24, 16});
  fs::create_directories(figuras() / "sub");
  const std::string s0 = (figuras() / "sub" / "s0.jpg").string();
  const std::string s1 = (figuras() / "sub" / "s1.jpg").string();
  gravar(s0, {250, 0, 0});
  gravar(s1, {0, 250, 0});
  teste::mostrar(raiz.tk());  // it runs the loop to the end: before the panel is made
  // Built without montar(), which would wait for the whole grid and miss the half-built state
  // tested here.
  auto& g = kit::criar<GaleriaEstimulos>(raiz, OpcoesGaleriaEstimulos{});
  g.pack({.preencher = "both", .expandir = true});
  ASSERT_TRUE(teste::rodar_ate([&] { return g.botao_de(caminho(0)) != nullptr; }));
  // The wait above stops as soon as the first button exists, so rows are still due at this point.
  EXPECT_FALSE(g.grade_completa());
  EXPECT_NE(g.botao_de(caminho(g.colunas() - 1)), nullptr);  // the whole first row
  // With 7 columns, index 6 ends the first row and index 14 opens the third. The second row isn't
  // checked, since it may have been added by now.
  EXPECT_EQ(g.botao_de(caminho(2 * g.colunas())), nullptr);  // not the third yet

  g.selecionar_subpasta("sub");
  ASSERT_TRUE(teste::rodar_ate([&] { return g.grade_completa(); }));
  // Leaves time for rows of the root that might still be scheduled; if the folder change had not
  // cancelled them, they would raise the count of two below.
  teste::rodar_por(200ms);
  auto& area = const_cast<ScrollRapido&>(g.area_grid());
  EXPECT_EQ(tk::chamar("winfo", "children", area.interior().tk()).itens().size(), 2u);
  EXPECT_NE(g.botao_de(s0), nullptr);
  EXPECT_NE(g.botao_de(s1), nullptr);
  EXPECT_EQ(g.botao_de(caminho(0)), nullptr);

  // Back in the root, the two cells are refilled at once and the rest follow.
  g.selecionar_subpasta("");
  // Checked without running the event loop: existing cells are refilled within the call, and only
  // new ones wait for later turns.
  EXPECT_NE(g.botao_de(caminho(1)), nullptr);
  ASSERT_TRUE(teste::rodar_ate([&] { return g.grade_completa(); }));
  const int em_vista = static_cast<int>(
      tk::chamar("winfo", "children", area.interior().tk()).itens().size());
  EXPECT_GT(em_vista, 2 * g.colunas());
  // Cells reused from "sub" and cells added later must form one grid without gaps or repeats. With
  // 7 columns, picture 15 belongs in column 1 of row 2.
  for (int i = 0; i < em_vista; ++i) {
    const tk::Obj info = tk::chamar("grid", "info", g.botao_de(caminho(i))->pai()->caminho());
    EXPECT_NE(info.texto().find("-column " + std::to_string(i % g.colunas()) + " -row " +
                                std::to_string(i / g.colunas()) + " "),
              std::string::npos)
        << i << ": " << info.texto();
  }
}

TEST_F(Galeria, ScreenshotAtFullHdInPortuguese) {
  fs::copy(fs::path(VORELIAN_FONTES) / "recursos" / "dados" / "idiomas", PASTA_DADOS() / "idiomas");
  carregar("pt");
  raiz.geometria(1920, 1080, 0, 0);
  auto& g = montar({.estimulos_salvos = {caminho(2), caminho(7), caminho(4)}, .sh = 1080});
  // The screenshot is taken only after the grid's and the strip's thumbnails have replaced the
  // grey, so the image doesn't depend on how fast they load.
  ASSERT_TRUE(carregadas(g, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
  ASSERT_TRUE(teste::rodar_ate([&] {
    return std::all_of(g.fotos_faixa().begin(), g.fotos_faixa().end(), [](kit::Rotulo* r) {
      auto c = centro(*r);
      return c && !perto(*c, PLACEHOLDER);
    });
  }, 20s));
  teste::capturar_tela(raiz.tk(), "galeria_estimulos_1920x1080");
}

}  // namespace
}  // namespace vorelian::telas
