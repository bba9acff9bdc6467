// Direct JPEG and PNG decoding of the start-up pictures; see figuras_partida.h.
#include "shell/figuras_partida.h"

#include <jpeglib.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "plataforma/imagem/blocos_png.h"

namespace vorelian {
namespace {

using imagem::ImagemRgb;

// Decodes common JPEG and PNG files straight through libjpeg and libpng, and resamples RGB
// pictures in two passes. The file's first eight bytes choose the decoder. An empty optional from
// either decoder means "not handled here" and sends abrir_figura_partida to the general library,
// while an ErroImagem goes straight to the caller with no second attempt. Scaling is separate: one
// weight table per axis is built first, then applied along rows and down columns.
struct Fechar {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using Arquivo = std::unique_ptr<std::FILE, Fechar>;

struct FalhaJpeg {};

// The library's pixel limit, read from the header before any pixel is
// allocated: a file of a few bytes may claim a picture of gigabytes.
void recusar_se_grande(const std::filesystem::path& caminho, uint64_t largura, uint64_t altura) {
  // The sides arrive as 64-bit values, so the product cannot wrap: 65536 x 65536 would come out as
  // 0 in 32 bits and pass.
  if (largura * altura > static_cast<uint64_t>(imagem::LIMITE_PIXELS)) {
    throw imagem::ErroImagem(caminho.string() + ": picture larger than " +
                             std::to_string(imagem::LIMITE_PIXELS) + " pixels");
  }
}

// libjpeg reports errors through a call that must not return; the throw
// unwinds through its frames (built with unwind tables) to the caller.
[[noreturn]] void erro_jpeg(j_common_ptr) {
  throw FalhaJpeg{};
}

bool tem_exif(j_decompress_ptr info) {
  for (jpeg_saved_marker_ptr m = info->marker_list; m != nullptr; m = m->next) {
    // Other metadata can sit in an APP1 marker too, so the "Exif" prefix decides, and the length
    // is checked before those four bytes are read. The orientation itself is not parsed: having
    // Exif is enough.
    if (m->marker == JPEG_APP0 + 1 && m->data_length >= 4 && std::memcmp(m->data, "Exif", 4) == 0)
      return true;
  }
  return false;
}

// Colour JPEGs only, as stored: one that asks to be turned (EXIF) or holds
// other colours (CMYK) is left to the general library.
std::optional<ImagemRgb> jpeg(std::FILE* arquivo, const std::filesystem::path& caminho) {
  jpeg_decompress_struct info{};
  jpeg_error_mgr erros{};
  info.err = jpeg_std_error(&erros);
  // Set after jpeg_std_error, which fills in every handler, and before jpeg_create_decompress,
  // which can already report an error.
  erros.error_exit = erro_jpeg;
  jpeg_create_decompress(&info);
  // Declared outside the try, so the decompressor is released on each way out, including an
  // ErroImagem that the catch below does not take.
  std::unique_ptr<jpeg_decompress_struct, void (*)(jpeg_decompress_struct*)> liberar(
      &info, [](jpeg_decompress_struct* i) { jpeg_destroy_decompress(i); });
  try {
    jpeg_stdio_src(&info, arquivo);
    // Must come before jpeg_read_header: markers not asked for by then are discarded, and tem_exif
    // would find an empty list.
    jpeg_save_markers(&info, JPEG_APP0 + 1, 0xFFFF);
    jpeg_read_header(&info, TRUE);
    recusar_se_grande(caminho, info.image_width, info.image_height);
    if (tem_exif(&info) || info.num_components != 3 || info.jpeg_color_space != JCS_YCbCr)
      return std::nullopt;
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    const size_t linha = static_cast<size_t>(info.output_width) * 3;
    std::vector<uint8_t> amostras(linha * info.output_height);
    // jpeg_read_scanlines advances output_scanline itself, so the destination row is worked out
    // again on each turn.
    while (info.output_scanline < info.output_height) {
      JSAMPROW destino = amostras.data() + linha * info.output_scanline;
      jpeg_read_scanlines(&info, &destino, 1);
    }
    jpeg_finish_decompress(&info);
    return ImagemRgb({static_cast<int>(info.output_width), static_cast<int>(info.output_height)},
                     std::move(amostras));
  } catch (const FalhaJpeg&) {
    // An error reported by libjpeg, even halfway through the pixels, drops the partial buffer and
    // leaves the file to the general library.
    return std::nullopt;
  }
}

std::optional<ImagemRgb> png(std::FILE* arquivo, const std::filesystem::path& caminho) {
  if (std::fseek(arquivo, 0, SEEK_END) != 0) return std::nullopt;
  const long tamanho = std::ftell(arquivo);
  // The check reads at positions of its own choosing, so the callback seeks before each read, and
  // a short read counts as failure. An empty file, or a failed ftell (-1), never reaches it and is
  // refused like a damaged one.
  const bool cabem = tamanho > 0 && imagem::blocos_png_cabem(
      static_cast<uint64_t>(tamanho), [arquivo](uint64_t posicao, uint8_t* destino, size_t n) {
        return std::fseek(arquivo, static_cast<long>(posicao), SEEK_SET) == 0 &&
               std::fread(destino, 1, n, arquivo) == n;
      });
  if (!cabem) throw imagem::ErroImagem(caminho.string() + ": damaged PNG picture");
  // libpng reads from the current position, which the check has moved.
  std::rewind(arquivo);
  png_image info{};
  info.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_stdio(&info, arquivo)) return std::nullopt;
  std::unique_ptr<png_image, void (*)(png_image*)> liberar(&info, png_image_free);
  recusar_se_grande(caminho, info.width, info.height);
  // The general library flattens transparency and reduces 16-bit samples
  // its own way.
  if (info.format & (PNG_FORMAT_FLAG_ALPHA | PNG_FORMAT_FLAG_LINEAR)) return std::nullopt;
  // Until here the format described the file; setting it requests the output, so grey and palette
  // pictures are expanded to three bytes per pixel. PNG_IMAGE_SIZE depends on it, so this precedes
  // the allocation.
  info.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> amostras(PNG_IMAGE_SIZE(info));
  if (!png_image_finish_read(&info, nullptr, amostras.data(), 0, nullptr)) return std::nullopt;
  return ImagemRgb({static_cast<int>(info.width), static_cast<int>(info.height)},
                   std::move(amostras));
}

std::optional<ImagemRgb> decodificar(const std::filesystem::path& caminho) {
  Arquivo arquivo(std::fopen(caminho.c_str(), "rb"));
  if (!arquivo) return std::nullopt;
  unsigned char assinatura[8] = {};
  if (std::fread(assinatura, 1, sizeof assinatura, arquivo.get()) != sizeof assinatura)
    return std::nullopt;
  // The decoders need the signature bytes again.
  std::rewind(arquivo.get());
  if (assinatura[0] == 0xFF && assinatura[1] == 0xD8) return jpeg(arquivo.get(), caminho);
  if (png_sig_cmp(assinatura, 0, sizeof assinatura) == 0) return png(arquivo.get(), caminho);
  return std::nullopt;
}

// Which input samples make one output sample along an axis, and how much each.
struct Contribuicao {
  int primeira = 0;
  std::vector<double> pesos;
};

// Going from 4 samples to 2, scale and radius are 2. Output 0 is centred at 1 and takes inputs 0
// to 2 with weights 0.75, 0.75 and 0.25, which become 3/7, 3/7 and 1/7 after dividing by their
// sum.
std::vector<Contribuicao> contribuicoes(int entrada, int saida) {
  const double escala = static_cast<double>(entrada) / saida;
  // Held at 1 when enlarging, so the tent still reaches neighbouring samples. With 1 sample
  // enlarged to 4, a radius of 0.25 would give output 0 no weight at all, and the division below
  // would be by zero.
  const double raio = std::max(1.0, escala);
  std::vector<Contribuicao> todas(static_cast<size_t>(saida));
  for (int o = 0; o < saida; ++o) {
    const double centro = (o + 0.5) * escala;
    Contribuicao& c = todas[static_cast<size_t>(o)];
    c.primeira = std::max(0, static_cast<int>(std::floor(centro - raio)));
    const int fim = std::min(entrada, static_cast<int>(std::ceil(centro + raio)));
    double soma = 0;
    for (int i = c.primeira; i < fim; ++i) {
      const double peso = std::max(0.0, 1.0 - std::abs((i + 0.5 - centro) / raio));
      c.pesos.push_back(peso);
      soma += peso;
    }
    // The tent is cut off at the picture's edges; dividing by what remains keeps the borders from
    // darkening.
    for (double& peso : c.pesos) peso /= soma;
  }
  return todas;
}

}  // namespace

ImagemRgb escalar_figura_partida(const ImagemRgb& figura, imagem::Tamanho tamanho) {
  const int wi = figura.largura(), hi = figura.tamanho().altura;
  const int wo = tamanho.largura, ho = tamanho.altura;
  const std::span<const uint8_t> entrada = figura.amostras();
  // Rows first, kept unrounded, then columns.
  const std::vector<Contribuicao> em_x = contribuicoes(wi, wo), em_y = contribuicoes(hi, ho);
  // The intermediate picture has the output's width but still the input's height.
  std::vector<double> linhas(static_cast<size_t>(wo) * hi * 3);
  for (int y = 0; y < hi; ++y) {
    for (int x = 0; x < wo; ++x) {
      const Contribuicao& c = em_x[static_cast<size_t>(x)];
      for (int k = 0; k < 3; ++k) {
        double v = 0;
        for (size_t j = 0; j < c.pesos.size(); ++j) {
          v += c.pesos[j] * entrada[(static_cast<size_t>(y) * wi + c.primeira + j) * 3 + k];
        }
        linhas[(static_cast<size_t>(y) * wo + x) * 3 + k] = v;
      }
    }
  }
  std::vector<uint8_t> saida(static_cast<size_t>(wo) * ho * 3);
  for (int y = 0; y < ho; ++y) {
    const Contribuicao& c = em_y[static_cast<size_t>(y)];
    for (size_t i = 0; i < static_cast<size_t>(wo) * 3; ++i) {
      double v = 0;
      for (size_t j = 0; j < c.pesos.size(); ++j) {
        // Consecutive inputs lie one whole output row apart; i already covers both column and
        // channel.
        v += c.pesos[j] * linhas[(c.primeira + j) * static_cast<size_t>(wo) * 3 + i];
      }
      // The weights are non-negative and sum to one, so the clamp only guards against
      // floating-point error.
      saida[static_cast<size_t>(y) * wo * 3 + i] =
          static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L));
    }
  }
  return ImagemRgb(tamanho, std::move(saida));
}

ImagemRgb abrir_figura_partida(const std::filesystem::path& caminho) {
  if (auto direta = decodificar(caminho)) return std::move(*direta);
  return imagem::abrir_rgb(caminho);
}

}  // namespace vorelian
