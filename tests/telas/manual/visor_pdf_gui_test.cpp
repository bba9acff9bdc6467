// The PDF viewer on real widgets, over PDF files written by the test: page
// count and label, the nine zoom levels, page turning by buttons and keys and
// its ends, a file that cannot be opened, a page that cannot be rendered, and
// closing the document.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "plataforma/kit/janela.h"
#include "plataforma/tk/apoio/tk_teste.h"
#include "suporte/pdf_cru.h"
#include "telas/manual/visor_pdf.h"
#include "telas/quadro/i18n.h"

namespace vorelian::telas {
namespace {

class Visor : public teste::TesteComTk {
 protected:
  // A viewer on a file holding `paginas`, shown, with its first answer in.
  VisorPDF& abrir(const std::vector<teste::TamanhoPagina>& paginas) {
    const auto caminho = pastas.raiz() / "doc.pdf";
    teste::gravar_pdf(caminho, teste::pdf_cru(paginas));
    return abrir_arquivo(caminho);
  }
  VisorPDF& abrir_arquivo(const std::filesystem::path& caminho) {
    raiz.geometria(800, 600);
    auto& visor = kit::criar<VisorPDF>(raiz, caminho);
    visor.pack({.preencher = "both", .expandir = true});
    teste::mostrar(raiz.tk());
    esperar(visor);
    return visor;
  }
  static void esperar(const VisorPDF& visor) {
    ASSERT_TRUE(teste::rodar_ate([&] { return !visor.ocupado(); }));
  }
  // Page label, and the size of the picture shown ({0, 0}: none).
  static std::pair<std::string, imagem::Tamanho> mostrado(const VisorPDF& visor) {
    const kit::Imagem* img = visor.imagem();
    return {visor.lbl_pagina().texto(),
            img ? imagem::Tamanho{img->largura_px(), img->altura_px()} : imagem::Tamanho{}};
  }

  kit::Janela raiz;
};

// A key pressed while the viewer has the keyboard focus.
void tecla(VisorPDF& v, const char* keysym) {
  v.focar();
  teste::teclar(tk::Widget(tk::chamar("focus", "-lastfor", v.tk()).texto()), keysym);
}

// Pages of 144 x 72, 216 x 72 and 288 x 72 points: 2, 3 and 4 inches wide.
const std::vector<teste::TamanhoPagina> TRES = {{144, 72}, {216, 72}, {288, 72}};

TEST_F(Visor, OpensOnTheFirstPageAndTurnsPagesWithinTheEnds) {
  VisorPDF& v = abrir(TRES);
  EXPECT_TRUE(v.doc_aberto());
  EXPECT_EQ(v.total(), 3);
  EXPECT_EQ(mostrado(v), std::pair(std::string("Página 1 de 3"), imagem::Tamanho{240, 120}));

  // At the first page "previous" asks for nothing.
  v.btn_anterior().invocar();
  tecla(v, "Prior");
  EXPECT_FALSE(v.ocupado());

  const struct {
    const char* acao;  // a button, or a key sent to the viewer
    std::string rotulo;
    int largura;
  } passos[] = {{"▶", "Página 2 de 3", 360},    {"Next", "Página 3 de 3", 480},
                {"Left", "Página 2 de 3", 360}, {"Right", "Página 3 de 3", 480},
                {"◀", "Página 2 de 3", 360},    {"Prior", "Página 1 de 3", 240}};
  for (const auto& p : passos) {
    SCOPED_TRACE(p.acao);
    if (p.acao == std::string("▶")) {
      v.btn_proxima().invocar();
    } else if (p.acao == std::string("◀")) {
      v.btn_anterior().invocar();
    } else {
      tecla(v, p.acao);
    }
    esperar(v);
    EXPECT_EQ(mostrado(v), std::pair(p.rotulo, imagem::Tamanho{p.largura, 120}));
  }

  v.btn_proxima().invocar();
  v.btn_proxima().invocar();
  esperar(v);
  EXPECT_EQ(v.pagina_atual(), 2);
  // At the last page "next" asks for nothing either.
  v.btn_proxima().invocar();
  tecla(v, "Next");
  EXPECT_FALSE(v.ocupado());
  EXPECT_EQ(mostrado(v).first, "Página 3 de 3");
}

TEST_F(Visor, ZoomMovesInStepsOf24WithinItsLimitsAndKeepsThePage) {
  VisorPDF& v = abrir(TRES);
  v.btn_proxima().invocar();
  esperar(v);
  // Page 2 is 3 inches wide: its width is 3 x dpi.
  const struct {
    bool mais;
    int dpi;
  } passos[] = {{true, 144},  {true, 168},  {true, 192},  {true, 216},  {true, 240},
                {true, 240},  {false, 216}, {false, 192}, {false, 168}, {false, 144},
                {false, 120}, {false, 96},  {false, 72},  {false, 48},  {false, 48}};
  for (const auto& p : passos) {
    SCOPED_TRACE(p.dpi);
    (p.mais ? v.btn_mais() : v.btn_menos()).invocar();
    EXPECT_TRUE(v.ocupado());  // rendered again, at the limits too
    esperar(v);
    EXPECT_EQ(v.dpi(), p.dpi);
    EXPECT_EQ(mostrado(v),
              std::pair(std::string("Página 2 de 3"), imagem::Tamanho{3 * p.dpi, p.dpi}));
  }
  // Turning the page keeps the zoom.
  v.btn_proxima().invocar();
  esperar(v);
  EXPECT_EQ(mostrado(v), std::pair(std::string("Página 3 de 3"), imagem::Tamanho{4 * 48, 48}));
}

TEST_F(Visor, APageWiderThanTheViewerScrollsSidewaysToBothEdges) {
  // 8 inches: 960 pixels at 120 dpi in an 800-pixel window.
  VisorPDF& v = abrir({{576, 72}});
  kit::QuadroRolavel& area = v.canvas_frame();
  const tk::Widget interior = area.interior().tk();
  const auto largura = [](const tk::Widget& w) {
    return static_cast<int>(tk::chamar("winfo", "width", w).inteiro());
  };
  ASSERT_TRUE(teste::rodar_ate([&] { return largura(interior) >= 960; }))
      << "the page is cut to " << largura(interior) << " pixels";
  ASSERT_NE(area.barra_horizontal(), nullptr);
  ASSERT_TRUE(teste::rodar_ate([&] { return area.xview().second < 1.0; }));
  EXPECT_EQ(area.xview().first, 0.0);  // the left edge first
  EXPECT_TRUE(teste::rodar_ate([&] { return area.barra_horizontal()->obter().second < 1.0; }))
      << "the sideways bar shows no thumb";

  // Shift and the wheel, or the bar, reach the right edge.
  area.ao_rodar({area.canvas().caminho(), -120, true});
  EXPECT_GT(area.xview().first, 0.0);
  area.barra_horizontal()->comando()({"moveto", 1.0});
  EXPECT_EQ(area.xview().second, 1.0);

  // Zoomed out, the page fits again and sits in the middle.
  for (int i = 0; i < 3; ++i) {
    v.btn_menos().invocar();
    esperar(v);
  }
  ASSERT_EQ(v.imagem()->largura_px(), 8 * 48);
  const auto centro = [&] {
    return static_cast<int>(tk::chamar("winfo", "x", interior).inteiro()) + largura(interior) / 2;
  };
  EXPECT_TRUE(teste::rodar_ate([&] {
    return area.xview() == std::pair(0.0, 1.0) &&
           std::abs(centro() - largura(area.canvas()) / 2) <= 2;
  })) << "centre " << centro() << " of " << largura(area.canvas());
}

TEST_F(Visor, QuickRequestsShowOnlyTheLast) {
  VisorPDF& v = abrir(TRES);
  v.btn_proxima().invocar();
  v.btn_mais().invocar();
  v.btn_proxima().invocar();
  esperar(v);
  EXPECT_EQ(mostrado(v), std::pair(std::string("Página 3 de 3"), imagem::Tamanho{576, 144}));
  // One picture in the scrolling area, not one per answer.
  EXPECT_EQ(tk::chamar("pack", "slaves", v.canvas_frame().interior().tk()).itens().size(), 1u);
}

TEST_F(Visor, OnePageDocumentIgnoresPageTurns) {
  VisorPDF& v = abrir({{144, 72}});
  EXPECT_EQ(mostrado(v), std::pair(std::string("Página 1 de 1"), imagem::Tamanho{240, 120}));
  v.btn_proxima().invocar();
  v.btn_anterior().invocar();
  for (const char* t : {"Left", "Right", "Prior", "Next"}) tecla(v, t);
  EXPECT_FALSE(v.ocupado());
  EXPECT_EQ(v.pagina_atual(), 0);
}

TEST_F(Visor, FileThatCannotBeOpenedShowsItsError) {
  const auto danificado = pastas.raiz() / "danificado.pdf";
  teste::gravar_pdf(danificado, "%PDF-1.4\nlixo sem objetos\n");
  const std::pair<std::filesystem::path, const char*> casos[] = {
      {pastas.raiz() / "nao_existe.pdf", "visor_pdf.ausente"},
      {danificado, "visor_pdf.danificado"},
      {pastas.raiz(), "visor_pdf.ilegivel"},
  };
  for (const auto& [caminho, motivo] : casos) {
    SCOPED_TRACE(caminho.filename());
    VisorPDF& v = abrir_arquivo(caminho);
    EXPECT_FALSE(v.doc_aberto());
    ASSERT_TRUE(v.mensagem());
    const std::string texto = v.mensagem()->texto();
    EXPECT_EQ(texto, "Erro ao abrir o PDF:\n" + t(motivo));
    EXPECT_EQ(v.lbl_pagina().texto(), "");
    // The page buttons do nothing; zoom moves the resolution but shows nothing.
    v.btn_proxima().invocar();
    v.btn_mais().invocar();
    EXPECT_FALSE(v.ocupado());
    EXPECT_EQ(v.dpi(), 144);
    EXPECT_EQ(v.imagem(), nullptr);
    EXPECT_EQ(v.mensagem()->texto(), texto);
    v.destroy();
  }
}

TEST_F(Visor, PageThatCannotBeRenderedShowsItsErrorAndTheOthersStillShow) {
  VisorPDF& v = abrir({{144, 72}, {.ciclo = true}, {288, 72}});
  v.btn_proxima().invocar();
  esperar(v);
  ASSERT_TRUE(v.mensagem());
  EXPECT_EQ(v.mensagem()->texto(),
            "Erro ao exibir a página 2:\n" + t("visor_pdf.pagina_danificada"));
  EXPECT_EQ(v.imagem(), nullptr);
  EXPECT_EQ(v.lbl_pagina().texto(), "Página 2 de 3");

  v.btn_proxima().invocar();
  esperar(v);
  EXPECT_EQ(v.mensagem(), nullptr);
  EXPECT_EQ(mostrado(v), std::pair(std::string("Página 3 de 3"), imagem::Tamanho{480, 120}));
}

TEST_F(Visor, FirstPageThatCannotBeRenderedCountsAsAnOpeningError) {
  VisorPDF& v = abrir({{.ciclo = true}, {144, 72}});
  ASSERT_TRUE(v.mensagem());
  EXPECT_EQ(v.mensagem()->texto(), "Erro ao abrir o PDF:\n" + t("visor_pdf.danificado"));
  EXPECT_EQ(v.lbl_pagina().texto(), "");
}

TEST_F(Visor, AfterClosingEveryControlDoesNothing) {
  VisorPDF& v = abrir(TRES);
  v.btn_proxima().invocar();  // an answer still on its way is dropped
  v.fechar_doc();
  EXPECT_FALSE(v.doc_aberto());
  EXPECT_FALSE(v.ocupado());
  teste::rodar_por(std::chrono::milliseconds(200));
  EXPECT_EQ(mostrado(v), std::pair(std::string("Página 1 de 3"), imagem::Tamanho{240, 120}));

  v.btn_proxima().invocar();
  v.btn_mais().invocar();
  tecla(v, "Next");
  EXPECT_FALSE(v.ocupado());
  v.fechar_doc();
  EXPECT_EQ(mostrado(v).first, "Página 1 de 3");
}

}  // namespace
}  // namespace vorelian::telas
