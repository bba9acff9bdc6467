// The manual window on the program's root window: the shipped manual opens
// in a modal, resizable window with its first page drawn, the page keys work
// at once, and both ways of closing release it; a damaged manual shows its
// error inside the window; a missing manual shows only the small notice.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "fundacao/base.h"
#include "plataforma/imagem/imagem.h"
#include "plataforma/tk/janela.h"
#include "telas/apoio/app_teste.h"
#include "telas/manual/janela_manual.h"
#include "telas/quadro/i18n.h"

namespace vorelian::telas {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

class Manual : public teste::TesteComApp {
 protected:
  fs::path caminho() const { return PASTA_BASE() / "manual" / "Manual_Vorelian.pdf"; }
  void instalar(const fs::path& origem) {
    fs::create_directories(caminho().parent_path());
    fs::copy_file(origem, caminho());
  }
  static std::vector<std::string> janelas() {
    std::vector<std::string> saida;
    for (const tk::Obj& filho : tk::chamar("winfo", "children", ".").itens()) {
      if (tk::chamar("winfo", "class", filho).texto() == "Toplevel") saida.push_back(filho.texto());
    }
    return saida;
  }
  static std::string wm(const char* pergunta, const kit::Widget& janela) {
    return tk::chamar("wm", pergunta, janela.tk()).texto();
  }
  static void fechar_pela_moldura(const kit::Widget& janela) {
    tk::chamar_vetor({"eval", tk::chamar("wm", "protocol", janela.tk(), "WM_DELETE_WINDOW")});
    teste::rodar_por(50ms);
  }
};

// Share of near-white and of dark ("ink") pixels of `tela` within the
// rectangle where `w` lies inside `janela`.
struct Tinta {
  double branco = 0, escuro = 0;
};
Tinta medir(const imagem::ImagemRgb& tela, const kit::Widget& janela, const kit::Widget& w) {
  const int x0 = std::max(0, w.x_raiz() - janela.x_raiz());
  const int y0 = std::max(0, w.y_raiz() - janela.y_raiz());
  const int x1 = std::min(tela.largura(), x0 + w.largura_atual());
  const int y1 = std::min(tela.altura(), y0 + w.altura_atual());
  int64_t brancos = 0, escuros = 0, total = 0;
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      const imagem::Rgb p = tela.pixel(x, y);
      const int luz = (p.r + p.g + p.b) / 3;
      brancos += luz >= 240;
      escuros += luz < 100;
      ++total;
    }
  }
  return total ? Tinta{double(brancos) / total, double(escuros) / total} : Tinta{};
}

TEST_F(Manual, ShippedManualOpensModalWithItsFirstPageDrawn) {
  instalar(VORELIAN_MANUAL);
  iniciar_app();
  const JanelaManual m = abrir_manual(*app);
  ASSERT_NE(m.visor, nullptr);
  // Modal at once: no click can reach the window beneath it meanwhile.
  EXPECT_EQ(tk::grab_current(), m.janela.caminho());
  // Topmost once the X server has the window's state.
  ASSERT_TRUE(teste::rodar_ate([&] { return m.janela.sempre_no_topo(); }, 2s));

  EXPECT_EQ(wm("title", m.janela), t("experimentos.manual_btn"));
  EXPECT_EQ(wm("geometry", m.janela), "1000x860+460+110");
  EXPECT_EQ(wm("minsize", m.janela), "600 400");
  EXPECT_EQ(wm("resizable", m.janela), "1 1");
  EXPECT_TRUE(m.janela.sempre_no_topo());
  EXPECT_EQ(m.botao.texto(), t("comum.fechar"));

  VisorPDF& v = *m.visor;
  ASSERT_TRUE(teste::rodar_ate([&] { return !v.ocupado(); }, 10s));
  ASSERT_EQ(v.mensagem(), nullptr) << v.mensagem()->texto();
  ASSERT_GE(v.total(), 8);
  EXPECT_EQ(v.lbl_pagina().texto(), "Página 1 de " + std::to_string(v.total()));
  // An A4 page (595 x 842 points) at 120 dots per inch.
  ASSERT_NE(v.imagem(), nullptr);
  EXPECT_EQ(v.imagem()->largura_px(), 992);
  EXPECT_EQ(v.imagem()->altura_px(), 1404);
  // The close button stays below the page area.
  EXPECT_GT(m.botao.y_raiz(), v.canvas_frame().y_raiz());
  EXPECT_LE(m.botao.y_raiz() + m.botao.altura_atual(), m.janela.y_raiz() + m.janela.altura_atual());

  teste::rodar_por(200ms);
  const imagem::ImagemRgb tela =
      imagem::abrir_rgb(teste::capturar_tela(m.janela.tk(), "manual_primeira_pagina"));
  const Tinta tinta = medir(tela, m.janela, v.canvas_frame());
  EXPECT_GT(tinta.branco, 0.6) << "the page is not drawn";
  EXPECT_GT(tinta.escuro, 0.002) << "the page shows no text";

  // The viewer has the keyboard focus: the page keys work at once.
  const tk::Widget foco(tk::chamar("focus").texto());
  tk::chamar("event", "generate", foco, "<KeyPress>", "-keysym", "Next");
  ASSERT_TRUE(teste::rodar_ate([&] { return !v.ocupado(); }, 10s));
  EXPECT_EQ(v.pagina_atual(), 1);

  fechar_pela_moldura(m.janela);
  EXPECT_TRUE(janelas().empty());
  EXPECT_EQ(tk::grab_current(), "");
}

TEST_F(Manual, DamagedManualShowsItsErrorInTheWindowAndTheButtonCloses) {
  fs::create_directories(caminho().parent_path());
  std::ofstream(caminho()) << "%PDF-1.7\nnão é um PDF\n";
  iniciar_app();
  const JanelaManual m = abrir_manual(*app);
  ASSERT_NE(m.visor, nullptr);
  ASSERT_TRUE(teste::rodar_ate([&] { return !m.visor->ocupado(); }, 10s));
  ASSERT_NE(m.visor->mensagem(), nullptr);
  // The program's own words, not the PDF library's.
  EXPECT_EQ(m.visor->mensagem()->texto(),
            "Erro ao abrir o PDF:\nO arquivo está danificado ou não é um PDF.");

  m.botao.invocar();
  teste::rodar_por(50ms);
  EXPECT_TRUE(janelas().empty());
}

TEST_F(Manual, MissingManualShowsOnlyTheNotice) {
  iniciar_app();
  for (const bool pasta_no_lugar : {false, true}) {
    SCOPED_TRACE(pasta_no_lugar ? "a folder in its place" : "no file");
    if (pasta_no_lugar) fs::create_directories(caminho());
    const JanelaManual m = abrir_manual(*app);
    EXPECT_EQ(m.visor, nullptr);
    ASSERT_EQ(janelas(), std::vector<std::string>{m.janela.caminho()});
    ASSERT_TRUE(teste::rodar_ate([&] { return tk::grab_current() == m.janela.caminho(); }, 2s));
    EXPECT_EQ(wm("title", m.janela), wm("title", app->janela()));  // the program's name
    EXPECT_EQ(wm("resizable", m.janela), "0 0");
    // 360 x 130, or more where its text needs it.
    EXPECT_GE(m.janela.largura_atual(), 360);
    EXPECT_GE(m.janela.altura_atual(), 130);
    EXPECT_LT(m.janela.largura_atual(), 500);
    EXPECT_EQ(m.botao.texto(), "OK");

    m.botao.invocar();
    teste::rodar_por(50ms);
    EXPECT_TRUE(janelas().empty());
  }
}

}  // namespace
}  // namespace vorelian::telas
