// Shared by the picture benchmarks: one camera-like photo of 4000 x 3000 to
// hard-link under as many names as a run needs.
#pragma once

#include <cstdio>
#include <filesystem>
#include <vector>
#include <vips/vips8>

namespace vorelian::bench {

// A photo-like picture: a coarse random colour field blown up smoothly,
// with grain on top, so the decoder sees realistic entropy. JPEG at quality
// 90. VIPS_INIT must have run.
inline void fazer_foto_camera(const std::filesystem::path& caminho) {
  using vips::VImage;
  auto ruido = [](int semente) {
    return VImage::gaussnoise(
        8, 6, VImage::option()->set("mean", 128.0)->set("sigma", 60.0)->set("seed", semente));
  };
  VImage campo = ruido(1).bandjoin(ruido(2)).bandjoin(ruido(3));
  VImage foto = campo.resize(500, VImage::option()->set("vscale", 500.0)).crop(0, 0, 4000, 3000);
  VImage grao = VImage::gaussnoise(4000, 3000, VImage::option()->set("sigma", 6.0));
  (foto + grao)
      .cast(VIPS_FORMAT_UCHAR)
      .copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB))
      .jpegsave(caminho.c_str(), VImage::option()->set("Q", 90));
}

// `quantidade` names foto_0000.jpg, foto_0001.jpg... in `pasta`, each a
// hard link to `original`: every path is its own job, and the files cost no
// room.
inline std::vector<std::filesystem::path> ligar_fotos(const std::filesystem::path& original,
                                                      const std::filesystem::path& pasta,
                                                      int quantidade) {
  std::vector<std::filesystem::path> caminhos;
  for (int i = 0; i < quantidade; ++i) {
    char nome[32];
    std::snprintf(nome, sizeof nome, "foto_%04d.jpg", i);
    std::filesystem::create_hard_link(original, pasta / nome);
    caminhos.push_back(pasta / nome);
  }
  return caminhos;
}

}  // namespace vorelian::bench
