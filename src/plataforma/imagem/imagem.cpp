// The layer's functions: those that need the decoding library forward to the
// imaging module, loaded on the first call, on whichever thread makes it
// (normally the worker start-up hands it to once the window stands); the
// rest are computed here without it.
#include "plataforma/imagem/imagem.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include "comum/python.h"
#include "plataforma/imagem/modulo_imagem.h"
#include "plataforma/sistema/modulo_dinamico.h"

namespace vorelian::imagem {

namespace {

// Never destroyed: detached workers may still decode while the process ends.
const TabelaImagem& modulo() {
  static auto& modulo = *[] {
    preparar_ambiente();  // changes nothing when main has done it already
    return new sistema::Modulo<TabelaImagem, ErroImagem>(ARQUIVO_MODULO_IMAGEM,
                                                         ENTRADA_MODULO_IMAGEM);
  }();
  return modulo.tabela();
}

}  // namespace

void preparar_ambiente() {
  // BMP is decoded through ImageMagick, whose pixel cache takes about 10 bytes
  // a pixel and moves to a temporary file when memory runs short: a 0.5 MB
  // 8000 x 8000 BMP wrote 640 MB to disk. Without disk space for it the cache
  // stays within the system policy's memory limits, and a picture that does
  // not fit fails to decode. Read once, when ImageMagick starts.
  const char* disco = std::getenv("MAGICK_DISK_LIMIT");
  if (disco == nullptr || std::strcmp(disco, "0") != 0) setenv("MAGICK_DISK_LIMIT", "0", 1);
  // The folder the decoding library would guess for itself and record here
  // when it starts (it finds its format modules from it); set now, before the
  // module is loaded, so that starting it writes nothing.
  setenv("VIPSHOME", VORELIAN_PREFIXO_VIPS, 0);
}

void iniciar_biblioteca() { modulo().iniciar(); }

ImagemRgb abrir_rgb(const std::filesystem::path& caminho) { return modulo().abrir_rgb(caminho); }

Tamanho ler_tamanho(const std::filesystem::path& caminho) {
  return modulo().ler_tamanho(caminho);
}

ImagemRgb abrir_ajustada(const std::filesystem::path& caminho, Tamanho caixa) {
  return abrir_redimensionada(caminho, [caixa](Tamanho origem) {
    return tamanho_ajustado(origem, caixa);
  });
}

ImagemRgb abrir_redimensionada(const std::filesystem::path& caminho,
                               const std::function<Tamanho(Tamanho)>& tamanho, Rigor rigor) {
  return modulo().abrir_redimensionada(caminho, tamanho, rigor);
}

ImagemRgb abrir_sobre_cor(const std::filesystem::path& caminho, Rgb fundo) {
  return modulo().abrir_sobre_cor(caminho, fundo);
}

ImagemRgb redimensionar(const ImagemRgb& imagem, Tamanho tamanho) {
  return modulo().redimensionar(imagem, tamanho);
}

Tamanho tamanho_ajustado(Tamanho origem, Tamanho caixa) {
  if (origem.largura < 1 || origem.altura < 1 || caixa.largura < 1 || caixa.altura < 1) {
    throw ErroImagem("fit: a side below 1 pixel");
  }
  const double escala = std::min(static_cast<double>(caixa.largura) / origem.largura,
                                 static_cast<double>(caixa.altura) / origem.altura);
  if (escala >= 1.0) return origem;
  auto lado = [escala](int original, int maximo) {
    return static_cast<int>(std::clamp<long>(std::lround(original * escala), 1, maximo));
  };
  return {lado(origem.largura, caixa.largura), lado(origem.altura, caixa.altura)};
}

ImagemRgb ajustar(const ImagemRgb& imagem, Tamanho caixa) {
  return redimensionar(imagem, tamanho_ajustado(imagem.tamanho(), caixa));
}

ImagemRgb centralizar(const ImagemRgb& imagem, Tamanho tamanho, Rgb fundo) {
  auto quadro = ImagemRgb::preenchida(tamanho, fundo);
  quadro.colar(
      imagem,
      static_cast<int>(comum::div_piso(int64_t{tamanho.largura} - imagem.largura(), int64_t{2})),
      static_cast<int>(comum::div_piso(int64_t{tamanho.altura} - imagem.altura(), int64_t{2})));
  return quadro;
}

std::vector<uint8_t> codificar_jpeg(const ImagemRgb& imagem, int qualidade) {
  return modulo().codificar_jpeg(imagem, qualidade);
}

void gravar_jpeg(const ImagemRgb& imagem, const std::filesystem::path& caminho, int qualidade) {
  const std::vector<uint8_t> bytes = codificar_jpeg(imagem, qualidade);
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
    escritos += static_cast<size_t>(n);
  }
  if (::close(fd) != 0 && erro == 0) erro = errno;
  if (erro != 0) {
    std::error_code ignorado;
    std::filesystem::remove(caminho, ignorado);
    throw std::system_error(erro, std::generic_category(), "write " + caminho.string());
  }
}

}  // namespace vorelian::imagem
