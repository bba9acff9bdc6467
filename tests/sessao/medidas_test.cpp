// Session screen sizes and the phase-card texts of the operator's phase list.
#include "sessao/medidas.h"

#include <gtest/gtest.h>

#include "sessao/textos.h"

namespace vorelian::sessao {
namespace {

// The rows show what each input drives. Fonts and padding follow the height, so 1366x768 and
// 1024x768 share 17, 25, 9 and 6. The panel takes width only when `pre` is set. Picture width is
// height times proportion, cut to a whole number: 226 * 4/3 gives 301. The minimum height of 50
// wins over the screen width, so a proportion of 8 gives 400 on a screen 300 wide.
TEST(Medidas, ExemplosDeTelas) {
  struct Caso {
    std::int64_t sw, sh;
    const char* modo;
    bool pre;
    double proporcao;
    MedidasTela m;
  } casos[] = {
      {1920, 1080, "tela_cheia", false, 1.0, {24, 36, 12, 9, 0, 226, 226}},
      {1920, 1080, "tela_cheia", true, 800.0 / 600, {24, 36, 12, 9, 260, 301, 226}},
      {1920, 1080, "maximizado", true, 800.0 / 600, {24, 36, 12, 9, 260, 276, 207}},
      {1366, 768, "maximizado", true, 1.0, {17, 25, 9, 6, 195, 142, 142}},
      {1024, 768, "maximizado", true, 1920.0 / 1080, {17, 25, 9, 6, 180, 190, 107}},
      {800, 600, "tela_cheia", false, 1.0, {14, 20, 9, 5, 0, 126, 126}},
      {300, 600, "tela_cheia", false, 8.0, {14, 20, 9, 5, 0, 400, 50}},  // never below 50
  };
  for (const auto& c : casos) {
    // Height goes before width here, the reverse of the table's order. Both are the same integer
    // type, so a swap would still compile.
    const MedidasTela m = calcular_medidas(c.sh, c.sw, c.modo, c.pre, c.proporcao);
    SCOPED_TRACE(std::to_string(c.sw) + "x" + std::to_string(c.sh) + " " + c.modo);
    EXPECT_EQ(m.font_titulo, c.m.font_titulo);
    EXPECT_EQ(m.font_pontos, c.m.font_pontos);
    EXPECT_EQ(m.font_esc, c.m.font_esc);
    EXPECT_EQ(m.cell_pad, c.m.cell_pad);
    EXPECT_EQ(m.painel_w, c.m.painel_w);
    EXPECT_EQ(m.figura_w, c.m.figura_w);
    EXPECT_EQ(m.figura_h, c.m.figura_h);
  }
  // The button is the picture plus padding on both sides: 226 + 2 * 9.
  EXPECT_EQ(calcular_medidas(1080, 1920, "tela_cheia", false, 1.0).botao_w(), 244);
  EXPECT_EQ(calcular_medidas(1080, 1920, "maximizado", false, 1.0).figura_h, 207);
}

TEST(CartaoFase, LinhasDeDetalhe) {
  const Json fr = {{"esquema", "FR"},
                   {"params", {{"fr_valor", "5"}}},
                   {"n_segundos", 5},
                   {"x_segundos", 2},
                   {"criterio_reforcos", " 25 "},
                   {"criterio_tempo_min", "5"},
                   {"estimulos", {"/a.png"}},
                   {"figura_alvo", ""},
                   {"tipo_entre_fases", "Só texto"}};
  // The criterion is trimmed before display, and an empty figura_alvo still gets its line because
  // the key is present.
  EXPECT_EQ(detalhes_fase(fr),
            (std::vector<std::string>{"Esquema:  FR  n=5", "Grade visível: 5s  |  Intervalo: 2s",
                                      "Critério: 25 ref / 5 min", "Figuras:  1 estímulo",
                                      "Figura-alvo: ", "Entre fases: Só texto"}));
  // Absent keys behave differently from empty ones: no figura_alvo drops that line, a missing
  // n_segundos shows as "?", and a missing x_segundos as 0. With one criterion there is no " / "
  // separator.
  const Json lag = {{"esquema", "LAG"}, {"criterio_tempo_min", "5"}};
  EXPECT_EQ(detalhes_fase(lag),
            (std::vector<std::string>{"Esquema:  LAG", "Grade visível: ?s  |  Intervalo: 0s",
                                      "Critério: 5 min", "Figuras:  0 estímulos",
                                      "Entre fases: Sem texto"}));
  EXPECT_EQ(detalhes_fase(Json::object())[0], "Esquema:  CRF");
  // With neither criterion stored, the line stays and shows a dash, so later lines keep their
  // positions.
  EXPECT_EQ(detalhes_fase(Json::object())[2], "Critério: —");
  EXPECT_EQ(rotulo_numero_fases(1), "1 fase");
  EXPECT_EQ(rotulo_numero_fases(0), "0 fases");
}

}  // namespace
}  // namespace vorelian::sessao
