// The imaging layer: decodes pictures, turns them into plain 8-bit RGB,
// resizes them with Lanczos filtering, pastes and composites them, and encodes
// JPEG. Every result is an `ImagemRgb`, a packed RGB buffer the caller owns, so
// nothing of the decoding library leaks out and a buffer can cross threads
// (thumbnail workers decode, the UI thread shows).
//
// Decoding accepts PNG, JPEG, BMP, GIF and WebP only, recognised by their
// first bytes, never by the file name; anything else is undecodable. Only
// regular files are opened (a FIFO or device fails at once instead of
// blocking), and a picture larger than `LIMITE_PIXELS` counts as undecodable
// so a tiny file cannot make us allocate gigabytes; a BMP whose decoding would
// need a temporary file for its pixels is undecodable too. Of an animated picture
// only the first frame is used; orientation metadata is ignored.
//
// All functions are thread-safe. Failures throw `ErroImagem`, as does the
// first call that needs the decoding library when the program module that
// holds it cannot be loaded.
#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace vorelian::imagem {

// Largest picture (width x height) that decoding accepts.
inline constexpr int64_t LIMITE_PIXELS = 180'000'000;

struct Tamanho {
  int largura = 0;
  int altura = 0;
  auto operator<=>(const Tamanho&) const = default;
};

struct Rgb {
  uint8_t r = 0;
  uint8_t g = 0;
  uint8_t b = 0;
  bool operator==(const Rgb&) const = default;
};

// What kind of failure an ErroImagem is, so that a screen can say it in the
// user's language; what() keeps the technical detail.
enum class MotivoImagem {
  outro,       // anything else (the library failed to load, an encoding failed)
  ilegivel,    // the file cannot be opened or read, or is no regular file
  formato,     // not a PNG, JPEG, BMP, GIF or WebP picture
  danificada,  // the decoder found the picture damaged
  grande,      // above LIMITE_PIXELS, or a file too large to hold a picture
  estreita,    // too thin to be reduced to the size asked for
};

// Any failure of this layer: unreadable, unknown, damaged or oversized
// picture, impossible size, failed encoding.
class ErroImagem : public std::runtime_error {
 public:
  explicit ErroImagem(const std::string& texto, MotivoImagem motivo = MotivoImagem::outro)
      : std::runtime_error(texto), motivo_(motivo) {}
  MotivoImagem motivo() const { return motivo_; }

 private:
  MotivoImagem motivo_;
};

// How the decoder's complaints about damage count. `tolerante` keeps what it
// could decode, so a picture already in use stays usable; `estrito` refuses
// a picture the decoder reports damaged in any way (a JPEG's "corrupt data"
// warnings included), for pictures coming in from outside.
enum class Rigor { tolerante, estrito };

// A picture as packed 8-bit RGB samples, row after row, 3 bytes a pixel.
// Always at least 1 x 1.
class ImagemRgb {
 public:
  // Takes `amostras` as they are; throws ErroImagem unless the size is
  // positive and `amostras` holds exactly largura * altura * 3 bytes.
  ImagemRgb(Tamanho tamanho, std::vector<uint8_t> amostras);

  // Copies raw RGB samples whose rows start `passo_linha` bytes apart
  // (at least largura * 3), as renderers hand them out.
  static ImagemRgb de_amostras(Tamanho tamanho, std::span<const uint8_t> amostras,
                               size_t passo_linha);
  static ImagemRgb preenchida(Tamanho tamanho, Rgb cor);

  int largura() const { return tamanho_.largura; }
  int altura() const { return tamanho_.altura; }
  Tamanho tamanho() const { return tamanho_; }
  std::span<const uint8_t> amostras() const { return amostras_; }
  Rgb pixel(int x, int y) const;

  // Copies `origem` with its top-left corner at (x, y); parts falling
  // outside this picture are cut off.
  void colar(const ImagemRgb& origem, int x, int y);

 private:
  Tamanho tamanho_;
  std::vector<uint8_t> amostras_;
};

// The decoding library records its installation folder in the process
// environment the first time it starts (and we set the limits of its BMP
// decoder there), and changing the environment while
// another thread reads it (starting a child process, a network request) is
// unsafe. This records it now, on the calling thread, without loading the
// library: call it once before starting threads that may decode pictures
// while others read the environment. Never throws.
void preparar_ambiente();

// Loads and starts the decoding library now, on the calling thread, so that
// the first picture does not wait for it: call it on a worker. Loading it
// (with the program module that calls it) takes tens of milliseconds and
// starting it, which loads its own format modules, longer; while the dynamic
// loader works, every new thread of the process waits for it. Throws
// ErroImagem when the library cannot be loaded or started; calls after the
// first that succeeded return at once.
void iniciar_biblioteca();

// Decodes the picture at `caminho` to RGB: transparency dropped without
// blending (hidden pixels keep their stored colours), grey and palette
// expanded, 16-bit reduced to 8, CMYK converted.
ImagemRgb abrir_rgb(const std::filesystem::path& caminho);

// The size of the picture at `caminho` as its header states it, without
// decoding its pixels: fails as abrir_rgb does for a file that is not a
// picture, a damaged header or a size above LIMITE_PIXELS, but damage past the
// header goes unseen until the picture is decoded.
Tamanho ler_tamanho(const std::filesystem::path& caminho);

// As ajustar(abrir_rgb(caminho), caixa), but may decode a large JPEG at a
// reduced scale first, which makes thumbnails of photos far cheaper.
ImagemRgb abrir_ajustada(const std::filesystem::path& caminho, Tamanho caixa);

// As redimensionar(abrir_rgb(caminho), tamanho(its size)), its pixels left
// as they are when `tamanho` gives its own size, and with the same saving on
// a large JPEG (decoded at a reduced scale never below twice the size asked
// for). What `tamanho` throws passes on.
ImagemRgb abrir_redimensionada(const std::filesystem::path& caminho,
                               const std::function<Tamanho(Tamanho)>& tamanho,
                               Rigor rigor = Rigor::tolerante);

// Decodes the picture and lays it over a solid colour through its own alpha
// (colour = fundo * (255 - a) / 255 + picture * a / 255); a picture without
// alpha comes back unchanged.
ImagemRgb abrir_sobre_cor(const std::filesystem::path& caminho, Rgb fundo);

// Resamples to exactly `tamanho` with Lanczos filtering, proportions not kept.
// Throws ErroImagem for a side below 1.
ImagemRgb redimensionar(const ImagemRgb& imagem, Tamanho tamanho);

// The size of a picture of size `origem` fitted into `caixa`: proportions
// kept, never enlarged, each side at least 1 and at most the box's.
Tamanho tamanho_ajustado(Tamanho origem, Tamanho caixa);

// Reduces `imagem` to tamanho_ajustado(imagem.tamanho(), caixa).
ImagemRgb ajustar(const ImagemRgb& imagem, Tamanho caixa);

// A new picture of `tamanho` filled with `fundo`, with `imagem` pasted at
// ((W - w) // 2, (H - h) // 2) rounded down: an odd leftover pixel goes to the
// right or bottom margin.
ImagemRgb centralizar(const ImagemRgb& imagem, Tamanho tamanho, Rgb fundo);

// Encodes as baseline JPEG at `qualidade` (1..100) with a 72 x 72 dpi
// density and no other metadata.
std::vector<uint8_t> codificar_jpeg(const ImagemRgb& imagem, int qualidade);

// Writes codificar_jpeg(imagem, qualidade) to a new file at `caminho`,
// created exclusively and never through a symbolic link: an existing entry
// makes it throw std::system_error (file_exists) and stays untouched. A
// failed write removes the partial file.
void gravar_jpeg(const ImagemRgb& imagem, const std::filesystem::path& caminho, int qualidade);

}  // namespace vorelian::imagem
