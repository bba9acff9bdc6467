// Thumbnail throughput, as a gallery of camera photos makes it: 200 JPEG
// photos of 4000 x 3000 (made here, smooth colour fields with sensor-like
// noise) are fitted into 110 x 110 squares on the four-worker pool and stored
// in a thumbnail cache. The same files then go through ImageMagick's
// `convert -filter Lanczos -resize 110x110`, one process per picture, for a
// reference rate. Prints pictures per second, peak memory and the ratio.
//
// Usage: bench_miniaturas [number of photos]   (default 200)
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vips/vips8>

#include "plataforma/imagem/cache_miniaturas.h"
#include "plataforma/imagem/imagem.h"
#include "plataforma/imagem/pool_trabalhadores.h"

namespace fs = std::filesystem;
using namespace vorelian::imagem;
using Relogio = std::chrono::steady_clock;

namespace {

constexpr Tamanho FOTO{4000, 3000};
constexpr Tamanho QUADRO{110, 110};
constexpr Rgb CINZA{38, 38, 38};

// A photo-like picture: a coarse random colour field blown up smoothly, with
// grain on top (`grao`, shared by all photos), so the encoder and decoder see
// realistic entropy.
void fazer_foto(const fs::path& caminho, int semente, const vips::VImage& grao) {
  using vips::VImage;
  auto ruido = [](int semente) {
    return VImage::gaussnoise(
        8, 6, VImage::option()->set("mean", 128.0)->set("sigma", 60.0)->set("seed", semente));
  };
  VImage campo = ruido(semente).bandjoin(ruido(semente + 1000)).bandjoin(ruido(semente + 2000));
  VImage grande =
      campo.resize(FOTO.largura / 8.0, VImage::option()->set("vscale", FOTO.altura / 6.0));
  VImage foto = (grande.crop(0, 0, FOTO.largura, FOTO.altura) + grao)
                    .cast(VIPS_FORMAT_UCHAR)
                    .copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
  foto.jpegsave(caminho.c_str(), VImage::option()->set("Q", 90));
}

long kib_de(const char* campo) {
  std::ifstream status("/proc/self/status");
  std::string linha;
  while (std::getline(status, linha)) {
    if (linha.rfind(campo, 0) == 0) return std::atol(linha.c_str() + std::strlen(campo));
  }
  return -1;
}

double segundos_desde(Relogio::time_point inicio) {
  return std::chrono::duration<double>(Relogio::now() - inicio).count();
}

}  // namespace

int main(int argc, char** argv) {
  const int quantidade = argc > 1 ? std::atoi(argv[1]) : 200;

  std::string modelo = (fs::temp_directory_path() / "bench-miniaturas-XXXXXX").string();
  if (!mkdtemp(modelo.data())) return 1;
  const fs::path pasta = modelo;
  fs::create_directories(pasta / "im");

  std::vector<fs::path> fotos;
  for (int i = 0; i < quantidade; ++i) {
    fotos.push_back(pasta / ("foto_" + std::to_string(i) + ".jpg"));
  }
  // Made in a child process, so that none of its memory counts below.
  auto inicio = Relogio::now();
  if (const pid_t filho = fork(); filho == 0) {
    if (VIPS_INIT(argv[0]) != 0) _exit(1);
    const vips::VImage grao = vips::VImage::gaussnoise(FOTO.largura, FOTO.altura,
                                                       vips::VImage::option()->set("sigma", 6.0))
                                  .cast(VIPS_FORMAT_CHAR)
                                  .copy_memory();
    for (int i = 0; i < quantidade; ++i) fazer_foto(fotos[i], i + 1, grao);
    _exit(0);
  } else {
    int estado = 0;
    if (filho < 0 || waitpid(filho, &estado, 0) != filho || estado != 0) return 1;
  }
  double carga[3] = {};
  getloadavg(carga, 3);
  std::printf("made %d photos of %dx%d in %.1f s (%.1f MB each); load average %.1f\n", quantidade,
              FOTO.largura, FOTO.altura, segundos_desde(inicio), fs::file_size(fotos[0]) / 1e6,
              carga[0]);
  std::fflush(stdout);

  // Ours: the gallery's job on the four-worker pool.
  const long rss_antes = kib_de("VmRSS:");
  CacheMiniaturas cache;
  std::atomic<int> falhas = 0;
  inicio = Relogio::now();
  {
    PoolTrabalhadores pool("thumb", 4);
    for (const auto& foto : fotos) {
      pool.submeter([&cache, &falhas, foto] {
        const ChaveMiniatura chave{foto.string(), QUADRO, mtime_segundos(foto).value_or(0)};
        try {
          auto quadro = centralizar(abrir_ajustada(foto, QUADRO), QUADRO, CINZA);
          cache.guardar(chave, std::make_shared<const ImagemRgb>(std::move(quadro)));
        } catch (const ErroImagem&) {
          cache.guardar(chave, nullptr);
          ++falhas;
        }
      });
    }
    pool.encerrar();
  }
  const double nosso = segundos_desde(inicio);
  const long pico = kib_de("VmHWM:");
  std::printf("pool of 4:   %6.1f pictures/s  (%.2f s, %d failed, %zu cached)\n",
              quantidade / nosso, nosso, falhas.load(), cache.tamanho());
  std::printf("             peak RSS %.1f MB (%.1f MB before the run)\n", pico / 1024.0,
              rss_antes / 1024.0);
  std::fflush(stdout);

  // Reference: one convert process per picture, as a script would run it.
  inicio = Relogio::now();
  int erros = 0;
  for (size_t i = 0; i < fotos.size(); ++i) {
    const std::string comando = "convert '" + fotos[i].string() +
                                "' -filter Lanczos -resize 110x110 '" +
                                (pasta / "im" / ("m_" + std::to_string(i) + ".png")).string() + "'";
    if (std::system(comando.c_str()) != 0) ++erros;
  }
  const double referencia = segundos_desde(inicio);
  std::printf("ImageMagick: %6.1f pictures/s  (%.2f s, %d failed)\n", quantidade / referencia,
              referencia, erros);
  std::printf("ratio:       %.1fx\n", referencia / nosso);

  fs::remove_all(pasta);
  return 0;
}
