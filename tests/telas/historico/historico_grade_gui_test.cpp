// The history table on a long list: only a screenful of rows exists, the
// wheel and the scrollbar move the records through them, and a click or the
// highlight always means the record shown in that row.
#include <gtest/gtest.h>

#include "plataforma/kit/janela.h"
#include "plataforma/tk/apoio/tk_teste.h"
#include "telas/historico/historico_grade.h"

namespace vorelian::teste {
namespace {

using Json = nlohmann::ordered_json;
using telas::GradeHistorico;

class Grade : public TesteComTk {
 protected:
  Grade() {
    raiz.geometria(1366, 768, 0, 0);
    grade = &kit::criar<GradeHistorico>(raiz, 768, 1366, [this](const Json& r) {
      escolhidos.push_back(r["sujeito"].get<std::string>());
    });
    grade->pack({.preencher = "both", .expandir = true});
    std::vector<Json> registros;
    for (int i = 0; i < N; ++i)
      registros.push_back({{"sujeito", "S" + std::to_string(i)}, {"concluido", i % 3 == 0}});
    grade->mostrar(std::make_shared<const std::vector<Json>>(std::move(registros)));
    // Not painted before its height says how many rows it needs.
    EXPECT_FALSE(grade->pintada());
    mostrar(grade->tk());
    rodar_ate([&] { return grade->pintada(); });
  }
  // Turns the wheel over the top row and lets the rows fill.
  void rodar_roda(int passos) {
    rolar(grade->linha(0).tk(), passos);
    ASSERT_TRUE(rodar_ate([&] { return grade->pintada(); }));
  }
  std::string sujeito(size_t k) { return grade->celula(k, 3).texto(); }

  static constexpr int N = 5000;
  kit::Janela raiz;
  GradeHistorico* grade = nullptr;
  std::vector<std::string> escolhidos;
};

TEST_F(Grade, ScrollsThousandsOfRecordsThroughAScreenfulOfRows) {
  // 768 high, rows of 32: about 23 rows under the header, whatever N is.
  const size_t mostradas = grade->linhas_mostradas();
  EXPECT_GE(mostradas, 20u);
  EXPECT_LE(mostradas, 25u);
  EXPECT_EQ(sujeito(0), "S0");

  rodar_roda(-2);  // two notches down
  EXPECT_EQ(grade->primeira(), 6u);
  EXPECT_EQ(sujeito(0), "S6");
  EXPECT_EQ(grade->linha(0).cor(), "gray12");  // record 6 is even
  EXPECT_EQ(grade->celula(0, 6).texto(), "✓");
  EXPECT_EQ(grade->celula(1, 6).texto(), "✗");

  // A click means the record in that row; the highlight follows the record.
  clicar(grade->celula(2, 0).desenho());
  EXPECT_EQ(escolhidos, std::vector<std::string>{"S8"});
  EXPECT_EQ(grade->linha(2).cor(), "gray25");
  rodar_roda(1);
  EXPECT_EQ(grade->primeira(), 3u);
  EXPECT_EQ(grade->linha(5).cor(), "gray25");
  EXPECT_EQ(grade->linha(2).cor(), "gray11");

  // Never above the first record, never past the point where the last shows whole.
  rodar_roda(10);
  EXPECT_EQ(grade->primeira(), 0u);
  grade->barra().comando()({tk::Obj("moveto"), tk::Obj(1.0)});
  ASSERT_TRUE(rodar_ate([&] { return grade->pintada(); }));
  const size_t ultima = grade->primeira();
  EXPECT_GT(ultima, N - mostradas);
  EXPECT_EQ(sujeito(N - 1 - ultima), "S4999");
  grade->rolar(1);
  EXPECT_EQ(grade->primeira(), ultima);
  ASSERT_TRUE(rodar_ate([&] { return grade->pintada(); }));
  EXPECT_GT(grade->barra().obter().first, 0.99);

  // A new list starts at the top with nothing highlighted.
  grade->mostrar(std::make_shared<const std::vector<Json>>(std::vector<Json>{{{"sujeito", "novo"}}}));
  ASSERT_TRUE(rodar_ate([&] { return grade->pintada(); }));
  EXPECT_EQ(grade->primeira(), 0u);
  EXPECT_EQ(grade->linhas_mostradas(), 1u);
  EXPECT_EQ(grade->selecionado(), std::nullopt);
  EXPECT_EQ(grade->barra().obter(), (std::pair{0.0, 1.0}));
}

}  // namespace
}  // namespace vorelian::teste
