// Sizes of the operator panels and where the phase list scrolls.
#include <gtest/gtest.h>

#include "telas/execucao/painel_fases.h"
#include "telas/execucao/painel_monitor.h"

namespace vorelian::telas {
namespace {

// Checks the plain size and scroll calculations behind the operator panels, without starting the
// app. The size functions turn a screen height, plus a second size for the monitor, into whole
// numbers, checked at a large and a small screen. The scroll function is run over a table of card
// positions.
TEST(MedidasPaineis, TelaDe1080Linhas) {
  const MedidasMonitor m = medidas_monitor(1080, 260);
  // The arrays compare only if their element types match, so these fields must be int. The outer
  // parentheses keep the commas in the braces from splitting the macro's arguments.
  EXPECT_EQ((std::array{m.f_hdr, m.f_tit, m.f_val, m.f_big}), (std::array{15, 13, 13, 16}));
  EXPECT_EQ((std::array{m.cell_sz, m.clq_sz, m.tam_mini, m.largura_legenda}),
            (std::array{28, 24, 72, 86}));
  EXPECT_EQ((std::array{m.fonte_celula, m.fonte_clique}), (std::array{9, 8}));
  EXPECT_EQ((std::array{m.espaco_sep, m.espaco_titulo, m.espaco_miniatura, m.espaco_estado,
                        m.espaco_grade}),
            (std::array{3, 12, 6, 4, 7}));
  const MedidasPainelFases f = medidas_painel_fases(1080);
  EXPECT_EQ((std::array{f.fonte_titulo, f.fonte_item, f.espaco_topo}), (std::array{13, 12, 16}));
}

TEST(MedidasPaineis, TelaPequenaFicaNosMinimos) {
  const MedidasMonitor m = medidas_monitor(480, 180);
  // Shrinking in proportion would take f_hdr from 15 to about 6 (15 * 480 / 1080); the expected 11
  // is its floor.
  EXPECT_EQ((std::array{m.f_hdr, m.f_tit, m.f_val, m.f_big, m.cell_sz, m.clq_sz, m.tam_mini,
                        m.largura_legenda, m.fonte_celula, m.fonte_clique}),
            (std::array{11, 10, 10, 12, 20, 18, 46, 72, 8, 8}));
  const MedidasPainelFases f = medidas_painel_fases(480);
  EXPECT_EQ((std::array{f.fonte_titulo, f.fonte_item, f.espaco_topo}), (std::array{10, 9, 10}));
}

TEST(RolagemDaLista, CartaoNoMeioDaVista) {
  struct Caso {
    std::int64_t total, vista, y, h;
    // Empty means no scrolling is needed, unlike 0.0, which asks for the top.
    std::optional<double> fracao;
  };
  // The halving rounds down: truncating -299 / 2 to -149 would give 1149 / 3000 in the last row.
  const Caso casos[] = {
      {500, 500, 400, 100, std::nullopt},  // everything fits
      {400, 500, 300, 100, std::nullopt},
      {2000, 500, 0, 100, 0.0},               // first card: the top
      {2000, 500, 100, 100, 0.0},             // near the top: never above it
      {2000, 500, 1000, 100, 0.4},            // (1000 - 200) / 2000
      {2000, 500, 1900, 100, 0.85},           // the last card: as far as the content goes
      {2000, 500, 2600, 100, 1.0},            // past the end: held at 1
      {3000, 301, 1000, 600, 1150.0 / 3000},  // taller than the view: (301 - 600) // 2 = -150
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(testing::Message() << c.total << " " << c.vista << " " << c.y << " " << c.h);
    const auto f = fracao_centralizada(c.total, c.vista, c.y, c.h);
    // Stops the test on a mismatch, so neither optional is dereferenced while empty.
    ASSERT_EQ(f.has_value(), c.fracao.has_value());
    if (f) {
      EXPECT_DOUBLE_EQ(*f, *c.fracao);
    }
  }
}

}  // namespace
}  // namespace vorelian::telas
