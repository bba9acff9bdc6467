// Rules of the experiments screen's actions: package file names (one and
// all, unique within one export), the duplication texts, the bin
// confirmation's wording, the options menu per profile, and the sizes of the
// dialogs, menu and gallery window at the screen sizes the product meets.
#include "telas/experimentos/acoes_experimentos.h"

#include <gtest/gtest.h>

#include <array>

#include "telas/quadro/i18n.h"

namespace vorelian::telas {
namespace {

using Json = nlohmann::ordered_json;

// Expects every space to become an underscore, including the two around the dash that joins the
// names, so "Treino FR" and "Aula 3" give "Treino_FR_—_Aula_3.vorx". The display name is dropped
// when it is missing, null, blank, or equal to the name once trimmed.
TEST(NomesExportacao, SuggestedNameJoinsADisplayNameThatSaysSomethingElse) {
  const struct {
    Json exp;
    const char* esperado;
  } casos[] = {
      {{{"nome", "Treino FR"}, {"nome_exibido", "Aula 3"}}, "Treino_FR_—_Aula_3.vorx"},
      {{{"nome", "Treino FR"}, {"nome_exibido", "  "}}, "Treino_FR.vorx"},
      {{{"nome", "Treino FR"}, {"nome_exibido", " Treino FR "}}, "Treino_FR.vorx"},
      {{{"nome", "Treino FR"}}, "Treino_FR.vorx"},
      {{{"nome", "Treino FR"}, {"nome_exibido", nullptr}}, "Treino_FR.vorx"},
      // Only spaces are replaced, and "/", which would name a folder here.
      {{{"nome", "a/b: c?"}}, "a_b:_c?.vorx"},
  };
  for (const auto& c : casos) EXPECT_EQ(nome_sugerido_exportacao(c.exp), c.esperado) << c.exp;
}

TEST(NomesExportacao, CleaningReplacesTheNineCharactersAndFallsBackWhenEmpty) {
  EXPECT_EQ(nome_seguro(R"(a\b/c:d*e?f"g<h>i|j)"), "a_b_c_d_e_f_g_h_i_j");
  EXPECT_EQ(nome_seguro("??"), "__");
  EXPECT_EQ(nome_seguro("  \t "), "experimento");
  EXPECT_EQ(nome_seguro("  Treino  "), "Treino");
}

// The calls share one object that remembers the names it has given out, so their order matters:
// each expected suffix depends on the lines above it.
TEST(NomesExportacao, EveryNameOfOneExportIsUnique) {
  NomesExportacao nomes;
  EXPECT_EQ(nomes.proximo({{"nome", "Treino FR"}, {"nome_exibido", "Aula 3"}}),
            "Treino FR — Aula 3.vorx");
  // A missing name and a blank one differ: without the key the result is "sem_nome", while a blank
  // value goes through cleaning and ends as "experimento".
  EXPECT_EQ(nomes.proximo({{"nome_exibido", ""}}), "sem_nome.vorx");
  EXPECT_EQ(nomes.proximo({{"nome", "  "}}), "experimento.vorx");
  EXPECT_EQ(nomes.proximo({{"nome", "??"}}), "__.vorx");
  // Names that would meet in one file: equal after cleaning, or in a folder
  // that ignores letter case.
  EXPECT_EQ(nomes.proximo({{"nome", "a:b"}}), "a_b.vorx");
  EXPECT_EQ(nomes.proximo({{"nome", "a?b"}}), "a_b_1.vorx");
  // "A_B" meets "a_b" when case is ignored, and "A_B_1" meets "a_b_1" from the line above, so the
  // first free number is 2. The name still keeps its own capitals.
  EXPECT_EQ(nomes.proximo({{"nome", "A_B"}}), "A_B_2.vorx");
  EXPECT_EQ(nomes.proximo({{"nome", "Treino FR"}, {"nome_exibido", "Aula 3"}}),
            "Treino FR — Aula 3_1.vorx");
  // A fresh export starts afresh.
  EXPECT_EQ(NomesExportacao().proximo({{"nome", "a:b"}}), "a_b.vorx");
}

// The argument is the current environment's key and `outro` is the key of the opposite one, in
// lower case. The labels and the toast carry the capitalised form, and the toast names the
// destination, not the source.
TEST(Duplicacao, TextsForEachEnvironment) {
  const TextosDuplicacao aula = textos_duplicacao("aula");
  EXPECT_EQ(aula.outro, "pesquisa");
  EXPECT_EQ(aula.radio_este, "Neste ambiente (Aula)");
  EXPECT_EQ(aula.radio_outro, "No outro ambiente (Pesquisa)");
  EXPECT_EQ(aula.toast, "Copiado para o ambiente de Pesquisa.");
  const TextosDuplicacao pesquisa = textos_duplicacao("pesquisa");
  EXPECT_EQ(pesquisa.outro, "aula");
  EXPECT_EQ(pesquisa.radio_este, "Neste ambiente (Pesquisa)");
  EXPECT_EQ(pesquisa.radio_outro, "No outro ambiente (Aula)");
  EXPECT_EQ(pesquisa.toast, "Copiado para o ambiente de Aula.");
  EXPECT_EQ(titulo_duplicacao({{"nome", "Treino"}}), "Duplicar  \u201cTreino\u201d");
}

// The count selects singular or plural. The dialog takes a fifth of the screen width, 384 of 1920,
// but 1366 would give only 273 and gets the minimum of 340. It is centred with halves rounded
// down: (1440 - 205) / 2 = 617.5 becomes 617.
TEST(LimparLixeira, MessageCountsAndSizes) {
  EXPECT_EQ(mensagem_limpar_lixeira(1),
            "Excluir permanentemente 1 experimento?\nEsta ação não pode ser desfeita.");
  EXPECT_EQ(mensagem_limpar_lixeira(3),
            "Excluir permanentemente 3 experimentos?\nEsta ação não pode ser desfeita.");
  const struct {
    int sw, sh;
    std::array<int, 8> v;  // w h x y fonte excluir_w cancelar_w btn_h
  } casos[] = {
      {1920, 1080, {384, 170, 768, 455, 15, 128, 96, 41}},
      {1366, 768, {340, 170, 513, 299, 12, 120, 90, 32}},
      {2560, 1440, {512, 205, 1024, 617, 21, 170, 128, 55}},
  };
  for (const auto& c : casos) {
    const MedidasLimparLixeira m = medidas_limpar_lixeira(c.sw, c.sh);
    EXPECT_EQ((std::array<int, 8>{m.largura, m.altura, m.x, m.y, m.fonte, m.largura_excluir,
                                  m.largura_cancelar, m.altura_botao}),
              c.v)
        << c.sw;
  }
}

// At 1080 the width is half the height (540), the dialog's height a fifth (216) and the OK button
// a tenth (108). At 768 these would be 384, 153 and 76, so the minimums 400, 160 and 90 apply. The
// text wraps 48 pixels short of the width. In the last row (399 - 400) / 2 must give -1, where
// plain integer division would give 0.
TEST(Aviso, SizesFollowTheScreenHeight) {
  const struct {
    int sw, sh;
    std::array<int, 9> v;  // fonte btn_h w h x y ok_w raio quebra
  } casos[] = {
      {1920, 1080, {16, 45, 540, 216, 690, 432, 108, 11, 492}},
      {1366, 768, {13, 36, 400, 160, 483, 304, 90, 9, 352}},
      {2560, 1440, {22, 60, 720, 288, 920, 576, 144, 15, 672}},
      // Narrower than the dialog: it starts left of the screen, rounded down.
      {399, 768, {13, 36, 400, 160, -1, 304, 90, 9, 352}},
  };
  for (const auto& c : casos) {
    const MedidasAviso m = medidas_aviso(c.sw, c.sh);
    EXPECT_EQ((std::array<int, 9>{m.fonte, m.altura_botao, m.largura, m.altura, m.x, m.y,
                                  m.largura_ok, m.raio, m.quebra}),
              c.v)
        << c.sw;
  }
}

TEST(MenuOpcoes, EntriesPerProfileAndTheFixedHistoryLabel) {
  using enum AcaoOpcoes;
  // The entries shared by all profiles, in menu order. An unknown or empty profile gets exactly
  // these; "pesquisador" adds the history and "professor" adds the history and then the manual.
  const std::vector<AcaoOpcoes> quatro{importar, importar_imagens, galeria, exportar_todos};
  EXPECT_EQ(entradas_opcoes("professor"),
            (std::vector<AcaoOpcoes>{importar, importar_imagens, galeria, exportar_todos, historico,
                                     manual}));
  EXPECT_EQ(
      entradas_opcoes("pesquisador"),
      (std::vector<AcaoOpcoes>{importar, importar_imagens, galeria, exportar_todos, historico}));
  EXPECT_EQ(entradas_opcoes("tecnico"), quatro);
  EXPECT_EQ(entradas_opcoes(""), quatro);
  EXPECT_EQ(rotulo_opcao(historico), "Histórico");
}

// The arguments are the screen height, the number of entries, then the button's x, y and width.
// Each entry takes its height plus 6, with 12 more for the whole menu: 6 * (45 + 6) + 12 = 318,
// and 267 for five entries.
TEST(MenuOpcoes, GeometryAboveTheButtonWithRightEdgesAligned) {
  const GeometriaMenu g6 = geometria_menu(1080, 6, 1000, 900, 120);
  EXPECT_EQ(g6.altura_item, 45);
  EXPECT_EQ(g6.fonte, 16);
  EXPECT_EQ(g6.altura, 318);
  EXPECT_EQ(g6.largura, 280);
  EXPECT_EQ(g6.x + g6.largura, 1000 + 120);
  EXPECT_EQ(g6.y + g6.altura, 900 - 4);
  EXPECT_EQ(geometria_menu(1080, 5, 0, 0, 0).altura, 267);
  // A button wider than the 280 minimum sets the menu's width, so with 300 both left and right
  // edges line up and x stays 500.
  const GeometriaMenu g768 = geometria_menu(768, 6, 500, 700, 300);
  EXPECT_EQ(g768.altura_item, 36);
  EXPECT_EQ(g768.fonte, 12);
  EXPECT_EQ(g768.altura, 264);
  EXPECT_EQ(g768.largura, 300);
  EXPECT_EQ(g768.x, 500);
}

// Both sides are 85% of the screen, rounded down, within bounds: 1366 gives 1161 and 768 gives
// 652. A 1920x1080 screen would give 1632x918 and is held to 1200x800, while 800x600 would give
// 680x510 and is raised to 820x600.
TEST(JanelaGaleria, SizesWithTheirBounds) {
  const struct {
    int sw, sh;
    std::array<int, 6> v;  // w h font_label font_ajuda btn_h raio
  } casos[] = {
      {1920, 1080, {1200, 800, 18, 15, 41, 10}},
      {1366, 768, {1161, 652, 13, 11, 32, 8}},
      {1024, 768, {870, 652, 13, 11, 32, 8}},
      {800, 600, {820, 600, 13, 11, 32, 8}},
  };
  for (const auto& c : casos) {
    const MedidasJanelaGaleria m = medidas_janela_galeria(c.sw, c.sh);
    EXPECT_EQ(
        (std::array<int, 6>{m.largura, m.altura, m.font_label, m.font_ajuda, m.btn_h, m.raio}), c.v)
        << c.sw;
  }
}

}  // namespace
}  // namespace vorelian::telas
