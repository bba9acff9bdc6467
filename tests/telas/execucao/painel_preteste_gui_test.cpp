// A pre-test started as the experiments browser starts one, with both
// operator panels on the session screen and the phase list following the
// phases as they go.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "plataforma/imagem/imagem.h"
#include "telas/apoio/app_teste.h"
#include "telas/execucao/painel_preteste.h"
#include "telas/execucao/tela_execucao.h"

namespace vorelian::teste {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Json = nlohmann::ordered_json;
using telas::PaineisPreTeste;
using telas::TelaExecucao;

class PreTeste : public TesteComApp {
 protected:
  // `n` CRF phases that each end at their first point, on two pictures.
  Json experimento(int n) {
    Json estimulos = Json::array();
    const imagem::Rgb cores[] = {{220, 60, 60}, {60, 200, 80}};
    for (int i = 0; i < 2; ++i) {
      const fs::path p = pastas.home() / ("fig" + std::to_string(i) + ".jpg");
      imagem::gravar_jpeg(imagem::ImagemRgb::preenchida({400, 300}, cores[i]), p, 90);
      estimulos.push_back(p.string());
    }
    Json fases = Json::array();
    for (int i = 0; i < n; ++i)
      fases.push_back({{"esquema", "CRF"},
                       {"n_segundos", 30},
                       {"x_segundos", 1},
                       {"criterio_reforcos", "1"},
                       {"criterio_tempo_min", ""},
                       {"figura_alvo", "Sorteada"},
                       {"estimulos", estimulos}});
    return {{"nome", "Ensaio"}, {"fases", fases}};
  }

  // Presses the cell showing the phase's target.
  static void clicar_alvo(TelaExecucao& tela) {
    for (int i = 0; i < 9; ++i)
      if (tela.motor().posicoes()[i] == tela.motor().alvo_nome())
        return clicar(tela.celula(i).desenho());
    FAIL() << "the target is not shown";
  }
};

TEST_F(PreTeste, PaineisDesenhadosEListaSegueAFase) {
  iniciar_app();
  app->sessao().experimento = experimento(12);
  app->sessao().pre_teste = true;
  app->sessao().pre_teste_origem = "experimentos";
  app->navegar("execucao");
  auto* tela = dynamic_cast<TelaExecucao*>(app->frame_atual());
  ASSERT_NE(tela, nullptr);
  mostrar(tela->tk());
  auto* paineis = dynamic_cast<const PaineisPreTeste*>(&tela->paineis());
  ASSERT_NE(paineis, nullptr);
  telas::PainelFases& lista = *paineis->fases();
  telas::PainelMonitor& monitor = *paineis->monitor();

  ASSERT_TRUE(rodar_ate([&] { return tela->motor().grade_visivel(); }));
  rodar_por(250ms);
  const int largura = static_cast<int>(tela->medidas().painel_w);
  EXPECT_EQ(lista.x_raiz(), tela->x_raiz());
  EXPECT_EQ(lista.largura_atual(), largura);
  EXPECT_EQ(monitor.x_raiz() + monitor.largura_atual(), tela->x_raiz() + tela->largura_atual());
  EXPECT_EQ(monitor.altura_atual(), tela->altura_atual());
  EXPECT_EQ(lista.cards()[0].lbl_ind->texto(), "▶ ");
  EXPECT_EQ(monitor.valor("fase").texto(), "1 de 12");
  EXPECT_EQ(monitor.valor("estado_grade").texto(), "GRADE VISÍVEL");
  // From a thumbnail worker, which yields the processor to the UI thread.
  EXPECT_TRUE(rodar_ate([&] { return monitor.miniatura().imagem() != nullptr; }, 60s));

  // Each point ends its phase; the list marks and centres the next one.
  for (std::size_t fase = 1; fase <= 7; ++fase) {
    clicar_alvo(*tela);
    ASSERT_TRUE(rodar_ate([&] {
      return tela->motor().fase_idx() == fase && tela->motor().grade_visivel();
    })) << fase;
  }
  EXPECT_EQ(lista.cards()[6].lbl_ind->texto(), "✓ ");
  EXPECT_EQ(lista.cards()[7].lbl_ind->texto(), "▶ ");
  EXPECT_EQ(lista.cards()[8].lbl_ind->texto(), "  ");
  EXPECT_EQ(monitor.valor("fase").texto(), "8 de 12");
  // Click counts are the session's: seven presses over the phases so far.
  EXPECT_EQ(
      std::stoi(monitor.valor("cl_alvo").texto()) + std::stoi(monitor.valor("cl_outros").texto()),
      7);
  // The current card comes to the middle of the list's view.
  const kit::Quadro& atual = *lista.cards()[7].card;
  const tk::Widget& canvas = lista.lista().canvas();
  EXPECT_TRUE(rodar_ate([&] {
    const auto meio_vista = tk::chamar("winfo", "rooty", canvas).inteiro() +
                            tk::chamar("winfo", "height", canvas).inteiro() / 2;
    return std::abs(atual.y_raiz() + atual.altura_atual() / 2 - meio_vista) <= 1;
  }));
  capturar_tela(app->tk(), "pre_teste_paineis");
}

}  // namespace
}  // namespace vorelian::teste
