// The session screen's scheduler and picture source on a real interpreter.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "comum/arquivo.h"
#include "plataforma/imagem/imagem.h"
#include "plataforma/tk/apoio/tk_teste.h"
#include "plataforma/tk/vida.h"
#include "telas/execucao/tela_execucao_agendador.h"
#include "telas/execucao/tela_execucao_figuras.h"

namespace vorelian::teste {
namespace {

using telas::AgendadorTk;
using Relogio = std::chrono::steady_clock;

using Agendador = TesteComTk;

// Deadline order, equal deadlines in scheduling order, and a deadline that a
// callback schedules in the past still runs before a later one already due.
TEST_F(Agendador, RunsByDeadlineThenByScheduleOrderNeverInsideAgendar) {
  tk::Sentinela dono;
  AgendadorTk ag(dono);
  std::vector<std::string> ordem;
  const auto t0 = Relogio::now();
  ag.agendar(t0 + 30ms, [&] { ordem.push_back("c30"); });
  ag.agendar(t0 + 10ms, [&] {
    ordem.push_back("a10");
    ag.agendar(t0 + 5ms, [&] { ordem.push_back("atrasado5"); });  // already past
  });
  ag.agendar(t0 + 10ms, [&] { ordem.push_back("b10"); });
  const auto cancelado = ag.agendar(t0 + 20ms, [&] { ordem.push_back("cancelado"); });
  ag.agendar(t0 - 1ms, [&] { ordem.push_back("passado"); });
  ag.cancelar(cancelado);
  ag.cancelar(cancelado);  // twice: harmless
  ag.cancelar(0);
  EXPECT_TRUE(ordem.empty());  // nothing runs inside agendar

  std::this_thread::sleep_for(40ms);  // everything is due before the loop runs
  EXPECT_TRUE(rodar_ate([&] { return ag.pendentes() == 0; }));
  EXPECT_EQ(ordem, (std::vector<std::string>{"passado", "a10", "atrasado5", "b10", "c30"}));
}

TEST_F(Agendador, HitsDeadlinesOnTimeAndStopsWithItsOwner) {
  auto dono = std::make_unique<tk::Sentinela>();
  AgendadorTk ag(*dono);
  std::vector<Relogio::duration> atrasos;
  const auto t0 = Relogio::now();
  for (int i = 1; i <= 5; ++i) {
    const auto prazo = t0 + i * 20ms;
    ag.agendar(prazo, [&, prazo] { atrasos.push_back(Relogio::now() - prazo); });
  }
  bool depois_da_morte = false;
  ag.agendar(t0 + 150ms, [&] { depois_da_morte = true; });
  EXPECT_TRUE(rodar_ate([&] { return atrasos.size() == 5; }));
  for (auto a : atrasos) {
    EXPECT_GE(a, 0ms);
    EXPECT_LT(a, 50ms);  // generous: a shared machine under sanitizers
  }
  dono.reset();
  rodar_por(200ms);
  EXPECT_FALSE(depois_da_morte);
}

// A step that throws is reported, and the queue goes on: later steps run and
// the timer is armed again.
TEST_F(Agendador, AStepThatThrowsDoesNotStopTheQueue) {
  tk::Sentinela dono;
  AgendadorTk ag(dono);
  std::vector<std::string> ordem;
  const auto t0 = Relogio::now();
  ag.agendar(t0 + 5ms, [] { throw std::runtime_error("falha de um passo"); });
  ag.agendar(t0 + 5ms, [&] { ordem.push_back("mesmo prazo"); });
  ag.agendar(t0 + 60ms, [&] { ordem.push_back("depois"); });
  testing::internal::CaptureStderr();
  const bool correu = rodar_ate([&] { return ag.pendentes() == 0; });
  const std::string erro = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(correu);
  EXPECT_EQ(ordem, (std::vector<std::string>{"mesmo prazo", "depois"}));
  EXPECT_NE(erro.find("falha de um passo"), std::string::npos) << erro;
}

class Figuras : public TesteComTk {
 protected:
  std::string gravar(const char* nome, imagem::Tamanho t) {
    const auto caminho = pastas.home() / nome;
    imagem::gravar_jpeg(imagem::ImagemRgb::preenchida(t, {200, 40, 40}), caminho, 90);
    return caminho.string();
  }
};

TEST_F(Figuras, PreparesEveryPictureAtExactlyTheSessionSize) {
  const std::string grande = gravar("grande.jpg", {1600, 900});
  const std::string pequena = gravar("pequena.jpg", {40, 80});
  const std::string quebrada = (pastas.home() / "quebrada.png").string();
  std::ofstream(quebrada) << "not a picture";
  const std::string ausente = (pastas.home() / "ausente.png").string();

  telas::FigurasPreparadas figuras;
  figuras.antecipar({grande, pequena, quebrada, grande}, {226, 170});
  tk::Sentinela dono;
  int prontas = 0;
  figuras.quando_prontas({grande, pequena, quebrada}, dono, [&] { ++prontas; });
  figuras.quando_prontas({}, dono, [&] { ++prontas; });
  EXPECT_EQ(prontas, 0);  // never from inside the call
  EXPECT_TRUE(rodar_ate([&] { return prontas == 2; }));
  EXPECT_TRUE(figuras.preparar("g", grande));
  EXPECT_TRUE(figuras.preparar("p", pequena));
  EXPECT_FALSE(figuras.preparar("q", quebrada));
  EXPECT_FALSE(figuras.preparar("a", ausente));  // never handed over: decoded on demand
  for (const char* nome : {"g", "p"}) {
    ASSERT_NE(figuras.imagem(nome), nullptr) << nome;
    EXPECT_EQ(figuras.imagem(nome)->largura_px(), 226);
    EXPECT_EQ(figuras.imagem(nome)->altura_px(), 170);
    // Kept converted for the screen while no cell shows it (grid hidden).
    EXPECT_TRUE(tk::chamar("image", "inuse", figuras.imagem(nome)->nome()).booleano()) << nome;
  }
  EXPECT_EQ(figuras.imagem("q"), nullptr);
  figuras.descartar_todas();
  EXPECT_EQ(figuras.imagem("g"), nullptr);

  EXPECT_DOUBLE_EQ(*figuras.proporcao(grande), 16.0 / 9.0);
  // The proportion comes from the header alone: a picture cut off halfway still has one.
  const std::string cortada = (pastas.home() / "cortada.jpg").string();
  std::ofstream(cortada, std::ios::binary)
      << comum::ler_arquivo(grande).substr(0, std::filesystem::file_size(grande) / 2);
  EXPECT_DOUBLE_EQ(*figuras.proporcao(cortada), 16.0 / 9.0);
  EXPECT_FALSE(figuras.proporcao(quebrada));
  EXPECT_TRUE(figuras.existe(grande));
  EXPECT_FALSE(figuras.existe(ausente));
  EXPECT_FALSE(figuras.existe(pastas.home().string()));  // a folder is not a picture file
}

}  // namespace
}  // namespace vorelian::teste
