// What the imaging module's files share about the decoding library:
// starting it once, moving pixels between `ImagemRgb` and its images, the
// conversion to 8-bit RGB and the exact-size Lanczos resample; and the
// module's versions of the layer's functions, which its table exports. Not
// part of the layer's interface.
#pragma once

#include <vips/vips8>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string_view>
#include <vector>

#include "plataforma/imagem/imagem.h"

namespace vorelian::imagem::interno {

// As the functions of the same names in imagem.h.
ImagemRgb abrir_rgb(const std::filesystem::path& caminho);
Tamanho ler_tamanho(const std::filesystem::path& caminho);
ImagemRgb abrir_redimensionada(const std::filesystem::path& caminho,
                               const std::function<Tamanho(Tamanho)>& tamanho, Rigor rigor);
ImagemRgb abrir_sobre_cor(const std::filesystem::path& caminho, Rgb fundo);
ImagemRgb redimensionar(const ImagemRgb& imagem, Tamanho tamanho);
std::vector<uint8_t> codificar_jpeg(const ImagemRgb& imagem, int qualidade);

// Starts the library once per process, with its own threading kept small
// (the thumbnail workers already run in parallel), its operation cache off
// (every picture is processed once, and cached pipelines would pin the
// memory they read from) and its generated vector code off (not safe when
// several threads end pipelines at once).
void iniciar_vips();

// A view of `imagem` for the library; valid while `imagem` lives unchanged.
vips::VImage vista(const ImagemRgb& imagem);

// Renders a 3-band 8-bit image into a new ImagemRgb.
ImagemRgb renderizar(const vips::VImage& imagem);
// The same, computed on the calling thread instead of the library's own
// threads, for small results whose cost is the decoding: the work then runs
// at the caller's priority (a background worker's, for thumbnails).
ImagemRgb renderizar_nesta_thread(const vips::VImage& imagem);

// Turns any decoded image into 3-band 8-bit RGB, dropping alpha unblended.
vips::VImage para_rgb8(vips::VImage imagem);

// Lanczos resample to exactly `tamanho` (both sides at least 1).
vips::VImage redimensionar_exato(const vips::VImage& imagem, Tamanho tamanho);

[[noreturn]] void falhar_vips(std::string_view contexto, const vips::VError& erro);

// Runs `passo`, turning a library failure into ErroImagem("<contexto>: ...").
template <class Passo>
auto com_contexto(std::string_view contexto, Passo&& passo) -> decltype(passo()) {
  try {
    return passo();
  } catch (const vips::VError& erro) {
    falhar_vips(contexto, erro);
  }
}

}  // namespace vorelian::imagem::interno
