// The first start of a fresh installation, as a new user meets it: the real
// program on an X server of its own (bare, and under a window manager), its
// first-run question found on the screen by its title, its pixels checked
// where the question stands, and its confirm button clicked with real X
// input. Nothing in the test raises, maps or focuses a window.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "suporte/programa_x.h"

namespace vorelian::teste {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr Rgb8 AZUL_CONFIRMAR{0x2B, 0x5E, 0xA7};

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

TEST_P(PrimeiraPartida, QuestionIsOnScreenAboveTheFullScreenWindowAndTakesARealClick) {
  const Caso caso = GetParam();
  ProgramaX x(pastas, caso.largura, caso.altura, caso.gerenciador);
  x.iniciar();

  const auto pergunta = x.esperar_janela("Vorelian™ — Configuração Inicial", 90s);
  ASSERT_TRUE(pergunta) << "the first-run question never appeared";
  // The splash goes away after the question appeared, and the full-screen
  // window is raised again then: the question must stay above it.
  const auto inicio = std::chrono::steady_clock::now();
  while (x.dialogos_visiveis() > 1 && std::chrono::steady_clock::now() - inicio < 60s) {
    std::this_thread::sleep_for(100ms);
  }
  ASSERT_EQ(x.dialogos_visiveis(), 1) << "the splash never closed";
  std::this_thread::sleep_for(1500ms);

  const auto agora = x.esperar_janela("Vorelian™ — Configuração Inicial", 1s);
  ASSERT_TRUE(agora);
  int pixels = 0;
  const auto botao = x.procurar_cor(*agora, AZUL_CONFIRMAR, &pixels);
  x.fotografar("primeira_partida_" + std::to_string(caso.largura) + "_" +
               (caso.gerenciador[0] ? caso.gerenciador : "nu"));
  ASSERT_TRUE(botao) << "the question's pixels are not on the screen";
  EXPECT_GT(pixels, 2000);
  // The whole button inside the question, with its margin below it.
  EXPECT_LT(botao->baixo(), agora->baixo() - 4) << "the button is cut by the lower edge";
  EXPECT_GT(botao->y, agora->y);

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
