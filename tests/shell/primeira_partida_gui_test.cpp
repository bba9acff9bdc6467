// The first start of a fresh installation, as a new user meets it: the real
// program on an X server of its own (bare, and under a window manager), its
// first-run question found on the screen by its title, its pixels checked
// where the question stands, and its confirm button clicked with real X
// input. Nothing in the test raises, maps or focuses a window.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "suporte/programa_x.h"

namespace vorelian::teste {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr Rgb8 AZUL_CONFIRMAR{0x2B, 0x5E, 0xA7};
constexpr Rgb8 FUNDO{0x1A, 0x1A, 0x1A};  // gray10: the screens' and the dialogs' background

struct Caso {
  int largura, altura;
  const char* gerenciador;  // empty: a bare X server
};

void PrintTo(const Caso& c, std::ostream* os) {
  *os << c.largura << "x" << c.altura << (c.gerenciador[0] ? " under " : " bare") << c.gerenciador;
}

class PrimeiraPartida : public ::testing::TestWithParam<Caso> {
 protected:
  PastasTeste pastas;
};

nlohmann::json config(const fs::path& instalacao) {
  std::ifstream f(instalacao / "dados" / "config.json");
  return nlohmann::json::parse(f, nullptr, false);
}

// Whether the window `principal` was restacked (or moved) after the last
// top-level window other than it and `pergunta` left the screen.
bool levantada_depois_da_saida(const std::vector<ProgramaX::MudancaPilha>& mudancas,
                               unsigned long principal, unsigned long pergunta) {
  bool depois = false;
  for (const auto& m : mudancas) {
    if (m.tipo == ProgramaX::Mudanca::saiu && m.id != principal && m.id != pergunta) {
      depois = false;
    } else if (m.tipo == ProgramaX::Mudanca::configurada && m.id == principal) {
      depois = true;
    }
  }
  return depois;
}

TEST_P(PrimeiraPartida, QuestionIsOnScreenAboveTheFullScreenWindowAndTakesARealClick) {
  const Caso caso = GetParam();
  ProgramaX x(pastas, caso.largura, caso.altura, caso.gerenciador);
  x.iniciar();

  const std::string titulo = "Vorelian™ — Configuração Inicial";
  ASSERT_TRUE(x.esperar_janela(titulo, 90s)) << "the first-run question never appeared";
  unsigned long principal = 0, pergunta = 0;
  for (const auto& j : x.pilha()) {
    if (j.classe == "Vorelian") principal = j.id;
    if (j.titulo == titulo) pergunta = j.id;
  }
  ASSERT_NE(principal, 0u);
  ASSERT_NE(pergunta, 0u);
  // The splash goes away after the question appeared, and the full-screen
  // window is raised again then: the question must stay above it.
  ASSERT_TRUE(esperar_ate(
      [&] {
        return x.dialogos_visiveis() == 1 &&
               levantada_depois_da_saida(x.mudancas(), principal, pergunta);
      },
      60s))
      << "the splash never closed, or the full-screen window was not raised after it";
  ASSERT_TRUE(esperar_ate(
      [&] {
        const auto pilha = x.pilha();
        return !pilha.empty() && pilha.back().id == pergunta;
      },
      20s))
      << "the question is not above the full-screen window";

  // Drawn once the program has had the time to: a busy machine draws late.
  std::optional<Retangulo> agora, botao;
  int pixels = 0;
  const bool desenhada = esperar_ate(
      [&] {
        agora = x.esperar_janela(titulo, 1s);
        botao = agora ? x.procurar_cor(*agora, AZUL_CONFIRMAR, &pixels) : std::nullopt;
        return botao && pixels > 2000;
      },
      60s);
  x.fotografar("primeira_partida_" + std::to_string(caso.largura) + "_" +
               (caso.gerenciador[0] ? caso.gerenciador : "nu"));
  ASSERT_TRUE(desenhada) << "the question's pixels are not on the screen";
  // The whole button inside the question, with its margin below it; and the
  // question's edge seen all around it: it has the screen's own dark
  // background, so without a frame of its own nothing shows where it ends.
  EXPECT_LT(botao->baixo(), agora->baixo() - 4) << "the button is cut by the lower edge";
  EXPECT_GT(botao->y, agora->y);
  const auto fundo = [](Rgb8 c) { return c.r == FUNDO.r && c.g == FUNDO.g && c.b == FUNDO.b; };
  for (const Retangulo& borda : {Retangulo{agora->x, agora->y, agora->largura, 1},
                                 Retangulo{agora->x, agora->baixo() - 1, agora->largura, 1},
                                 Retangulo{agora->x, agora->y, 1, agora->altura},
                                 Retangulo{agora->direita() - 1, agora->y, 1, agora->altura}}) {
    EXPECT_EQ(x.contar(borda, fundo), 0) << "no frame at " << borda.x << "," << borda.y << " "
                                         << borda.largura << "x" << borda.altura;
  }

  x.clicar(botao->x + botao->largura / 2, botao->y + botao->altura / 2);
  const auto ate = std::chrono::steady_clock::now() + 20s;
  nlohmann::json cfg;
  while (std::chrono::steady_clock::now() < ate) {
    cfg = config(pastas.instalacao());
    if (cfg.is_object() && cfg.contains("pasta_csv")) break;
    std::this_thread::sleep_for(100ms);
  }
  ASSERT_TRUE(cfg.is_object() && cfg.contains("pasta_csv")) << "the click stored nothing";
  const fs::path pasta = pastas.home() / "Resultados_Vorelian";
  EXPECT_EQ(cfg["pasta_csv"], pasta.string());
  EXPECT_TRUE(fs::is_directory(pasta));
  EXPECT_TRUE(x.programa_vivo());
}

INSTANTIATE_TEST_SUITE_P(Telas, PrimeiraPartida,
                         ::testing::Values(Caso{1920, 1080, ""}, Caso{1366, 768, ""},
                                           Caso{1920, 1080, "openbox"}),
                         [](const auto& info) {
                           return std::to_string(info.param.largura) + "x" +
                                  std::to_string(info.param.altura) +
                                  (info.param.gerenciador[0] ? "_openbox" : "_nu");
                         });

}  // namespace
}  // namespace vorelian::teste
