// Opening picture files. The file is read whole from a descriptor checked to
// be a regular file, its format is told from its first bytes, and only the
// loader of that format is called, so no other of the library's many loaders
// ever sees a file from outside. A JPEG that will be shown much smaller is
// decoded at 1/2, 1/4 or 1/8 scale (the decoder's own reduction), keeping at
// least twice the final size for the Lanczos pass that follows.
//
// WebP is decoded whole by libwebp on the calling thread, not by the library's
// loader: on Debian 12 a decode error inside that loader's thread pool can
// abort the whole process, so a damaged file could end the program.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <webp/decode.h>
#include <webp/demux.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "plataforma/imagem/imagem.h"
#include "plataforma/imagem/vips_interno.h"

namespace vorelian::imagem {

namespace {

using vips::VImage;

// Above this a file cannot hold a picture within LIMITE_PIXELS worth keeping.
constexpr int64_t LIMITE_BYTES_ARQUIVO = int64_t{1} << 30;

enum class Formato { jpeg, png, gif, webp, bmp };

std::optional<Formato> reconhecer(const uint8_t* b, size_t n) {
  auto comeca = [&](const char* assinatura, size_t pos = 0) {
    const size_t len = std::strlen(assinatura);
    return n >= pos + len && std::memcmp(b + pos, assinatura, len) == 0;
  };
  if (comeca("\xFF\xD8\xFF")) return Formato::jpeg;
  if (comeca("\x89PNG\r\n\x1A\n")) return Formato::png;
  if (comeca("GIF87a") || comeca("GIF89a")) return Formato::gif;
  if (comeca("RIFF") && comeca("WEBP", 8)) return Formato::webp;
  if (comeca("BM")) return Formato::bmp;
  return std::nullopt;
}

// The file's bytes, owned by the library's blob (freed with it).
class Conteudo {
 public:
  explicit Conteudo(const std::filesystem::path& caminho) : origem_(caminho.string()) {
    const int fd = ::open(caminho.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) falhar_sistema(caminho, "cannot open");
    struct Fechar {
      int fd;
      ~Fechar() { ::close(fd); }
    } fechar{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0) falhar_sistema(caminho, "cannot inspect");
    if (!S_ISREG(st.st_mode)) throw ErroImagem(caminho.string() + ": not a regular file");
    if (st.st_size > LIMITE_BYTES_ARQUIVO) throw ErroImagem(caminho.string() + ": file too large");
    tamanho_ = static_cast<size_t>(st.st_size);
    dados_ = static_cast<uint8_t*>(g_malloc(tamanho_ > 0 ? tamanho_ : 1));
    size_t lidos = 0;
    while (lidos < tamanho_) {
      const ssize_t n = ::read(fd, dados_ + lidos, tamanho_ - lidos);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        g_free(dados_);
        falhar_sistema(caminho, "cannot read");
      }
      if (n == 0) break;  // shrank while we read: decode what is there
      lidos += static_cast<size_t>(n);
    }
    tamanho_ = lidos;
    blob_ = vips_blob_new(
        [](void* dados, void*) -> int {
          g_free(dados);
          return 0;
        },
        dados_, tamanho_);
  }
  ~Conteudo() { vips_area_unref(VIPS_AREA(blob_)); }
  Conteudo(const Conteudo&) = delete;
  Conteudo& operator=(const Conteudo&) = delete;

  const std::string& origem() const { return origem_; }  // the path, for messages
  const uint8_t* dados() const { return dados_; }
  size_t tamanho() const { return tamanho_; }
  VipsBlob* blob() const { return blob_; }

 private:
  [[noreturn]] static void falhar_sistema(const std::filesystem::path& caminho, const char* acao) {
    throw ErroImagem(caminho.string() + ": " + acao + ": " + std::strerror(errno));
  }

  std::string origem_;
  uint8_t* dados_ = nullptr;
  size_t tamanho_ = 0;
  VipsBlob* blob_ = nullptr;
};

void recusar_se_grande(const std::string& origem, int64_t pixels) {
  if (pixels > LIMITE_PIXELS)
    throw ErroImagem(origem + ": picture larger than " + std::to_string(LIMITE_PIXELS) + " pixels");
}

// The first frame of a WebP file, decoded now: RGB, or RGBA when the file
// has transparency, as the library's own loader gives it. A still picture
// keeps the colours stored under transparent pixels; the first frame of an
// animation is laid on its transparent canvas.
VImage carregar_webp(const Conteudo& conteudo) {
  const WebPData dados{conteudo.dados(), conteudo.tamanho()};
  const auto danificada = [&] { return ErroImagem(conteudo.origem() + ": damaged WebP picture"); };
  WebPBitstreamFeatures caracteristicas;
  if (WebPGetFeatures(dados.bytes, dados.size, &caracteristicas) != VP8_STATUS_OK)
    throw danificada();
  // The decoder's RGBA samples, copied into an image of the library.
  const auto para_vips = [&](const uint8_t* rgba, int largura, int altura) {
    VipsImage* copia = vips_image_new_from_memory_copy(rgba, size_t(largura) * size_t(altura) * 4,
                                                       largura, altura, 4, VIPS_FORMAT_UCHAR);
    if (copia == nullptr) throw vips::VError();
    VImage imagem(copia);
    if (!caracteristicas.has_alpha) imagem = imagem.extract_band(0, VImage::option()->set("n", 3));
    return imagem.copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
  };

  if (!caracteristicas.has_animation) {
    recusar_se_grande(conteudo.origem(), int64_t{caracteristicas.width} * caracteristicas.height);
    int largura = 0, altura = 0;
    const std::unique_ptr<uint8_t, decltype(&WebPFree)> rgba(
        WebPDecodeRGBA(dados.bytes, dados.size, &largura, &altura), &WebPFree);
    if (!rgba) throw danificada();
    return para_vips(rgba.get(), largura, altura);
  }
  WebPAnimDecoderOptions opcoes;
  if (!WebPAnimDecoderOptionsInit(&opcoes)) throw danificada();
  opcoes.color_mode = MODE_RGBA;
  opcoes.use_threads = 0;
  const std::unique_ptr<WebPAnimDecoder, decltype(&WebPAnimDecoderDelete)> decodificador(
      WebPAnimDecoderNew(&dados, &opcoes), &WebPAnimDecoderDelete);
  WebPAnimInfo info;
  if (!decodificador || !WebPAnimDecoderGetInfo(decodificador.get(), &info)) throw danificada();
  recusar_se_grande(conteudo.origem(), int64_t{info.canvas_width} * info.canvas_height);
  uint8_t* quadro = nullptr;
  int instante = 0;
  if (!WebPAnimDecoderGetNext(decodificador.get(), &quadro, &instante)) throw danificada();
  return para_vips(quadro, static_cast<int>(info.canvas_width),
                   static_cast<int>(info.canvas_height));
}

// Loads the first frame lazily (only the header is read here; WebP is
// decoded at once). `reducao` is the JPEG decoder's scale-down, 1, 2, 4 or 8;
// other formats ignore it.
VImage carregar(const Conteudo& conteudo, Formato formato, int reducao = 1) {
  auto opcoes = VImage::option()
                    ->set("access", VIPS_ACCESS_SEQUENTIAL)
                    ->set("fail_on", VIPS_FAIL_ON_TRUNCATED);
  switch (formato) {
    case Formato::jpeg:
      return VImage::jpegload_buffer(conteudo.blob(), opcoes->set("shrink", reducao));
    case Formato::png:
      return VImage::pngload_buffer(conteudo.blob(), opcoes);
    case Formato::gif:
      return VImage::gifload_buffer(conteudo.blob(), opcoes);
    case Formato::webp:
      return carregar_webp(conteudo);
    case Formato::bmp:
      // The library has no BMP decoder of its own.
      return VImage::magickload_buffer(conteudo.blob(), opcoes);
  }
  throw ErroImagem("unknown format");
}

// A picture file opened and checked against the size limit.
struct Aberta {
  Conteudo conteudo;
  Formato formato;
  VImage imagem;  // first frame at full scale, not yet decoded

  explicit Aberta(const std::filesystem::path& caminho) : conteudo(caminho) {
    auto reconhecido = reconhecer(conteudo.dados(), conteudo.tamanho());
    if (!reconhecido)
      throw ErroImagem(caminho.string() + ": not a PNG, JPEG, BMP, GIF or WebP picture");
    formato = *reconhecido;
    imagem = interno::com_contexto(caminho.string(), [&] { return carregar(conteudo, formato); });
    recusar_se_grande(caminho.string(), int64_t{imagem.width()} * imagem.height());
  }
};

// The JPEG decoder's reduction that still leaves at least twice `alvo`.
int reducao_jpeg(Tamanho origem, Tamanho alvo) {
  int reducao = 8;
  while (reducao > 1 && (origem.largura / reducao < 2 * alvo.largura ||
                         origem.altura / reducao < 2 * alvo.altura)) {
    reducao /= 2;
  }
  return reducao;
}

}  // namespace

ImagemRgb abrir_rgb(const std::filesystem::path& caminho) {
  interno::iniciar_vips();
  Aberta aberta(caminho);
  return interno::com_contexto(
      caminho.string(), [&] { return interno::renderizar(interno::para_rgb8(aberta.imagem)); });
}

ImagemRgb abrir_ajustada(const std::filesystem::path& caminho, Tamanho caixa) {
  interno::iniciar_vips();
  Aberta aberta(caminho);
  const Tamanho origem{aberta.imagem.width(), aberta.imagem.height()};
  const Tamanho alvo = tamanho_ajustado(origem, caixa);
  return interno::com_contexto(caminho.string(), [&] {
    VImage imagem = aberta.imagem;
    if (aberta.formato == Formato::jpeg) {
      if (const int reducao = reducao_jpeg(origem, alvo); reducao > 1) {
        imagem = carregar(aberta.conteudo, aberta.formato, reducao);
      }
    }
    return interno::renderizar(interno::redimensionar_exato(interno::para_rgb8(imagem), alvo));
  });
}

ImagemRgb abrir_sobre_cor(const std::filesystem::path& caminho, Rgb fundo) {
  interno::iniciar_vips();
  Aberta aberta(caminho);
  return interno::com_contexto(caminho.string(), [&] {
    VImage imagem = aberta.imagem;
    if (!imagem.has_alpha()) return interno::renderizar(interno::para_rgb8(imagem));
    VImage alfa = imagem.extract_band(imagem.bands() - 1);
    if (alfa.format() != VIPS_FORMAT_UCHAR) {
      alfa = (alfa * (255.0 / 65535.0)).cast(VIPS_FORMAT_UCHAR);
    }
    VImage rgba = interno::para_rgb8(imagem).bandjoin(alfa);
    VImage plana =
        rgba.flatten(VImage::option()
                         ->set("background", std::vector<double>{double(fundo.r), double(fundo.g),
                                                                 double(fundo.b)})
                         ->set("max_alpha", 255.0));
    if (plana.format() != VIPS_FORMAT_UCHAR) plana = plana.cast(VIPS_FORMAT_UCHAR);
    return interno::renderizar(plana);
  });
}

}  // namespace vorelian::imagem
