// Opening picture files. The file is read whole from a descriptor checked to
// be a regular file, its format is told from its first bytes, and only the
// loader of that format is called, so no other of the library's many loaders
// ever sees a file from outside. A JPEG that will be shown much smaller is
// decoded at 1/2, 1/4 or 1/8 scale (the decoder's own reduction), keeping at
// least twice the final size for the Lanczos pass that follows. A picture's
// size alone is read from its header: by the library's loader from the
// descriptor for JPEG, PNG and GIF, from the first bytes for BMP and WebP.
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
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "plataforma/imagem/blocos_png.h"
#include "plataforma/imagem/imagem.h"
#include "plataforma/imagem/modulo/vips_interno.h"

namespace vorelian::imagem::interno {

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

[[noreturn]] void falhar_sistema(const std::filesystem::path& caminho, const char* acao) {
  throw ErroImagem(caminho.string() + ": " + acao + ": " + std::strerror(errno),
                   MotivoImagem::ilegivel);
}

// A picture file opened for reading, checked to be a regular file of a size
// that can hold a picture worth keeping.
class Arquivo {
 public:
  explicit Arquivo(const std::filesystem::path& caminho)
      : caminho_(caminho),
        fd_{::open(caminho.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY)} {
    if (fd_.fd < 0) falhar_sistema(caminho, "cannot open");
    struct stat st {};
    if (::fstat(fd_.fd, &st) != 0) falhar_sistema(caminho, "cannot inspect");
    if (!S_ISREG(st.st_mode))
      throw ErroImagem(caminho.string() + ": not a regular file", MotivoImagem::ilegivel);
    if (st.st_size > LIMITE_BYTES_ARQUIVO)
      throw ErroImagem(caminho.string() + ": file too large", MotivoImagem::grande);
    tamanho_ = static_cast<size_t>(st.st_size);
  }

  int fd() const { return fd_.fd; }
  size_t tamanho() const { return tamanho_; }  // as it was when opened

  // Reads up to `n` bytes from the file's start into `destino`; returns how
  // many it got (fewer when the file is, or has become, shorter).
  size_t ler_inicio(uint8_t* destino, size_t n) const {
    size_t lidos = 0;
    while (lidos < n) {
      const ssize_t r = ::pread(fd_.fd, destino + lidos, n - lidos, static_cast<off_t>(lidos));
      if (r < 0 && errno == EINTR) continue;
      if (r < 0) falhar_sistema(caminho_, "cannot read");
      if (r == 0) break;
      lidos += static_cast<size_t>(r);
    }
    return lidos;
  }

 private:
  struct Descritor {
    explicit Descritor(int f) : fd(f) {}
    ~Descritor() {
      if (fd >= 0) ::close(fd);
    }
    Descritor(const Descritor&) = delete;
    Descritor& operator=(const Descritor&) = delete;
    int fd;
  };

  std::filesystem::path caminho_;
  Descritor fd_;
  size_t tamanho_ = 0;
};

// The file's bytes, owned by the library's blob (freed with it).
class Conteudo {
 public:
  explicit Conteudo(const std::filesystem::path& caminho) : origem_(caminho.string()) {
    const Arquivo arquivo(caminho);
    tamanho_ = arquivo.tamanho();
    dados_ = static_cast<uint8_t*>(g_malloc(tamanho_ > 0 ? tamanho_ : 1));
    try {
      tamanho_ = arquivo.ler_inicio(dados_, tamanho_);  // shrank meanwhile: decode what is there
    } catch (...) {
      g_free(dados_);
      throw;
    }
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
  std::string origem_;
  uint8_t* dados_ = nullptr;
  size_t tamanho_ = 0;
  VipsBlob* blob_ = nullptr;
};

void recusar_se_grande(const std::string& origem, int64_t pixels) {
  if (pixels > LIMITE_PIXELS)
    throw ErroImagem(origem + ": picture larger than " + std::to_string(LIMITE_PIXELS) + " pixels",
                     MotivoImagem::grande);
}

template <class Ler>
void exigir_blocos_png(const std::string& origem, uint64_t tamanho, Ler ler) {
  if (!blocos_png_cabem(tamanho, ler))
    throw ErroImagem(origem + ": damaged PNG picture (a chunk runs past the end of the file)");
}

// The first frame of a WebP file, decoded now: RGB, or RGBA when the file
// has transparency, as the library's own loader gives it. A still picture
// keeps the colours stored under transparent pixels; the first frame of an
// animation is laid on its transparent canvas.
VImage carregar_webp(const Conteudo& conteudo) {
  const WebPData dados{conteudo.dados(), conteudo.tamanho()};
  const auto danificada = [&] {
    return ErroImagem(conteudo.origem() + ": damaged WebP picture", MotivoImagem::danificada);
  };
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

// How much damage the decoder may report before the picture is refused. The
// JPEG decoder reports corrupt data as warnings only, so a strict JPEG fails
// on the first warning; other decoders warn of harmless things (an odd colour
// profile) and fail on their errors.
VipsFailOn falhar_em(Formato formato, Rigor rigor) {
  if (rigor == Rigor::tolerante) return VIPS_FAIL_ON_TRUNCATED;
  return formato == Formato::jpeg ? VIPS_FAIL_ON_WARNING : VIPS_FAIL_ON_ERROR;
}

// Loads the first frame lazily (only the header is read here; WebP is
// decoded at once). `reducao` is the JPEG decoder's scale-down, 1, 2, 4 or 8;
// other formats ignore it.
VImage carregar(const Conteudo& conteudo, Formato formato, Rigor rigor, int reducao = 1) {
  // Made in the call that takes it: the library frees an option object only
  // when it is handed one.
  const auto opcoes = [&] {
    return VImage::option()
        ->set("access", VIPS_ACCESS_SEQUENTIAL)
        ->set("fail_on", falhar_em(formato, rigor));
  };
  switch (formato) {
    case Formato::jpeg:
      return VImage::jpegload_buffer(conteudo.blob(), opcoes()->set("shrink", reducao));
    case Formato::png:
      exigir_blocos_png(conteudo.origem(), conteudo.tamanho(),
                        [&](uint64_t posicao, uint8_t* destino, size_t n) {
                          std::memcpy(destino, conteudo.dados() + posicao, n);
                          return true;
                        });
      return VImage::pngload_buffer(conteudo.blob(), opcoes());
    case Formato::gif:
      return VImage::gifload_buffer(conteudo.blob(), opcoes());
    case Formato::webp:
      return carregar_webp(conteudo);
    case Formato::bmp:
      // The library has no BMP decoder of its own.
      return VImage::magickload_buffer(conteudo.blob(), opcoes());
  }
  throw ErroImagem("unknown format");
}

// A picture file opened and checked against the size limit.
struct Aberta {
  Conteudo conteudo;
  Formato formato;
  VImage imagem;  // first frame at full scale, not yet decoded

  explicit Aberta(const std::filesystem::path& caminho, Rigor rigor = Rigor::tolerante)
      : conteudo(caminho) {
    auto reconhecido = reconhecer(conteudo.dados(), conteudo.tamanho());
    if (!reconhecido)
      throw ErroImagem(caminho.string() + ": not a PNG, JPEG, BMP, GIF or WebP picture",
                       MotivoImagem::formato);
    formato = *reconhecido;
    imagem = com_contexto(caminho.string(), [&] { return carregar(conteudo, formato, rigor); });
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

// The sides stated in a BMP's headers: 16-bit in the oldest header, 32-bit
// in the later ones, where a negative height means rows stored top down.
Tamanho tamanho_bmp(const uint8_t* b, size_t n, const std::string& origem) {
  const auto u16 = [&](size_t i) { return uint32_t{b[i]} | uint32_t{b[i + 1]} << 8; };
  const auto u32 = [&](size_t i) { return u16(i) | u16(i + 2) << 16; };
  const auto danificada = [&] {
    return ErroImagem(origem + ": damaged BMP picture", MotivoImagem::danificada);
  };
  if (n < 26) throw danificada();
  int64_t largura = 0, altura = 0;
  if (u32(14) == 12) {
    largura = u16(18);
    altura = u16(20);
  } else {
    largura = static_cast<int32_t>(u32(18));
    altura = std::abs(int64_t{static_cast<int32_t>(u32(22))});
  }
  if (largura <= 0 || altura <= 0 || largura > INT32_MAX || altura > INT32_MAX) throw danificada();
  return {static_cast<int>(largura), static_cast<int>(altura)};
}

}  // namespace

ImagemRgb abrir_rgb(const std::filesystem::path& caminho) {
  iniciar_vips();
  Aberta aberta(caminho);
  return com_contexto(caminho.string(), [&] { return renderizar(para_rgb8(aberta.imagem)); });
}

ImagemRgb abrir_redimensionada(const std::filesystem::path& caminho,
                               const std::function<Tamanho(Tamanho)>& tamanho, Rigor rigor) {
  iniciar_vips();
  Aberta aberta(caminho, rigor);
  const Tamanho origem{aberta.imagem.width(), aberta.imagem.height()};
  const Tamanho alvo = tamanho(origem);
  return com_contexto(caminho.string(), [&] {
    VImage imagem = aberta.imagem;
    if (aberta.formato == Formato::jpeg) {
      if (const int reducao = reducao_jpeg(origem, alvo); reducao > 1) {
        imagem = carregar(aberta.conteudo, aberta.formato, rigor, reducao);
      }
    }
    return renderizar_nesta_thread(redimensionar_exato(para_rgb8(imagem), alvo));
  });
}

ImagemRgb abrir_sobre_cor(const std::filesystem::path& caminho, Rgb fundo) {
  iniciar_vips();
  Aberta aberta(caminho);
  return com_contexto(caminho.string(), [&] {
    VImage imagem = aberta.imagem;
    if (!imagem.has_alpha()) return renderizar(para_rgb8(imagem));
    VImage alfa = imagem.extract_band(imagem.bands() - 1);
    if (alfa.format() != VIPS_FORMAT_UCHAR) {
      alfa = (alfa * (255.0 / 65535.0)).cast(VIPS_FORMAT_UCHAR);
    }
    VImage rgba = para_rgb8(imagem).bandjoin(alfa);
    VImage plana =
        rgba.flatten(VImage::option()
                         ->set("background", std::vector<double>{double(fundo.r), double(fundo.g),
                                                                 double(fundo.b)})
                         ->set("max_alpha", 255.0));
    if (plana.format() != VIPS_FORMAT_UCHAR) plana = plana.cast(VIPS_FORMAT_UCHAR);
    return renderizar(plana);
  });
}

Tamanho ler_tamanho(const std::filesystem::path& caminho) {
  iniciar_vips();
  const Arquivo arquivo(caminho);
  // Enough for every header we read directly; the library reads its own.
  uint8_t inicio[64];
  const size_t n = arquivo.ler_inicio(inicio, sizeof inicio);
  const auto formato = reconhecer(inicio, n);
  if (!formato)
    throw ErroImagem(caminho.string() + ": not a PNG, JPEG, BMP, GIF or WebP picture",
                     MotivoImagem::formato);
  Tamanho tamanho;
  if (*formato == Formato::bmp) {
    tamanho = tamanho_bmp(inicio, n, caminho.string());
  } else if (*formato == Formato::webp) {
    WebPBitstreamFeatures caracteristicas;
    if (WebPGetFeatures(inicio, n, &caracteristicas) != VP8_STATUS_OK)
      throw ErroImagem(caminho.string() + ": damaged WebP picture", MotivoImagem::danificada);
    tamanho = {caracteristicas.width, caracteristicas.height};
  } else {
    if (*formato == Formato::png) {
      exigir_blocos_png(caminho.string(), arquivo.tamanho(),
                        [&](uint64_t posicao, uint8_t* destino, size_t n) {
                          return ::pread(arquivo.fd(), destino, n, static_cast<off_t>(posicao)) ==
                                 static_cast<ssize_t>(n);
                        });
    }
    tamanho = com_contexto(caminho.string(), [&] {
      // The library reads through a copy of the descriptor of its own, as far
      // as the header goes.
      VipsSource* fonte = vips_source_new_from_descriptor(arquivo.fd());
      if (fonte == nullptr) throw vips::VError();
      const vips::VSource leitor(fonte);
      const auto opcoes = VImage::option()->set("access", VIPS_ACCESS_SEQUENTIAL);
      const VImage imagem = *formato == Formato::jpeg ? VImage::jpegload_source(leitor, opcoes)
                            : *formato == Formato::png ? VImage::pngload_source(leitor, opcoes)
                                                       : VImage::gifload_source(leitor, opcoes);
      return Tamanho{imagem.width(), imagem.height()};
    });
  }
  recusar_se_grande(caminho.string(), int64_t{tamanho.largura} * tamanho.altura);
  return tamanho;
}

}  // namespace vorelian::imagem::interno
