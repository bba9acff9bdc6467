// Resampling and JPEG encoding of pictures already in memory.
#include <iterator>

#include "plataforma/imagem/imagem.h"
#include "plataforma/imagem/modulo/vips_interno.h"

namespace vorelian::imagem::interno {

namespace {

// The JFIF header (version 1.01, density 72 x 72 dots per inch, no preview).
// The library writes none when it leaves metadata out, and without it readers
// assume no density at all.
constexpr uint8_t CABECALHO_JFIF_72_DPI[] = {0xFF, 0xE0, 0x00, 0x10, 'J',  'F',  'I',  'F',  0x00,
                                             0x01, 0x01, 0x01, 0x00, 0x48, 0x00, 0x48, 0x00, 0x00};

}  // namespace

ImagemRgb redimensionar(const ImagemRgb& imagem, Tamanho tamanho) {
  iniciar_vips();
  if (imagem.tamanho() == tamanho) return imagem;
  return com_contexto("resize", [&] {
    return renderizar(redimensionar_exato(vista(imagem), tamanho));
  });
}

std::vector<uint8_t> codificar_jpeg(const ImagemRgb& imagem, int qualidade) {
  iniciar_vips();
  if (qualidade < 1 || qualidade > 100) throw ErroImagem("JPEG quality outside 1..100");
  std::vector<uint8_t> bytes = com_contexto("JPEG encoding", [&] {
    VipsBlob* blob = vista(imagem).jpegsave_buffer(
        vips::VImage::option()->set("Q", qualidade)->set("strip", true));
    size_t tamanho = 0;
    const auto* dados = static_cast<const uint8_t*>(vips_blob_get(blob, &tamanho));
    std::vector<uint8_t> saida(dados, dados + tamanho);
    vips_area_unref(VIPS_AREA(blob));
    return saida;
  });
  if (bytes.size() < 4 || bytes[0] != 0xFF || bytes[1] != 0xD8 || bytes[2] != 0xFF ||
      bytes[3] == 0xE0) {
    throw ErroImagem("JPEG encoding: unexpected stream start");
  }
  bytes.insert(bytes.begin() + 2, std::begin(CABECALHO_JFIF_72_DPI),
               std::end(CABECALHO_JFIF_72_DPI));
  return bytes;
}

}  // namespace vorelian::imagem::interno
