// Opening an experiment of ten phases in the editor, each phase with four
// pictures of a folder of 40 (so ten picture galleries fill at once).
// Measures, from the screen's construction at 1920x1080:
//  - the time until the form is usable: the loading overlay gone and the
//    first phase panel whole, its gallery showing the chosen pictures, and
//    drawn;
//  - the time until every panel is so (the rest build after the form is
//    usable);
//  - the longest gap between two turns of the event loop over the whole
//    opening (a 1 ms timer re-armed on every run).
// Anchors measured in the same run: the window filled by a bare frame with
// one label, built and drawn; and the longest gap of the same timer on a
// bare window over as long a time.
//
// The editor is opened from the experiments screen, whose form area fills
// the window, so the X server has drawn window-sized canvases before. A
// fresh server has not: its first such drawing grows its memory, which
// costs it 70-140 ms here. So before anything is measured the window shows
// such a form area once, as the screen the editor comes from.
//
// Usage (under a display): bench_telas_editor [number of phases]
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vips/vips8>

#include "fundacao/base.h"
#include "laco.h"
#include "plataforma/imagem/imagem.h"
#include "plataforma/kit/quadro.h"
#include "plataforma/kit/rotulo.h"
#include "plataforma/tk/interpretador.h"
#include "plataforma/tk/timers.h"
#include "telas/apoio/contexto_falso.h"
#include "telas/editor/tela_editor.h"
#include "telas/quadro/recursos_editor.h"
#include "telas/quadro/utils.h"

namespace fs = std::filesystem;
namespace kit = vorelian::kit;
namespace tk = vorelian::tk;
namespace im = vorelian::imagem;
using vorelian::telas::TelaEditor;
using Json = nlohmann::ordered_json;
using vorelian::bench::ms;
using vorelian::bench::Pulso;
using vorelian::bench::Relogio;
using vorelian::bench::rodar_por;
using namespace std::chrono_literals;

int main(int argc, char** argv) {
  const int n_fases = argc > 1 ? std::atoi(argv[1]) : 10;
  if (VIPS_INIT(argv[0]) != 0) return 1;
  std::string modelo = (fs::temp_directory_path() / "bench-editor-XXXXXX").string();
  if (!mkdtemp(modelo.data())) return 1;
  const fs::path base = modelo;
  vorelian::definir_pasta_base(base);
  setenv("APPDATA", (base / "usuario").c_str(), 1);
  fs::create_directories(vorelian::PASTA_FIGURAS());
  std::vector<std::string> figuras;
  for (int i = 0; i < 40; ++i) {
    const fs::path c = vorelian::PASTA_FIGURAS() / ("fig" + std::to_string(i) + ".jpg");
    im::gravar_jpeg(im::ImagemRgb::preenchida({640, 480}, {static_cast<uint8_t>(i * 6), 90, 140}), c,
                    90);
    figuras.push_back(c.string());
  }
  Json fases = Json::array();
  const char* esquemas[] = {"CRF", "FR", "VR", "FI", "VI", "FT", "VT", "DRL", "DRH", "Ext"};
  for (int f = 0; f < n_fases; ++f) {
    Json estimulos = Json::array();
    for (int k = 0; k < 4; ++k) estimulos.push_back(figuras[(f * 4 + k) % figuras.size()]);
    fases.push_back({{"esquema", esquemas[f % 10]},
                     {"estimulos", estimulos},
                     {"figura_alvo", f % 2 ? "Fixa" : "Sorteada"},
                     {"figura_fixa", fs::path(estimulos[0].get<std::string>()).filename().string()},
                     {"tipo_entre_fases", f % 3 ? "Sem texto" : "Só texto"}});
  }
  const Json experimento = {{"id", "bench"}, {"nome", "Dez fases"}, {"fases", fases}};

  tk::Interpretador interpretador;
  vorelian::teste::ContextoFalso contexto(1920, 1080);
  contexto.estado.perfil = "professor";
  contexto.raiz.geometria(1920, 1080, 0, 0);
  auto& tela_anterior = kit::criar<vorelian::telas::ScrollRapido>(
      contexto.raiz, kit::OpcoesQuadroRolavel{.cor = "gray12", .raio = 10});
  tela_anterior.pack({.preencher = "both", .expandir = true, .padx = 40});
  tk::update();
  tela_anterior.destroy();
  tk::update();
  Pulso pulso;
  pulso.iniciar();

  // Anchor 1: the window filled by a bare frame with one label.
  auto inicio = Relogio::now();
  auto& nua = kit::criar<kit::Quadro>(contexto.raiz, kit::OpcoesQuadro{.cor = "gray10", .raio = 0});
  nua.pack({.preencher = "both", .expandir = true});
  kit::criar<kit::Rotulo>(nua, kit::OpcoesRotulo{.texto = "Vorelian"}).pack();
  tk::update();
  const auto janela_nua = Relogio::now() - inicio;
  nua.destroy();
  tk::update();

  pulso.zerar();
  inicio = Relogio::now();
  auto& tela = kit::criar<TelaEditor>(contexto, experimento);
  tela.pack({.preencher = "both", .expandir = true});
  // A panel is whole and its gallery has drawn the chosen pictures' strip.
  auto pronta = [](vorelian::telas::FaseFrame* f) {
    return f->completa() && f->galeria().fotos_faixa().size() == 4;
  };
  auto esperar = [&](auto condicao) {
    while (!condicao() && Relogio::now() - inicio < 120s) tk::processar_um_evento(5ms);
    tk::update_idletasks();  // the drawing it queued; builds nothing further
    return Relogio::now() - inicio;
  };
  const auto usavel =
      esperar([&] { return tela.carregado() && pronta(tela.fases_frames().front()); });
  const auto inteiro = esperar([&] {
    return std::all_of(tela.fases_frames().begin(), tela.fases_frames().end(), pronta);
  });
  const auto gap_carga = pulso.maior();
  const size_t paineis = tela.fases_frames().size();
  tela.destroy();
  const auto gap_nua = vorelian::bench::gap_janela_nua(pulso, inteiro);  // anchor 2

  std::printf("%d phases, 4 pictures each, 1920x1080; load average %.1f\n", n_fases,
              vorelian::bench::carga_media());
  std::printf("bare window built and drawn (anchor): %7.1f ms\n", ms(janela_nua));
  std::printf("editor usable (overlay gone, first panel drawn): %7.1f ms, of which 200 ms is the "
              "fixed wait before loading starts; ratio %.1f\n",
              ms(usavel), ms(usavel) / ms(janela_nua));
  std::printf("all %zu panels built and drawn: %7.1f ms; ratio %.1f\n", paineis, ms(inteiro),
              ms(inteiro) / ms(janela_nua));
  std::printf("longest loop gap while opening: %.1f ms; bare window (anchor) %.1f ms; ratio %.1f\n",
              ms(gap_carga), ms(gap_nua), ms(gap_carga) / std::max(0.001, ms(gap_nua)));
  vorelian::telas::THUMB_EXECUTOR().encerrar();
  fs::remove_all(base);
  return 0;
}
