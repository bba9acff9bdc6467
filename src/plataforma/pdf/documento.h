// PDF documents opened and rendered page by page (over MuPDF, through the C
// shim in mupdf_shim.h, so MuPDF's errors arrive here as exceptions and
// never unwind through C++ frames).
//
// A hostile file must not exhaust memory: each document's allocations are
// capped, and a rendered page is never larger than LIMITES_PAGINA (its scale
// is lowered until it fits). Only regular files are opened, so a FIFO or a
// device fails at once instead of blocking.
//
// A Documento is not thread-safe: use it from one thread at a time. Only
// cancelar() may be called from another thread while it renders.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <stdexcept>

#include "plataforma/imagem/imagem.h"

struct vpdf_doc;

namespace vorelian::pdf {

// Why a file or a page could not be shown, for a message of the caller's own.
enum class MotivoPdf {
  ausente,        // no file at the path
  sem_permissao,  // the file may not be read
  ilegivel,       // not a regular file, or reading it failed
  danificado,     // MuPDF refused it: not a PDF, a damaged page, the memory cap
                  // reached, or a cancelled rendering
};

// Any failure. what() describes it for a log (MuPDF's own English wording
// included); motivo() says which kind it is.
class ErroPdf : public std::runtime_error {
 public:
  ErroPdf(MotivoPdf motivo, const std::string& texto)
      : std::runtime_error(texto), motivo_(motivo) {}
  MotivoPdf motivo() const { return motivo_; }

 private:
  MotivoPdf motivo_;
};

struct LimitesPagina {
  int lado_maximo;         // pixels, either side
  int64_t pixels_maximos;  // width x height
};
inline constexpr LimitesPagina LIMITES_PAGINA{10'000, 16'000'000};

// Most memory one open document may hold.
inline constexpr size_t LIMITE_MEMORIA_DOCUMENTO = size_t{768} << 20;

class Documento {
 public:
  // Opens the PDF at `caminho`. Throws ErroPdf.
  explicit Documento(const std::filesystem::path& caminho);
  ~Documento();
  Documento(const Documento&) = delete;
  Documento& operator=(const Documento&) = delete;

  // Number of pages, as counted when the document was opened (>= 0).
  int paginas() const { return paginas_; }

  // Page `indice` (from 0) on white at `escala` (1 = 72 dots per inch), or
  // smaller when that would exceed LIMITES_PAGINA. Throws ErroPdf.
  imagem::ImagemRgb renderizar(int indice, double escala);

  // Makes the rendering under way, and every later one, fail quickly.
  void cancelar();

 private:
  std::FILE* arquivo_ = nullptr;
  vpdf_doc* doc_ = nullptr;
  int paginas_ = 0;
};

}  // namespace vorelian::pdf
