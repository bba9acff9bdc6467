// Opening the picture gallery on a folder of camera photos: 1,000 JPEGs of
// 4000 x 3000 (one photo-like picture made here, hard-linked under 1,000
// names, so every path is its own thumbnail job and decode). Measures, from
// the panel's construction:
//  - the time until every thumbnail of the folder is made and each button in
//    view shows its own; then, scrolled to the end, until the last row shows;
//  - the gaps between two turns of the event loop (a 1 ms timer re-armed on
//    every run): the longest, and how many exceed 50 ms, over the first
//    drawing, the whole fill and the scroll.
// The grid counts as drawn once every cell of the rows in view is built,
// the last of them is on screen, Tk has nothing left to draw and the X
// server has taken it all. A phase ends with one more tick of the timer, so
// the gap of its last turn counts too.
// Anchors measured in the same run:
//  - the same 1,000 thumbnails made on a pool like the galleries' (four
//    workers, the same priority) with no panel, while a bare Tk window runs
//    the same timer: the decode cost alone, and the loop gaps that decoding
//    on a machine this busy causes by itself. The processor time per picture
//    gives the time per 100 on four free cores;
//  - the longest gap of the same timer on a bare Tk window with nothing
//    decoding, over as long a time;
//  - the gap of the first drawing of a bare window holding one canvas as
//    large as itself, in a process of its own run first, while the X server
//    is as fresh as the gallery finds it: the server's first large pixmaps
//    cost it far more than later ones, and the gallery's grid is such a
//    canvas.
//
// Usage (under a display): bench_telas_galeria [number of photos]
#include <X11/Xlib.h>
#include <sys/resource.h>
#include <tk.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vips/vips8>

#include "../apoio/foto_camera.h"
#include "fundacao/base.h"
#include "laco.h"
#include "plataforma/imagem/cache_miniaturas.h"
#include "plataforma/imagem/imagem.h"
#include "plataforma/imagem/pool_trabalhadores.h"
#include "plataforma/kit/janela.h"
#include "plataforma/tk/interpretador.h"
#include "plataforma/tk/timers.h"
#include "telas/galerias/galeria_estimulos.h"
#include "telas/quadro/recursos_editor.h"

namespace fs = std::filesystem;
namespace kit = vorelian::kit;
namespace tk = vorelian::tk;
namespace im = vorelian::imagem;
using vorelian::telas::GaleriaEstimulos;
using vorelian::bench::ms;
using vorelian::bench::Pulso;
using vorelian::bench::Relogio;
using namespace std::chrono_literals;

namespace {

// Processor time of the whole process so far, every thread counted.
double segundos_de_processador() {
  rusage uso{};
  getrusage(RUSAGE_SELF, &uso);
  return uso.ru_utime.tv_sec + uso.ru_stime.tv_sec +
         (uso.ru_utime.tv_usec + uso.ru_stime.tv_usec) / 1e6;
}

void rodar_ate(const std::function<bool()>& pronto, Relogio::duration limite) {
  const auto fim = Relogio::now() + limite;
  while (!pronto() && Relogio::now() < fim) tk::processar_um_evento(5ms);
}

// Runs the loop past the next tick of the pulse, so the gap of the last turn
// of a phase is counted.
void fechar_fase() {
  vorelian::bench::rodar_por(10ms);
}

// Tk draws what it has pending and the X server takes it all.
void desenhar_e_sincronizar() {
  tk::chamar("update", "idletasks");
  XSync(Tk_Display(Tk_MainWindow(tk::interp_da_interface())), False);
}

// A bare full-HD window with the pulse running.
struct JanelaComPulso {
  JanelaComPulso() {
    raiz.geometria(1920, 1080, 0, 0);
    tk::update();
    pulso.iniciar();
  }
  tk::Interpretador interpretador;
  kit::Janela raiz;
  Pulso pulso;
};

constexpr const char* MODO_PRIMEIRO_CANVAS = "--primeiro-canvas";

// The third anchor, in this process's child: prints the longest loop gap, in
// ms, of a bare window's first drawing of a canvas as large as itself.
int primeiro_canvas() {
  JanelaComPulso janela;
  auto& [interpretador, raiz, pulso] = janela;
  vorelian::bench::rodar_por(50ms);
  pulso.zerar();
  const tk::Widget canvas =
      tk::criar("canvas", raiz.tk(), "-highlightthickness", 0, "-background", "gray14");
  tk::chamar("place", canvas, "-x", 0, "-y", 0, "-relwidth", 1, "-relheight", 1);
  rodar_ate([&] { return tk::chamar("winfo", "ismapped", canvas).booleano(); }, 10s);
  desenhar_e_sincronizar();
  fechar_fase();
  std::printf("%.1f\n", ms(pulso.maior()));
  return 0;
}

double gap_primeiro_canvas() {
  const std::string comando =
      fs::read_symlink("/proc/self/exe").string() + " " + MODO_PRIMEIRO_CANVAS;
  FILE* filho = popen(comando.c_str(), "r");
  double gap = -1;
  if (filho) {
    if (std::fscanf(filho, "%lf", &gap) != 1) gap = -1;
    pclose(filho);
  }
  return gap;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], MODO_PRIMEIRO_CANVAS) == 0) return primeiro_canvas();
  const int quantidade = argc > 1 ? std::atoi(argv[1]) : 1000;
  // Before this process talks to the X server.
  const double gap_canvas = gap_primeiro_canvas();
  if (VIPS_INIT(argv[0]) != 0) return 1;
  std::string modelo = (fs::temp_directory_path() / "bench-galeria-XXXXXX").string();
  if (!mkdtemp(modelo.data())) return 1;
  const fs::path base = modelo;
  vorelian::definir_pasta_base(base);
  const fs::path figuras = vorelian::PASTA_FIGURAS();
  fs::create_directories(figuras);
  vorelian::bench::fazer_foto_camera(base / "original.jpg");
  std::vector<std::string> caminhos;
  for (const fs::path& p : vorelian::bench::ligar_fotos(base / "original.jpg", figuras, quantidade))
    caminhos.push_back(p.string());
  std::printf("%d photos of 4000x3000 (%.1f MB each)\n", quantidade,
              fs::file_size(base / "original.jpg") / 1e6);

  JanelaComPulso janela;
  auto& [interpretador, raiz, pulso] = janela;

  // Anchor 1: the thumbnails alone on a pool like the galleries', the bare
  // window's loop turning meanwhile.
  const int lado = vorelian::telas::medidas_galeria(1080).tam_thumb;
  const double cpu_antes = segundos_de_processador();
  pulso.zerar();
  auto inicio = Relogio::now();
  {
    im::PoolTrabalhadores pool("thumb", vorelian::telas::MAXIMO_TRABALHADORES_MINIATURAS,
                               vorelian::telas::PRIORIDADE_REDUZIDA_MINIATURAS);
    std::atomic<int> feitas = 0;
    for (const auto& c : caminhos) {
      pool.submeter([c, lado, &feitas] {
        (void)GaleriaEstimulos::fit_square(im::abrir_ajustada(c, {lado, lado}), {lado, lado});
        ++feitas;
      });
    }
    rodar_ate([&] { return feitas == quantidade; }, 600s);
    pool.encerrar();
  }
  const auto so_pool = Relogio::now() - inicio;
  const double cpu_por_foto_ms = (segundos_de_processador() - cpu_antes) * 1000 / quantidade;
  const auto gap_pool = pulso.maior();
  const int longas_pool = pulso.longas();

  // The gallery.
  pulso.zerar();
  inicio = Relogio::now();
  auto& g = kit::criar<GaleriaEstimulos>(raiz, vorelian::telas::OpcoesGaleriaEstimulos{.sh = 1080});
  g.pack({.preencher = "both", .expandir = true});
  auto grade_na_tela = [&] {
    if (!g.grade_completa()) return false;
    kit::Botao* ultimo = nullptr;
    for (const std::string& c : caminhos) {
      kit::Botao* b = g.botao_de(c);
      if (!b) break;
      ultimo = b;
    }
    return ultimo && tk::chamar("winfo", "ismapped", ultimo->caminho()).booleano();
  };
  // The first cell shows the placeholder until its thumbnail comes, which
  // is never in the turn that built it.
  rodar_ate([&] { return g.botao_de(caminhos.front()) != nullptr; }, 120s);
  const kit::Imagem* placeholder = g.botao_de(caminhos.front())->imagem().get();
  rodar_ate(grade_na_tela, 120s);
  desenhar_e_sincronizar();
  const auto desenhada = Relogio::now() - inicio;
  fechar_fase();
  const auto gap_desenho = pulso.maior();
  const int longas_desenho = pulso.longas();
  pulso.zerar();
  auto visiveis_prontas = [&](size_t de, size_t ate) {
    size_t vistas = 0;
    for (size_t i = de; i < ate; ++i) {
      kit::Botao* b = g.botao_de(caminhos[i]);
      if (!b) continue;
      ++vistas;
      if (!b->imagem() || b->imagem().get() == placeholder) return false;
    }
    return vistas > 0;
  };
  auto todas = [&] {
    // Only this folder's thumbnails go into the cache here.
    return vorelian::telas::CACHE_THUMBS().tamanho() >= caminhos.size() &&
           visiveis_prontas(0, caminhos.size());
  };
  rodar_ate(todas, 600s);
  const auto total = Relogio::now() - inicio;
  fechar_fase();
  const auto gap_enchendo = pulso.maior();
  const int longas_enchendo = pulso.longas();
  const bool completa = todas();
  const size_t feitas_galeria = vorelian::telas::CACHE_THUMBS().tamanho();

  // Scrolled to the end, the last rows come from the cache.
  pulso.zerar();
  const auto antes_rolar = Relogio::now();
  g.area_grid().canvas()("yview", "moveto", 1.0);
  rodar_ate([&] { return g.botao_de(caminhos.back()) && visiveis_prontas(0, caminhos.size()); },
            60s);
  const auto rolagem = Relogio::now() - antes_rolar;
  fechar_fase();
  const auto gap_rolagem = pulso.maior();

  // Anchor 2: a bare window's loop for as long, nothing decoding.
  const int trabalhadores = vorelian::telas::THUMB_EXECUTOR().trabalhadores();
  g.destroy();
  const auto gap_nu = vorelian::bench::gap_janela_nua(pulso, total);

  std::printf("load average %.1f\n", vorelian::bench::carga_media());
  std::printf("thumbnail workers: %d, %d nice steps below the program\n", trabalhadores,
              vorelian::telas::PRIORIDADE_REDUZIDA_MINIATURAS);
  std::printf("pool alone (anchor): %7.0f ms  (%.2f s per 100; %.1f ms of processor per picture, "
              "i.e. %.2f s per 100 on four free cores)\n",
              ms(so_pool), ms(so_pool) / 1000 / (quantidade / 100.0), cpu_por_foto_ms,
              cpu_por_foto_ms * 100 / 4 / 1000);
  std::printf("gallery, grid drawn: %7.0f ms\n", ms(desenhada));
  std::printf("gallery, all made:   %7.0f ms  (%.2f s per 100; ratio to the pool alone %.2f)\n",
              ms(total), ms(total) / 1000 / (quantidade / 100.0), ms(total) / ms(so_pool));
  // A run that timed out says how far it got: thumbnails made, and whether
  // those in view show them.
  if (!completa) {
    std::printf("INCOMPLETE: %zu of %d thumbnails made; those in view %s\n", feitas_galeria,
                quantidade, visiveis_prontas(0, caminhos.size()) ? "shown" : "not all shown");
  }
  std::printf("scrolled to the end, last row shown: %.0f ms\n", ms(rolagem));
  std::printf("longest loop gap: first drawing %.1f ms, scrolling %.1f ms; bare window idle "
              "(anchor) %.1f ms; a bare window's first canvas as large as itself (anchor) "
              "%.1f ms\n",
              ms(gap_desenho), ms(gap_rolagem), ms(gap_nu), gap_canvas);
  std::printf("while filling: longest gap %.1f ms, %d over 50 ms; bare window while the pool "
              "alone decodes (anchor) %.1f ms, %d over 50 ms; ratio %.2f\n",
              ms(gap_enchendo), longas_enchendo, ms(gap_pool), longas_pool,
              ms(gap_enchendo) / std::max(0.001, ms(gap_pool)));
  const double gap_abertura = std::max(ms(gap_desenho), ms(gap_enchendo));
  std::printf("whole opening (first drawing and filling): longest gap %.1f ms, %d over 50 ms; "
              "ratio to the first-canvas anchor %.2f\n",
              gap_abertura, longas_desenho + longas_enchendo,
              gap_abertura / std::max(0.001, gap_canvas));
  vorelian::telas::THUMB_EXECUTOR().encerrar();
  fs::remove_all(base);
  return 0;
}
