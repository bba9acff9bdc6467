// The kit's pieces that need no display: rounded outlines, the split of
// display text around characters above U+FFFF, glyph rendering, fonts and
// scaling.
#include <gtest/gtest.h>

#include <algorithm>

#include "plataforma/kit/escala.h"
#include "plataforma/kit/fonte.h"
#include "plataforma/kit/forma.h"
#include "plataforma/kit/glifos.h"
#include "plataforma/kit/simbolos.h"

namespace vorelian::kit {
namespace {

TEST(Forma, ContornoFicaDentroDoRetanguloETocaOsQuatroLados) {
  const auto p = retangulo_arredondado(10, 20, 110, 60, 12);
  ASSERT_FALSE(p.empty());
  double xmin = 1e9, xmax = -1e9, ymin = 1e9, ymax = -1e9;
  for (size_t i = 0; i < p.size(); i += 2) {
    xmin = std::min(xmin, p[i]), xmax = std::max(xmax, p[i]);
    ymin = std::min(ymin, p[i + 1]), ymax = std::max(ymax, p[i + 1]);
  }
  EXPECT_DOUBLE_EQ(xmin, 10);
  EXPECT_DOUBLE_EQ(xmax, 110);
  EXPECT_NEAR(ymin, 20, 1e-9);
  EXPECT_NEAR(ymax, 60, 1e-9);
}

TEST(Forma, RaioGrandeDemaisViraMeiaAlturaERaioZeroDaQuatroCantos) {
  // A pill: with the radius clamped to 10, no point leaves the 40 x 20 box.
  for (double v : retangulo_arredondado(0, 0, 40, 20, 100)) EXPECT_LE(v, 40 + 1e-9);
  EXPECT_EQ(retangulo_arredondado(0, 0, 40, 20, 0),
            (std::vector<double>{0, 0, 40, 0, 40, 20, 0, 20}));
  EXPECT_TRUE(retangulo_arredondado(5, 5, 5, 30, 4).empty());
}

TEST(Simbolos, SeparaCaracteresAcimaDoPlanoBasico) {
  struct Caso {
    std::string texto;
    std::vector<Trecho> esperado;
  } casos[] = {
      {"Pasta", {{"Pasta", 0}}},
      {"📁  Alterar pasta...", {{"", 0x1F4C1}, {"  Alterar pasta...", 0}}},
      {"a🔒b👁", {{"a", 0}, {"", 0x1F512}, {"b", 0}, {"", 0x1F441}}},
      // Presentation selectors and joiners are not drawn.
      {"⚠️  Senha", {{"⚠  Senha", 0}}},
      {"", {}},
      // A broken byte passes through as text.
      {"x\xffy", {{"x\xffy", 0}}},
  };
  for (const auto& c : casos) {
    EXPECT_EQ(separar_simbolos(c.texto), c.esperado) << c.texto;
    EXPECT_EQ(tem_simbolos(c.texto),
              std::any_of(c.esperado.begin(), c.esperado.end(), [](auto& t) { return t.simbolo; }))
        << c.texto;
  }
}

TEST(Glifos, CadeadoViraImagemNaCorPedidaComAlturaDaLinha) {
  const auto img = renderizar_simbolo(0x1F512, 24, {200, 100, 50}, 30, 24);
  ASSERT_TRUE(img.has_value());
  EXPECT_EQ(img->altura, 30);
  EXPECT_GT(img->largura, 10);
  ASSERT_EQ(img->rgba.size(), static_cast<size_t>(img->largura) * 30 * 4);
  int cobertos = 0;
  for (size_t i = 0; i < img->rgba.size(); i += 4) {
    if (img->rgba[i + 3] == 0) continue;
    ++cobertos;
    EXPECT_EQ(img->rgba[i], 200);
    EXPECT_EQ(img->rgba[i + 2], 50);
  }
  // A real glyph covers a good part of its box, unlike an empty one.
  EXPECT_GT(cobertos, img->largura * 30 / 10);
}

TEST(Glifos, SemFonteOuTamanhoInvalidoNaoHaImagem) {
  EXPECT_FALSE(renderizar_simbolo(0x10FFFD, 24, {}, 30, 24).has_value());  // private use
  EXPECT_FALSE(renderizar_simbolo(0x1F512, 0, {}, 30, 24).has_value());
}

TEST(Fonte, FamiliaPadraoValeSoParaFontesSemFamilia) {
  definir_familia_padrao("Inter");
  const Fonte sem_familia{.tamanho = 18, .peso = Peso::negrito};
  const Fonte vazia{.familia = "", .tamanho = 18};
  const Fonte serifada{.familia = "Source Serif 4", .tamanho = 64};
  definir_familia_padrao("Outra");
  EXPECT_EQ(sem_familia.familia, "Inter");  // taken when made
  EXPECT_EQ(vazia.familia, "");
  EXPECT_EQ(serifada.familia, "Source Serif 4");
  EXPECT_EQ(descricao_tk(sem_familia), (std::vector<std::string>{"Inter", "-18", "bold", "roman"}));
  definir_familia_padrao("");
}

TEST(Escala, TamanhosEFontesSeguemOFator) {
  definir_fator_escala(1.5);
  EXPECT_EQ(escalar(100), 150);
  EXPECT_EQ(descricao_tk(Fonte{.familia = "Inter", .tamanho = 10, .sublinhado = true})[1], "-15");
  definir_fator_escala(1.0);
  EXPECT_DOUBLE_EQ(fator_escala(), 1.0);
}

}  // namespace
}  // namespace vorelian::kit
