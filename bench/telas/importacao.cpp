// Importing camera photos into the picture folder through the screens'
// shared import: 200 JPEGs of 4000 x 3000 (one photo-like picture made here,
// hard-linked under 200 names) converted to fit 245 x 165 at quality 95 while
// the progress window shows. Measures:
//  - pictures per second, from the call to the batch's end on the UI thread;
//  - the longest gap between two turns of the event loop meanwhile (a 1 ms
//    timer re-armed on every run).
// Anchors measured in the same run: ImageMagick's `convert` with Lanczos to
// the same box, quality and density on the same files, one process per
// picture as a script would run it; and the longest gap of the same timer on
// a bare Tk window over as long a time.
//
// Usage (under a display): bench_telas_importacao [number of photos]
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "../apoio/foto_camera.h"
#include "laco.h"
#include "plataforma/kit/janela.h"
#include "plataforma/kit/quadro.h"
#include "plataforma/tk/interpretador.h"
#include "telas/galerias/importacao_figuras_tela.h"
#include "telas/quadro/recursos_editor.h"

namespace fs = std::filesystem;
namespace kit = vorelian::kit;
namespace tk = vorelian::tk;
using vorelian::bench::ms;
using vorelian::bench::Pulso;
using vorelian::bench::Relogio;
using vorelian::telas::ResultadoImportacao;
using namespace std::chrono_literals;

int main(int argc, char** argv) {
  const int quantidade = argc > 1 ? std::atoi(argv[1]) : 200;
  if (VIPS_INIT(argv[0]) != 0) return 1;
  std::string modelo = (fs::temp_directory_path() / "bench-importacao-XXXXXX").string();
  if (!mkdtemp(modelo.data())) return 1;
  const fs::path base = modelo;
  const fs::path fotos = base / "fotos";
  fs::create_directories(fotos);
  fs::create_directories(base / "im");
  vorelian::bench::fazer_foto_camera(base / "original.jpg");
  const std::vector<fs::path> arquivos =
      vorelian::bench::ligar_fotos(base / "original.jpg", fotos, quantidade);

  tk::Interpretador interpretador;
  kit::Janela raiz;
  raiz.geometria(1920, 1080, 0, 0);
  auto& painel = kit::criar<kit::Quadro>(raiz, kit::OpcoesQuadro{.cor = "gray10", .raio = 0});
  painel.pack({.preencher = "both", .expandir = true});
  tk::update();

  // Ours: the import as the gallery and the experiments screen run it.
  Pulso pulso;
  pulso.iniciar();
  std::optional<ResultadoImportacao> resultado;
  auto inicio = Relogio::now();
  vorelian::telas::importar_figuras(painel, arquivos, base / "figuras",
                                    [&](const ResultadoImportacao& r) { resultado = r; });
  while (!resultado) tk::processar_um_evento(5ms);
  const auto nosso = Relogio::now() - inicio;
  const auto gap = pulso.maior();
  const auto gap_nua = vorelian::bench::gap_janela_nua(pulso, nosso);  // anchor 2
  vorelian::telas::THUMB_EXECUTOR().encerrar();

  // Anchor 1: one convert process per picture.
  inicio = Relogio::now();
  int erros = 0;
  for (size_t i = 0; i < arquivos.size(); ++i) {
    const std::string comando = "convert '" + arquivos[i].string() +
                                "' -filter Lanczos -resize 245x165 -quality 95 -density 72 '" +
                                (base / "im" / ("m_" + std::to_string(i) + ".jpg")).string() + "'";
    if (std::system(comando.c_str()) != 0) ++erros;
  }
  const auto referencia = Relogio::now() - inicio;

  const auto por_segundo = [&](Relogio::duration d) { return quantidade / (ms(d) / 1000); };
  std::printf("%d photos of 4000x3000 (%.1f MB each); load average %.1f\n", quantidade,
              fs::file_size(base / "original.jpg") / 1e6, vorelian::bench::carga_media());
  std::printf("import:      %6.1f pictures/s  (%.2f s, %zu written, %d failed)\n",
              por_segundo(nosso), ms(nosso) / 1000, resultado->escritas.size(), resultado->falhas);
  std::printf("ImageMagick: %6.1f pictures/s  (%.2f s, %d failed) (anchor)\n",
              por_segundo(referencia), ms(referencia) / 1000, erros);
  std::printf("ratio:       %.2fx the anchor's rate\n", ms(referencia) / ms(nosso));
  std::printf("longest loop gap: import %.1f ms; bare window (anchor) %.1f ms; ratio %.1f\n",
              ms(gap), ms(gap_nua), ms(gap) / std::max(0.001, ms(gap_nua)));
  fs::remove_all(base);
  return 0;
}
