// The per-second recorder: one part-1 row per second of display, one part-2
// row per second of blank screen, and what each row holds.
#include <gtest/gtest.h>

#include "falsos.h"

namespace vorelian::sessao {
namespace {

using teste::Bancada;
using teste::fase;

TEST(Gravador, UmaLinhaPorSegundoDeCadaEstado) {
  struct Caso {
    std::int64_t n, x, ate_ms;
    std::size_t p1, p2;
  } casos[] = {
      // The phase starts with a blank row; then n rows per display, x per blank.
      {3, 2, 10000, 6, 5},
      {1, 1, 60000, 30, 31},
      {10, 0, 30000, 30, 1},
      {4, 3, 3600 * 1000, 4 * 514 + 2, 1 + 3 * 514},  // an hour: nothing lost or doubled
  };
  for (const auto& c : casos) {
    Bancada b;
    b.iniciar(Json::array({fase("CRF", {}, {{"n_segundos", c.n}, {"x_segundos", c.x}})}));
    b.ate(c.ate_ms);
    SCOPED_TRACE(c.n * 100 + c.x);
    EXPECT_EQ(b.motor->linhas_p1().size(), c.p1);
    EXPECT_EQ(b.motor->linhas_p2().size(), c.p2);
    EXPECT_EQ(b.motor->linhas_p1().back().tempo, static_cast<std::int64_t>(c.p1));
  }
}

TEST(Gravador, ConteudoDasLinhas) {
  Bancada b;
  b.figuras.ausentes = {"/f/c.png"};
  b.iniciar(Json::array({fase("FR", {{"fr_valor", "2"}},
                              {{"n_segundos", 3}, {"x_segundos", 2}, {"criterio_tempo_min", "0"}}),
                         fase("LAG", {},
                              {{"n_segundos", 3},
                               {"x_segundos", 1},
                               {"estimulos", {"/f/b.png", "/f/d.png", "/f/e.png"}}})}));
  // The very first row: phase 1, no blank screen yet, no blank click.
  EXPECT_EQ(b.motor->linhas_p2().front(), (LinhaP2{1, 0, 0}));
  b.ate(500);
  b.clicar("a.png");
  b.clicar("b.png");
  b.clicar("a.png");  // the FR 2 point
  b.clicar_vazia();
  b.ate(1000);
  const LinhaP1& l = b.motor->linhas_p1().front();
  EXPECT_EQ(l.tempo, 1);
  EXPECT_EQ(l.fase, 1);
  EXPECT_EQ(l.cliques, (std::vector<std::int64_t>{2, 1, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(l.pontos, 1);
  EXPECT_EQ(l.progresso, "FR2:0/2");
  EXPECT_EQ(l.quantidade_figuras, 2);  // c.png did not load
  EXPECT_EQ(l.figura_alvo, "a.png");
  EXPECT_EQ(l.lag_apresentado, 1);
  EXPECT_EQ(l.lag_apresentado_acumulado, 2);
  EXPECT_FALSE(l.u);
  EXPECT_EQ(l.cliques_vazia_exibicao, 1);
  int vazias = 0;
  for (int i = 0; i < 9; ++i) {
    EXPECT_EQ(l.grade[i], b.motor->posicoes()[i].empty() ? "vazio" : b.motor->posicoes()[i]);
    vazias += l.grade[i] == "vazio";
  }
  EXPECT_EQ(vazias, 7);

  b.ate(3500);
  b.motor->clicar_fora(900);
  b.ate(5000);  // the phase ends at its first check; phase 2 starts at 5.2 s
  b.ate(5200);
  EXPECT_EQ(b.motor->linhas_p2().back(), (LinhaP2{2, 2, 1}));  // the end's hide counted
  b.ate(6200);
  const LinhaP1& l2 = b.motor->linhas_p1().back();
  EXPECT_EQ(l2.tempo, 4);  // display seconds go on across phases
  EXPECT_EQ(l2.fase, 2);
  // Figures keep their columns; the new ones follow in first-seen order.
  EXPECT_EQ(l2.cliques, (std::vector<std::int64_t>{2, 1, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(b.motor->cliques_fig().back().first, "e.png");
  EXPECT_EQ(l2.figura_alvo, "—");
  EXPECT_EQ(l2.progresso, "—");
  EXPECT_EQ(l2.lag_apresentado, 0);
  EXPECT_EQ(l2.lag_apresentado_acumulado, 2);
  EXPECT_EQ(l2.cliques_vazia_exibicao, 0);
}

TEST(Gravador, UContaOsCliquesDaSessaoNasFigurasDaFase) {
  Bancada b;
  b.iniciar(Json::array({fase("CRF", {}, {{"estimulos", {"/f/a.png", "/f/b.png"}}})}));
  for (int i = 0; i < 15; ++i) b.clicar("a.png");
  for (int i = 0; i < 5; ++i) b.clicar("b.png");
  b.ate(1000);
  ASSERT_TRUE(b.motor->linhas_p1().back().u);
  EXPECT_EQ(*b.motor->linhas_p1().back().u, 0.8113);
}

TEST(Gravador, SementeReproduzASessao) {
  auto rodar = [](std::uint64_t semente) {
    Bancada b;
    b.aleatorio = AleatorioMt(semente);
    b.iniciar(
        Json::array({fase("VR", {{"vr_media", "3"}},
                          {{"n_segundos", 2},
                           {"x_segundos", 1},
                           {"criterio_tempo_min", "1"},
                           {"figura_alvo", "Sorteada"}}),
                     fase("VI", {{"vi_media", "2"}}, {{"n_segundos", 2}, {"x_segundos", 1}})}));
    for (int s = 0; s < 200; ++s) {
      b.tempo.avancar(350);
      b.motor->clicar(s % 9);
    }
    return std::tuple(b.motor->linhas_p1(), b.motor->linhas_p2(), b.motor->pontos());
  };
  EXPECT_EQ(rodar(11), rodar(11));
  EXPECT_NE(std::get<0>(rodar(11)), std::get<0>(rodar(12)));
}

}  // namespace
}  // namespace vorelian::sessao
