// Start-up of the decoding library and the few pipelines every operation of
// the layer shares.
#include "plataforma/imagem/modulo/vips_interno.h"

#include <vips/vector.h>

#include <cstring>
#include <mutex>
#include <string>

namespace vorelian::imagem::interno {

namespace {

// Threads the library may use for one pipeline. Four thumbnail workers times
// two stays within the machine; a single call on the UI thread still gets
// some parallelism.
constexpr int CONCORRENCIA_VIPS = 2;

}  // namespace

void iniciar_vips() {
  static std::once_flag uma_vez;
  std::call_once(uma_vez, [] {
    if (VIPS_INIT("vorelian") != 0) {
      throw ErroImagem("imaging library failed to start");
    }
    vips_concurrency_set(CONCORRENCIA_VIPS);
    vips_cache_set_max(0);
    // The library's run-time generated vector code (liborc) is made and
    // freed per resize; thumbnail workers ending pipelines at the same time
    // crashed in its code freeing (segfault, "double free"). The plain C
    // paths cost little next to the decode.
    vips_vector_set_enabled(FALSE);
  });
}

[[noreturn]] void falhar_vips(std::string_view contexto, const vips::VError& erro) {
  std::string texto(contexto);
  texto += ": ";
  texto += erro.what();
  while (!texto.empty() && texto.back() == '\n') texto.pop_back();
  vips_error_clear();
  throw ErroImagem(texto, MotivoImagem::danificada);
}

vips::VImage vista(const ImagemRgb& imagem) {
  auto amostras = imagem.amostras();
  return vips::VImage::new_from_memory(const_cast<uint8_t*>(amostras.data()), amostras.size(),
                                       imagem.largura(), imagem.altura(), 3, VIPS_FORMAT_UCHAR);
}

namespace {

void exigir_rgb8(const vips::VImage& imagem) {
  if (imagem.bands() != 3 || imagem.format() != VIPS_FORMAT_UCHAR) {
    throw ErroImagem("internal: picture is not 8-bit RGB");
  }
}

}  // namespace

ImagemRgb renderizar(const vips::VImage& imagem) {
  exigir_rgb8(imagem);
  size_t tamanho = 0;
  void* dados = imagem.write_to_memory(&tamanho);
  std::vector<uint8_t> amostras(static_cast<uint8_t*>(dados),
                                static_cast<uint8_t*>(dados) + tamanho);
  g_free(dados);
  return ImagemRgb({imagem.width(), imagem.height()}, std::move(amostras));
}

ImagemRgb renderizar_nesta_thread(const vips::VImage& imagem) {
  exigir_rgb8(imagem);
  // Preparing a region pulls the whole pipeline through on this thread.
  const vips::VRegion regiao = vips::VRegion::new_from_image(imagem);
  regiao.prepare(0, 0, imagem.width(), imagem.height());
  const size_t linha = size_t(imagem.width()) * 3;
  std::vector<uint8_t> amostras(linha * size_t(imagem.height()));
  for (int y = 0; y < imagem.height(); ++y) {
    std::memcpy(amostras.data() + linha * size_t(y), regiao.addr(0, y), linha);
  }
  return ImagemRgb({imagem.width(), imagem.height()}, std::move(amostras));
}

vips::VImage para_rgb8(vips::VImage imagem) {
  using vips::VImage;
  if (imagem.interpretation() == VIPS_INTERPRETATION_CMYK) {
    if (imagem.bands() > 4) imagem = imagem.extract_band(0, VImage::option()->set("n", 4));
    if (imagem.get_typeof(VIPS_META_ICC_NAME) != 0) {
      imagem = imagem.colourspace(VIPS_INTERPRETATION_sRGB);
    } else {
      // No profile to go by: the plain inverse of how such files are made,
      // R = (255 - C) * (255 - K) / 255 and likewise for G and B.
      VImage cmy = imagem.extract_band(0, VImage::option()->set("n", 3)).cast(VIPS_FORMAT_FLOAT);
      VImage k = imagem.extract_band(3).cast(VIPS_FORMAT_FLOAT);
      imagem = ((255.0 - cmy) * (255.0 - k) / 255.0 + 0.5)
                   .cast(VIPS_FORMAT_UCHAR)
                   .copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
    }
  } else if (imagem.has_alpha()) {
    imagem = imagem.extract_band(0, VImage::option()->set("n", imagem.bands() - 1));
  }
  if (imagem.bands() > 3) imagem = imagem.extract_band(0, VImage::option()->set("n", 3));
  if (imagem.bands() == 3 || imagem.bands() == 1) {
    // Grey becomes three equal channels; 16-bit is reduced to 8.
    imagem = imagem.colourspace(VIPS_INTERPRETATION_sRGB);
  }
  if (imagem.format() != VIPS_FORMAT_UCHAR) imagem = imagem.cast(VIPS_FORMAT_UCHAR);
  if (imagem.bands() == 1) imagem = imagem.bandjoin(imagem).bandjoin(imagem);
  if (imagem.bands() != 3) throw ErroImagem("unsupported channel layout");
  return imagem;
}

vips::VImage redimensionar_exato(const vips::VImage& imagem, Tamanho tamanho) {
  if (tamanho.largura < 1 || tamanho.altura < 1) {
    throw ErroImagem("resize to " + std::to_string(tamanho.largura) + "x" +
                     std::to_string(tamanho.altura) + ": a side below 1 pixel");
  }
  if (imagem.width() == tamanho.largura && imagem.height() == tamanho.altura) return imagem;
  const double escala_h = static_cast<double>(tamanho.largura) / imagem.width();
  const double escala_v = static_cast<double>(tamanho.altura) / imagem.height();
  auto saida = imagem.resize(
      escala_h,
      vips::VImage::option()->set("vscale", escala_v)->set("kernel", VIPS_KERNEL_LANCZOS3));
  // The resampler rounds each side on its own; settle any pixel of
  // difference by cropping or repeating the last row or column.
  if (saida.width() != tamanho.largura || saida.height() != tamanho.altura) {
    saida = saida.gravity(VIPS_COMPASS_DIRECTION_NORTH_WEST, tamanho.largura, tamanho.altura,
                          vips::VImage::option()->set("extend", VIPS_EXTEND_COPY));
  }
  return saida;
}

}  // namespace vorelian::imagem::interno
