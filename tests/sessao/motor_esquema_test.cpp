// Responses, points and the timer-driven schedules (FT, VT, DRL, Ext) in
// virtual time.
#include <gtest/gtest.h>

#include "falsos.h"

namespace vorelian::sessao {
namespace {

using teste::Bancada;
using teste::fase;

TEST(Respostas, LagApresentadoEBuffer) {
  Bancada b;
  Json nomes = Json::array();
  for (char c = 'a'; c <= 'i'; ++c) nomes.push_back(std::string("/f/") + c);
  b.iniciar(Json::array({fase("LAG", {}, {{"estimulos", nomes}})}));
  std::vector<std::int64_t> lags;
  for (std::string n : {"a", "b", "c", "a", "a"}) {
    b.clicar(n);
    lags.push_back(b.motor->lag_apresentado());
  }
  EXPECT_EQ(lags, (std::vector<std::int64_t>{0, 1, 2, 2, 0}));
  for (std::string n : {"b", "c", "d", "e", "f", "g", "h", "b"}) b.clicar(n);
  b.clicar("i");  // none of the last eight
  EXPECT_EQ(b.motor->lag_apresentado(), 8);
  EXPECT_EQ(b.motor->lag_apresentado_acumulado(),
            0 + 1 + 2 + 2 + 0 + 3 + 3 + 7 + 8 + 8 + 8 + 8 + 6 + 8);
}

TEST(Respostas, CliquesForaDaGrade) {
  Bancada b;
  b.iniciar(Json::array({fase("CRF", {}, {{"n_segundos", 1}, {"x_segundos", 5}})}), true);
  b.motor->clicar_fora(900);  // the grid is showing: not a blank click
  b.ate(1000);
  for (std::int64_t x : {0, 259, 260, 1660, 1661, 1919}) b.motor->clicar_fora(x);
  b.motor->clicar(0);  // a cell press on the blank screen is no response
  EXPECT_EQ(b.motor->cliques_vazia(), 2);
  EXPECT_EQ(b.motor->cliques_fig()[0].second + b.motor->cliques_fig()[1].second +
                b.motor->cliques_fig()[2].second,
            0);
}

TEST(Pontos, RetornoVisualECriterioDeReforcos) {
  Bancada b;
  b.iniciar(Json::array({fase("CRF", {}, {{"criterio_reforcos", " 3 "}}), fase("CRF")}));
  const int celula = b.clicar("a.png");
  EXPECT_EQ(b.vista.pontos, 1);
  EXPECT_EQ(b.vista.cor_pontos, "white");
  EXPECT_EQ(b.vista.cores[celula], SentidoCelula::retorno);
  b.tempo.avancar(200);
  b.clicar("a.png");  // the same cell 200 ms later: back at rest 300 ms after the first
  b.tempo.avancar(100);
  EXPECT_EQ(b.vista.cores[celula], SentidoCelula::neutra);
  b.tempo.avancar(300);
  EXPECT_EQ(b.vista.cor_pontos, "yellow");
  // Two overlapping pulses interleave, each running to its end.
  EXPECT_EQ(b.vista.tamanhos.size(), 16u);
  EXPECT_EQ(std::vector<int>(b.vista.tamanhos.begin(), b.vista.tamanhos.begin() + 5),
            (std::vector<int>{0, 6, 14, 20, 14}));

  b.clicar("b.png");  // not the target
  b.clicar("a.png");  // the third point: the phase ends 400 ms later
  b.tempo.avancar(399);
  b.clicar("a.png");  // still counted
  EXPECT_EQ(b.motor->pontos(), 4);
  EXPECT_EQ(b.motor->reforcos_fase(), 4);
  b.tempo.avancar(1);
  EXPECT_FALSE(b.motor->grade_visivel());
  b.tempo.avancar(200);
  EXPECT_EQ(b.motor->fase_idx(), 1u);
  EXPECT_EQ(b.motor->pontos(), 4);
  EXPECT_EQ(b.motor->reforcos_fase(), 0);

  for (Json criterio : {Json(""), Json("2.5"), Json(nullptr)}) {
    Bancada c;
    c.iniciar(Json::array({fase("CRF", {}, {{"criterio_reforcos", criterio}})}));
    for (int i = 0; i < 20; ++i) c.clicar("a.png");
    c.tempo.avancar(1000);
    EXPECT_TRUE(c.motor->grade_visivel());
    EXPECT_EQ(c.fim.vezes, 0);
  }
}

TEST(EsquemasNoTempo, FtPagaACadaIntervaloComOuSemGrade) {
  Bancada b;
  b.iniciar(Json::array({fase("FT", {{"ft_segundos", "4"}},
                              {{"n_segundos", 3}, {"x_segundos", 3}, {"criterio_reforcos", "3"}}),
                         fase("CRF")}));
  b.clicar("a.png");  // responses never pay
  b.ate(3999);
  EXPECT_EQ(b.motor->pontos(), 0);
  b.ate(4000);  // during a blank: counted, no flash
  EXPECT_EQ(b.motor->pontos(), 1);
  for (const auto& sentido : b.vista.cores) EXPECT_EQ(sentido, SentidoCelula::vazia);
  b.ate(8000);  // during the display from 6 s: all nine cells flash
  EXPECT_EQ(b.motor->pontos(), 2);
  for (const auto& sentido : b.vista.cores) EXPECT_EQ(sentido, SentidoCelula::retorno);
  b.ate(8300);
  for (const auto& sentido : b.vista.cores) EXPECT_EQ(sentido, SentidoCelula::neutra);
  b.ate(12000);
  EXPECT_EQ(b.motor->pontos(), 3);
  EXPECT_TRUE(b.motor->grade_visivel());
  b.ate(12400);  // 400 ms after the third point, with no fourth interval
  EXPECT_FALSE(b.motor->grade_visivel());
  b.ate(30000);
  EXPECT_EQ(b.motor->fase_idx(), 1u);
  EXPECT_EQ(b.motor->pontos(), 3);
}

TEST(EsquemasNoTempo, FtE5SegundosEVtSomamOsTiques) {
  Bancada ft;
  ft.iniciar(Json::array({fase("FT")}), true);
  ft.ate(4999);
  EXPECT_EQ(ft.motor->pontos(), 0);
  EXPECT_EQ(ft.vista.progresso, "4.9 / 5s");
  ft.ate(5000);
  EXPECT_EQ(ft.motor->pontos(), 1);
  ft.ate(3600 * 1000);
  EXPECT_EQ(ft.motor->pontos(), 720);  // no drift over an hour

  Bancada vt;
  vt.iniciar(Json::array({fase("VT", {{"vt_lista", "1, 3"}})}));
  const auto primeiro = vt.motor->estado_esquema()->lista[0];
  std::vector<std::int64_t> quando;
  for (std::int64_t t = 100; t <= 8000; t += 100) {
    vt.ate(t);
    if (vt.motor->pontos() > static_cast<std::int64_t>(quando.size())) quando.push_back(t);
  }
  const std::int64_t a = primeiro * 1000, outro = (primeiro == 1 ? 3 : 1) * 1000;
  EXPECT_EQ(quando, (std::vector<std::int64_t>{a, a + outro, 2 * a + outro, 2 * a + 2 * outro}));
}

TEST(EsquemasNoTempo, DrlContaSoOTempoDeGrade) {
  // DRL 4 s with 3 s displays and 2 s blanks: the pause completes during the
  // second display (it starts at 5 s; 3.1 s counted there already).
  Bancada b;
  b.iniciar(
      Json::array({fase("DRL", {{"drl_segundos", "4"}}, {{"n_segundos", 3}, {"x_segundos", 2}})}),
      true);
  b.ate(4000);
  EXPECT_EQ(b.motor->estado_esquema()->ms, 3000);
  b.ate(5899);
  EXPECT_TRUE(b.motor->estado_esquema()->esperando);
  b.ate(5900);
  EXPECT_FALSE(b.motor->estado_esquema()->esperando);
  EXPECT_EQ(b.vista.status.back(), (std::pair<std::string, std::string>{"DISPONÍVEL", "lime"}));
  b.clicar("b.png");  // non-target: no point, no reset
  EXPECT_EQ(b.motor->pontos(), 0);
  EXPECT_FALSE(b.motor->estado_esquema()->esperando);
  b.clicar("a.png");
  EXPECT_EQ(b.motor->pontos(), 1);
  EXPECT_TRUE(b.motor->estado_esquema()->esperando);
  EXPECT_EQ(b.vista.status.back().first, "aguardando...");

  b.ate(7000);
  b.clicar("a.png");  // too early: reset, no point
  EXPECT_EQ(b.motor->pontos(), 1);
  EXPECT_EQ(b.vista.status.back(), (std::pair<std::string, std::string>{"zerado!", "red"}));
  EXPECT_EQ(b.motor->estado_esquema()->ms, 100);  // the restarted chain ticks at once
  b.ate(7600);
  EXPECT_EQ(b.vista.status.back(), (std::pair<std::string, std::string>{"aguardando...", "gray"}));
}

TEST(EsquemasNoTempo, ExtEncerraPorInatividade) {
  struct Caso {
    Json inatividade;
    std::int64_t resposta_ms;  // -1: no response on a figure
    std::int64_t fim_ms;       // -1: no end within an hour
  } casos[] = {{"2", -1, 120000},
               {"2", 30000, 150000},
               {"2", 30100, 150500},
               {"", 30000, -1},
               {"2.5", -1, -1}};
  for (const auto& c : casos) {
    Bancada b;
    b.iniciar(Json::array({fase("Ext", {{"ext_inatividade", c.inatividade}},
                                {{"n_segundos", 5}, {"x_segundos", 5}})}));
    SCOPED_TRACE(c.resposta_ms);
    b.ate(1000);
    b.clicar_vazia();  // empty cells and blank clicks do not reset the time
    b.ate(6000);
    b.motor->clicar_fora(900);
    if (c.resposta_ms >= 0) {
      b.ate(c.resposta_ms);
      ASSERT_NE(b.clicar("a.png"), -1);
    }
    b.ate(3600 * 1000);
    if (c.fim_ms < 0) {
      EXPECT_EQ(b.fim.vezes, 0);
      continue;
    }
    EXPECT_EQ(b.fim.quando, b.inicio + milliseconds(c.fim_ms));
    EXPECT_EQ(b.motor->pontos(), 0);
  }
}

TEST(Monitor, ModeloDaFaseEmCurso) {
  Bancada b;
  b.iniciar(Json::array({fase("FR", {{"fr_valor", "2"}},
                              {{"criterio_reforcos", "10"}, {"criterio_tempo_min", "5"}}),
                         fase("Ext", {}, {{"criterio_reforcos", "10"}, {"criterio_tempo_min", ""}}),
                         fase("LAG", {{"lag_n", "4"}})}),
            true);
  EXPECT_EQ(b.vista.fases_marcadas, (std::vector<std::size_t>{0}));
  EXPECT_EQ(b.vista.alvos_mini, (std::vector<std::string>{"/f/a.png"}));
  b.clicar("a.png");
  b.clicar("b.png");
  b.ate(65900);
  ASSERT_TRUE(b.vista.monitor);
  const ModeloMonitor& m = *b.vista.monitor;
  EXPECT_EQ(m.fase, "1 de 3");
  EXPECT_EQ(m.esquema, "FR  n=2");
  EXPECT_EQ(m.n_visivel, "1000s");
  EXPECT_EQ(m.x_intervalo, "0s");
  EXPECT_EQ(m.criterio, "10 ref / 5 min");
  EXPECT_TRUE(m.secao_alvo);
  EXPECT_EQ(m.alvo_nome, "a.png");
  EXPECT_EQ(m.alvo_tipo, "Fixa");
  EXPECT_FALSE(m.secao_lag);
  EXPECT_EQ(m.reforcos, "0 / 10");
  EXPECT_EQ(m.tempo_fase, "1:05");
  EXPECT_EQ(m.cl_alvo, "1");
  EXPECT_EQ(m.cl_outros, "1");
  EXPECT_EQ(m.cl_vazia, "0");
  for (int i = 0; i < 9; ++i) {
    const std::string& nome = b.motor->posicoes()[i];
    EXPECT_EQ(m.posicoes[i].texto, std::to_string(i + 1));
    EXPECT_EQ(m.posicoes[i].sentido, nome.empty()      ? SentidoCelula::vazia
                                     : nome == "a.png" ? SentidoCelula::alvo
                                                       : SentidoCelula::neutra);
    EXPECT_EQ(m.cliques[i].texto, nome.empty() ? "—" : nome == "c.png" ? "0" : "1");
  }
  EXPECT_EQ(b.vista.progresso, "FR2: 1/2 resp");
  EXPECT_EQ(b.vista.estado_grade, true);
  // Refreshed every 200 ms.
  const int antes = b.vista.monitores;
  b.tempo.avancar(1000);
  EXPECT_EQ(b.vista.monitores - antes, 5);

  b.ate(300000 + 1000000);  // the time criterion ends phase 1 at its display's end
  EXPECT_EQ(b.motor->fase_idx(), 1u);
  EXPECT_EQ(b.vista.monitor->criterio, "—");
  EXPECT_FALSE(b.vista.monitor->secao_alvo);
  EXPECT_FALSE(b.vista.monitor->secao_reforcos);
  EXPECT_EQ(b.vista.monitor->esquema, "Ext  inat=—");
  EXPECT_EQ(b.vista.monitor->cl_alvo, "0");
  EXPECT_EQ(b.vista.monitor->cl_outros, "2");
}

}  // namespace
}  // namespace vorelian::sessao
