// The operator monitor's model for every schedule, and its miniature grids
// across a blank screen.
#include <gtest/gtest.h>

#include "falsos.h"

namespace vorelian::sessao {
namespace {

using teste::Bancada;
using teste::fase;

struct CasoEsquema {
  const char* codigo;
  Json params;
  const char* esquema;
  const char* criterio;
  bool secao_alvo;
  bool secao_lag;
  bool secao_reforcos;
};

// The rows that depend on the schedule, at the first refresh of the phase,
// with both ending criteria set: 10 reinforcers, 5 minutes.
TEST(MonitorModelo, LinhasDeCadaEsquema) {
  const CasoEsquema casos[] = {
      {"CRF", Json::object(), "CRF", "10 ref / 5 min", true, false, true},
      {"FR", {{"fr_valor", "3"}}, "FR  n=3", "10 ref / 5 min", true, false, true},
      {"VR", {{"vr_media", "4"}}, "VR  m=4", "10 ref / 5 min", true, false, true},
      {"FI", {{"fi_segundos", "10"}}, "FI  10s", "10 ref / 5 min", true, false, true},
      {"VI", {{"vi_media", "8"}}, "VI  m=8s", "10 ref / 5 min", true, false, true},
      {"FT", {{"ft_segundos", "5"}}, "FT  5s", "10 ref / 5 min", true, false, true},
      {"VT", {{"vt_media", "6"}}, "VT  m=6s", "10 ref / 5 min", true, false, true},
      {"DRL", {{"drl_segundos", "3"}}, "DRL  min=3s", "10 ref / 5 min", true, false, true},
      {"DRH",
       {{"drh_janela", "10"}, {"drh_respostas", "4"}},
       "DRH  j=10s/4r",
       "10 ref / 5 min",
       true,
       false,
       true},
      {"Ext", {{"ext_inatividade", "2"}}, "Ext  inat=2min", "5 min", false, false, false},
      {"LAG", {{"lag_n", "2"}}, "LAG", "10 ref / 5 min", false, true, true},
  };
  for (const CasoEsquema& c : casos) {
    SCOPED_TRACE(c.codigo);
    Bancada b;
    b.iniciar(Json::array({fase(c.codigo, c.params,
                                {{"criterio_reforcos", " 10 "}, {"criterio_tempo_min", "5"}})}),
              true);
    ASSERT_TRUE(b.vista.monitor);
    const ModeloMonitor& m = *b.vista.monitor;
    EXPECT_EQ(m.fase, "1 de 1");
    EXPECT_EQ(m.esquema, c.esquema);
    EXPECT_EQ(m.criterio, c.criterio);
    EXPECT_EQ(m.secao_alvo, c.secao_alvo);
    EXPECT_EQ(m.secao_lag, c.secao_lag);
    EXPECT_EQ(m.secao_reforcos, c.secao_reforcos);
    if (c.secao_alvo) {
      EXPECT_EQ(m.alvo_nome, "a.png");
      EXPECT_EQ(m.alvo_tipo, "Fixa");
    }
    if (c.secao_lag) {
      EXPECT_EQ(m.lag_apresentado, "0 / 2");
    }
    if (c.secao_reforcos) {
      EXPECT_EQ(m.reforcos, "0 / 10");
    }
    EXPECT_EQ(m.tempo_fase, "0:00");
    EXPECT_FALSE(b.vista.progresso.empty());
  }
}

// A phase record with nothing but its pictures.
TEST(MonitorModelo, FaseSemCamposMostraOsPadroes) {
  Bancada b;
  b.iniciar(Json::array({{{"estimulos", {"/f/a.png"}}}}), true);
  ASSERT_TRUE(b.vista.monitor);
  const ModeloMonitor& m = *b.vista.monitor;
  EXPECT_EQ(m.esquema, "—");
  EXPECT_EQ(m.n_visivel, "?s");
  EXPECT_EQ(m.x_intervalo, "0s");
  EXPECT_EQ(m.criterio, "—");
  EXPECT_EQ(m.alvo_tipo, "—");
  EXPECT_EQ(m.reforcos, "0");
}

// Without a target nothing is coloured as one; on the blank screen every
// position goes dark while the counts stay with the last display's cells.
TEST(MonitorModelo, GradesMiniSemAlvoENaTelaVazia) {
  Bancada b;
  b.iniciar(Json::array({fase("LAG", {{"lag_n", "4"}}, {{"n_segundos", 2}, {"x_segundos", 3}})}),
            true);
  b.clicar("a.png");
  b.clicar("a.png");
  b.clicar("b.png");
  b.ate(1000);
  EXPECT_EQ(b.vista.monitor->cl_alvo, "0");
  EXPECT_EQ(b.vista.monitor->cl_outros, "3");
  EXPECT_EQ(b.vista.monitor->lag_apresentado, "2 / 4");  // b was not among the last two
  const auto posicoes = b.motor->posicoes();
  for (int i = 0; i < 9; ++i) {
    EXPECT_NE(b.vista.monitor->posicoes[i].sentido, SentidoCelula::alvo);
    EXPECT_NE(b.vista.monitor->cliques[i].sentido, SentidoCelula::alvo);
  }

  b.ate(2400);  // blank screen
  ASSERT_FALSE(b.motor->grade_visivel());
  EXPECT_EQ(b.vista.estado_grade, false);
  for (int i = 0; i < 9; ++i) {
    SCOPED_TRACE(i);
    const CelulaMini& pos = b.vista.monitor->posicoes[i];
    EXPECT_EQ(pos, (CelulaMini{std::to_string(i + 1), SentidoCelula::oculta}));
    const std::string& nome = posicoes[i];
    const CelulaMini& clq = b.vista.monitor->cliques[i];
    EXPECT_EQ(clq.texto, nome.empty() ? "—" : nome == "a.png" ? "2" : nome == "b.png" ? "1" : "0");
    EXPECT_EQ(clq.sentido, nome.empty() ? SentidoCelula::vazia : SentidoCelula::neutra);
  }
}

// Outside a pre-test the panels hear nothing, not even a DRL status.
TEST(MonitorModelo, SessaoComumNaoTemMonitor) {
  Bancada b;
  b.iniciar(
      Json::array({fase("DRL", {{"drl_segundos", "1"}}, {{"n_segundos", 1}, {"x_segundos", 1}})}));
  b.clicar("a.png");
  b.clicar("a.png");  // too soon: a pre-test would show a status
  b.ate(2500);
  EXPECT_FALSE(b.vista.monitor);
  EXPECT_TRUE(b.vista.fases_marcadas.empty());
  EXPECT_TRUE(b.vista.alvos_mini.empty());
  EXPECT_TRUE(b.vista.progresso.empty());
  EXPECT_TRUE(b.vista.status.empty());
  EXPECT_FALSE(b.vista.estado_grade);
}

}  // namespace
}  // namespace vorelian::sessao
