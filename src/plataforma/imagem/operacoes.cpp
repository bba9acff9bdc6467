// Resampling and JPEG encoding of pictures already in memory.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <string>
#include <system_error>

#include "comum/python.h"
#include "plataforma/imagem/imagem.h"
#include "plataforma/imagem/vips_interno.h"

namespace vorelian::imagem {

namespace {

// The JFIF header (version 1.01, density 72 x 72 dots per inch, no preview).
// The library writes none when it leaves metadata out, and without it readers
// assume no density at all.
constexpr uint8_t CABECALHO_JFIF_72_DPI[] = {0xFF, 0xE0, 0x00, 0x10, 'J',  'F',  'I',  'F',  0x00,
                                             0x01, 0x01, 0x01, 0x00, 0x48, 0x00, 0x48, 0x00, 0x00};

}  // namespace

// Starting the library comes first, even when the sizes match and the result is just a copy. The
// view made by `vista` borrows the pixels of `imagem`, so the pipeline has to be rendered before
// this function returns; handing back an unrendered image would tie it to the caller's picture.
ImagemRgb redimensionar(const ImagemRgb& imagem, Tamanho tamanho) {
  interno::iniciar_vips();
  if (imagem.tamanho() == tamanho) return imagem;
  return interno::com_contexto("resize", [&] {
    return interno::renderizar(interno::redimensionar_exato(interno::vista(imagem), tamanho));
  });
}

// Both sides share the smaller of the two ratios, so the proportions hold and neither side leaves
// the box. 4000 x 3000 in a box of 800 x 800 gives min(0.2, 0.267) = 0.2, hence 800 x 600.
Tamanho tamanho_ajustado(Tamanho origem, Tamanho caixa) {
  if (origem.largura < 1 || origem.altura < 1 || caixa.largura < 1 || caixa.altura < 1) {
    throw ErroImagem("fit: a side below 1 pixel");
  }
  const double escala = std::min(static_cast<double>(caixa.largura) / origem.largura,
                                 static_cast<double>(caixa.altura) / origem.altura);
  // A picture that already fits keeps its size: this never enlarges.
  if (escala >= 1.0) return origem;
  // A very thin picture would round to nothing: 5000 x 2 in 100 x 100 has scale 0.02, and 2 * 0.02
  // rounds to 0, which is raised to 1. The box sides were checked to be at least 1, so the clamp's
  // bounds are in order.
  auto lado = [escala](int original, int maximo) {
    return static_cast<int>(std::clamp<long>(std::lround(original * escala), 1, maximo));
  };
  return {lado(origem.largura, caixa.largura), lado(origem.altura, caixa.altura)};
}

ImagemRgb ajustar(const ImagemRgb& imagem, Tamanho caixa) {
  return redimensionar(imagem, tamanho_ajustado(imagem.tamanho(), caixa));
}

// The differences are taken in 64 bits so that the subtraction cannot overflow an int. An odd
// remainder goes to the right or bottom: 200 - 101 = 99 places the picture at 49 and leaves 50
// after it.
ImagemRgb centralizar(const ImagemRgb& imagem, Tamanho tamanho, Rgb fundo) {
  auto quadro = ImagemRgb::preenchida(tamanho, fundo);
  quadro.colar(
      imagem,
      static_cast<int>(comum::div_piso(int64_t{tamanho.largura} - imagem.largura(), int64_t{2})),
      static_cast<int>(comum::div_piso(int64_t{tamanho.altura} - imagem.altura(), int64_t{2})));
  return quadro;
}

std::vector<uint8_t> codificar_jpeg(const ImagemRgb& imagem, int qualidade) {
  interno::iniciar_vips();
  if (qualidade < 1 || qualidade > 100) throw ErroImagem("JPEG quality outside 1..100");
  std::vector<uint8_t> bytes = interno::com_contexto("JPEG encoding", [&] {
    // The caller owns the returned blob, and `dados` points into it, so the bytes are copied out
    // before the reference is dropped.
    VipsBlob* blob = interno::vista(imagem).jpegsave_buffer(
        vips::VImage::option()->set("Q", qualidade)->set("strip", true));
    size_t tamanho = 0;
    const auto* dados = static_cast<const uint8_t*>(vips_blob_get(blob, &tamanho));
    std::vector<uint8_t> saida(dados, dados + tamanho);
    vips_area_unref(VIPS_AREA(blob));
    return saida;
  });
  // The insertion below relies on a stream that opens with the start-of-image marker and goes
  // straight on to another marker. An APP0 segment (0xE0) already there would leave the file with
  // two headers, so it is refused. The size is tested first to keep the indexing in bounds.
  if (bytes.size() < 4 || bytes[0] != 0xFF || bytes[1] != 0xD8 || bytes[2] != 0xFF ||
      bytes[3] == 0xE0) {
    throw ErroImagem("JPEG encoding: unexpected stream start");
  }
  // JFIF wants its segment directly after the two-byte start marker, hence offset 2.
  bytes.insert(bytes.begin() + 2, std::begin(CABECALHO_JFIF_72_DPI),
               std::end(CABECALHO_JFIF_72_DPI));
  return bytes;
}

// Encoding finishes before the file is created, so a picture that fails to encode leaves nothing
// on disk.
void gravar_jpeg(const ImagemRgb& imagem, const std::filesystem::path& caminho, int qualidade) {
  const std::vector<uint8_t> bytes = codificar_jpeg(imagem, qualidade);
  // O_EXCL makes an existing path an error instead of overwriting it. It also means that the
  // removal after a failed write deletes a file this call created.
  const int fd =
      ::open(caminho.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) {
    throw std::system_error(errno, std::generic_category(), "create " + caminho.string());
  }
  size_t escritos = 0;
  int erro = 0;
  while (escritos < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + escritos, bytes.size() - escritos);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      erro = errno;
      break;
    }
    // A write may take fewer bytes than asked; the loop goes on from where it stopped.
    escritos += static_cast<size_t>(n);
  }
  // Some file systems report a failed write only at close, so its result counts too, but an
  // earlier error is the one kept.
  if (::close(fd) != 0 && erro == 0) erro = errno;
  if (erro != 0) {
    std::error_code ignorado;
    std::filesystem::remove(caminho, ignorado);
    throw std::system_error(erro, std::generic_category(), "write " + caminho.string());
  }
}

}  // namespace vorelian::imagem
