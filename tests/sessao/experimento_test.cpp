// Experiment-wide facts: usage-event values and the pictures' aspect ratio.
#include "sessao/experimento.h"

#include <gtest/gtest.h>

#include "falsos.h"
#include "sessao/figuras.h"

namespace vorelian::sessao {
namespace {

// Pictures are told apart by full path: /a/x.png counts once although two phases use it, while
// /b/x.png counts separately. The stored 7 is not a path and adds nothing, which leaves three.
TEST(Experimento, EsquemasEFigurasDistintos) {
  const Json fases = {{{"esquema", "FR"}, {"estimulos", {"/a/x.png", "/a/y.png"}}},
                      {{"esquema", "FR"}, {"estimulos", {"/a/x.png", "/b/x.png"}}},
                      {{"esquema", "VI"}},
                      {{"estimulos", {7}}}};
  // Schedules come back in order of first appearance, and the phase that has none contributes an
  // empty string.
  EXPECT_EQ(esquemas_distintos(fases), Json({"FR", "VI", ""}));
  EXPECT_EQ(figuras_distintas(fases), 3);
  EXPECT_EQ(esquemas_distintos(Json::array()), Json::array());
  EXPECT_EQ(figuras_distintas(Json::array()), 0);
}

TEST(Experimento, ProporcaoDaPrimeiraFiguraExistente) {
  teste::FigurasFalsas f;
  f.proporcoes = {{"/b.png", 4.0 / 3.0}, {"/c.png", 2.0}};
  const Json fases = {{{"estimulos", {"/a.png", "/b.png"}}}, {{"estimulos", {"/c.png"}}}};
  // With /a.png absent the search moves on to /b.png, giving 4/3 and not the 2.0 of the later
  // phase.
  f.ausentes = {"/a.png"};
  EXPECT_DOUBLE_EQ(proporcao_figuras(fases, f), 4.0 / 3.0);
  f.quebradas = {"/b.png"};  // the first existing file decides, even unreadable
  EXPECT_DOUBLE_EQ(proporcao_figuras(fases, f), 1.0);
  EXPECT_DOUBLE_EQ(proporcao_figuras(Json::array(), f), 1.0);
}

TEST(Experimento, RespostaEntreFasesDepoisDoFimNaoEGravada) {
  teste::Bancada b;
  // One point completes the first phase. The second gives the engine somewhere to go, so an
  // accepted answer would show in fase_idx.
  b.iniciar(Json::array({teste::fase("CRF", {},
                                     {{"criterio_reforcos", "1"},
                                      {"tipo_entre_fases", "Só texto"},
                                      {"texto_entre_fases", "t"}}),
                         teste::fase("CRF")}));
  b.clicar("a.png");
  b.tempo.avancar(400);
  ASSERT_TRUE(b.vista.entre);
  b.motor->parar();
  ASSERT_TRUE(b.motor->encerrar());
  b.motor->continuar_entre_fases("");
  b.tempo.avancar(1000);
  EXPECT_TRUE(b.motor->linhas_p3().empty());
  EXPECT_EQ(b.motor->fase_idx(), 0u);
  EXPECT_EQ(b.motor->total_respostas(), 1);
  // Time after encerrar still counts: 1700 ms is cut down to 1, whereas the 700 ms before it would
  // give 0.
  EXPECT_EQ(b.motor->segundos_de_sessao(), 1);  // 0.3 + 0.4 + 1.0 s
}

}  // namespace
}  // namespace vorelian::sessao
