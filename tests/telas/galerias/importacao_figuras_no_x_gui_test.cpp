// The picture import walked with real input on a real X server, bare and
// under a window manager, many times in one process: a path typed in the
// real chooser and sent with Return, the progress window, and the message
// about a file that failed. The worker is done before the window manager
// has mapped the progress window, often enough: the window must not be
// closed while the toolkit still waits for its map.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "fundacao/base.h"
#include "plataforma/imagem/imagem.h"
#include "plataforma/kit/janela.h"
#include "plataforma/kit/quadro.h"
#include "plataforma/tk/apoio/tk_x.h"
#include "plataforma/tk/janela.h"
#include "telas/galerias/importacao_figuras_tela.h"

namespace vorelian::telas {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using teste::Passo;

class ImportacaoNoX : public teste::TesteTkNoX {
 protected:
  ImportacaoNoX() {
    tela_cheia_sem_moldura(raiz.tk());
    painel.pack({.preencher = "both", .expandir = true});
    fs::create_directories(fora());
    imagem::gravar_jpeg(imagem::ImagemRgb::preenchida({400, 300}, imagem::Rgb{200, 30, 30}),
                        fora() / "gato.jpg", 95);
    std::ofstream(fora() / "notas.txt") << "not a picture";
  }

  fs::path fora() const { return pastas.raiz() / "fora"; }
  fs::path destino() const { return pastas.raiz() / "destino"; }

  // The toplevel on screen whose path ends in `nome`; empty when none.
  static tk::Widget aberto(const std::string& nome) {
    for (const tk::Obj& filho : tk::chamar("winfo", "children", ".").itens()) {
      const tk::Widget w(filho.texto());
      if (w.caminho().ends_with(nome) && tk::winfo_viewable(w)) return w;
    }
    return {};
  }
  // The program's own dialog on screen (the source dialog or the progress
  // window); empty when none.
  static tk::Widget dialogo() {
    for (const tk::Obj& filho : tk::chamar("winfo", "children", ".").itens()) {
      const tk::Widget w(filho.texto());
      if (tk::chamar("winfo", "class", w).texto() == "Toplevel" &&
          !w.caminho().starts_with(".__") && tk::winfo_viewable(w))
        return w;
    }
    return {};
  }

  // The user's import of `arquivo`: "Selecionar arquivo(s)" clicked in the
  // source dialog, the path typed in the chooser's name box and Return,
  // and, when it fails, the message box answered with Return. The result.
  ResultadoImportacao importar(const fs::path& arquivo) {
    bool terminou = false;
    ResultadoImportacao resultado;
    tk::Widget origem, escolhedor;
    auto passos = std::make_shared<std::vector<Passo>>(std::vector<Passo>{
        {[&] {
           origem = dialogo();
           return !origem.vazio() && tk::grab_current() == origem.caminho();
         },
         [&] {
           // Heading, note, then the files button (a frame around its canvas).
           const tk::Widget botao(tk::chamar("pack", "slaves", origem).itens().at(2).texto());
           x.clicar(onde(tk::Widget(tk::chamar("winfo", "children", botao).itens().at(0).texto())));
         }},
        {[&] {
           escolhedor = aberto("__ttk_filedialog");
           return !escolhedor.vazio() &&
                  tk::chamar("focus").texto() == escolhedor.caminho() + ".fnent" &&
                  tem_o_foco_x(escolhedor);
         },
         [&] {
           x.digitar(arquivo.string());
           x.tecla("Return");
         }},
        // A key lost on the way fails the test instead of leaving the
        // window open for ever.
        {[&] { return !escolhedor.exists(); }, [] {}},
    });
    if (arquivo.extension() != ".jpg") {
      passos->push_back({[&] {
                           const tk::Widget caixa = aberto("__tk__messagebox");
                           return !caixa.vazio() && tk::grab_current() == caixa.caminho() &&
                                  tk::chamar("focus").texto() == caixa.caminho() + ".ok" &&
                                  tem_o_foco_x(caixa);
                         },
                         [&] { x.tecla("Return"); }});
      passos->push_back({[] { return aberto("__tk__messagebox").vazio(); }, [] {}});
    }
    teste::seguir(passos, [] {
      for (const char* nome : {"__tk__messagebox", "__ttk_filedialog"})
        if (const tk::Widget w = aberto(nome); !w.vazio()) w.destroy();
    });
    abrir_importacao_figuras(painel, "", [&](std::vector<fs::path> arquivos) {
      importar_figuras(painel, std::move(arquivos), destino(), [&](const ResultadoImportacao& r) {
        resultado = r;
        avisar_falhas_importacao(painel, r);
        terminou = true;
      });
    });
    EXPECT_TRUE(teste::rodar_ate([&] { return terminou; }, 30s));
    EXPECT_TRUE(teste::rodar_ate([&] { return dialogo().vazio(); }, 5s)) << "a dialog stayed open";
    return resultado;
  }

  kit::Janela raiz;
  kit::Quadro& painel = kit::criar<kit::Quadro>(raiz);
};

TEST_P(ImportacaoNoX, APictureAndAFileThatFailsImportedManyTimesInOneProcess) {
  for (int vez = 0; vez < 8; ++vez) {
    SCOPED_TRACE(vez);
    const ResultadoImportacao bom = importar(fora() / "gato.jpg");
    EXPECT_EQ(bom.escritas.size(), 1u);
    EXPECT_EQ(bom.falhas, 0);
    const ResultadoImportacao ruim = importar(fora() / "notas.txt");
    EXPECT_TRUE(ruim.escritas.empty());
    EXPECT_EQ(ruim.falhas, 1);
    if (HasFailure()) break;
  }
  EXPECT_TRUE(fs::exists(destino() / "gato.jpg"));
}

VORELIAN_NO_X_NU_E_OPENBOX(ImportacaoNoX);

}  // namespace
}  // namespace vorelian::telas
