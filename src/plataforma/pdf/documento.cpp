// PDF documents over the MuPDF shim; see documento.h.
#include "plataforma/pdf/documento.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "plataforma/pdf/mupdf_shim.h"

namespace vorelian::pdf {
namespace {

// Wraps one shim handle and the C FILE it reads from, and turns the shim's failure returns into
// ErroPdf. The constructor opens the file, then the document on top of it, then counts the pages
// once. Rendering goes through the shim's malloc'd samples, which are handed to an ImagemRgb. Shim
// calls that can fail write their message into a zeroed local buffer of TAMANHO_ERRO bytes, which
// becomes the exception's text.
constexpr size_t TAMANHO_ERRO = 512;

[[noreturn]] void falhar_arquivo(const std::filesystem::path& caminho, int erro) {
  switch (erro) {
    case ENOENT:
      throw ErroPdf(MotivoPdf::ausente, caminho.string() + ": arquivo não encontrado");
    case EACCES:
      throw ErroPdf(MotivoPdf::sem_permissao, caminho.string() + ": sem permissão de leitura");
    default:
      throw ErroPdf(MotivoPdf::ilegivel, caminho.string() + ": " + std::strerror(erro));
  }
}

// Opens `caminho` for reading without blocking on a FIFO, and only if it is
// a regular file.
std::FILE* abrir_arquivo(const std::filesystem::path& caminho) {
  const int fd = ::open(caminho.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) falhar_arquivo(caminho, errno);
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    throw ErroPdf(MotivoPdf::ilegivel, caminho.string() + ": não é um arquivo comum");
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  std::FILE* arquivo = ::fdopen(fd, "rb");
  if (!arquivo) {
    // close() may overwrite errno, so the cause of the fdopen failure is saved first.
    const int e = errno;
    ::close(fd);
    falhar_arquivo(caminho, e);
  }
  return arquivo;
}

}  // namespace

Documento::Documento(const std::filesystem::path& caminho) : arquivo_(abrir_arquivo(caminho)) {
  char erro[TAMANHO_ERRO] = {};
  doc_ = vpdf_abrir(arquivo_, LIMITE_MEMORIA_DOCUMENTO, erro, sizeof erro);
  if (doc_) paginas_ = vpdf_paginas(doc_, erro, sizeof erro);
  // The destructor does not run for a constructor that throws, so both handles are released here;
  // doc_ may be null, which vpdf_fechar ignores.
  if (!doc_ || paginas_ < 0) {
    vpdf_fechar(doc_);
    std::fclose(arquivo_);
    throw ErroPdf(MotivoPdf::danificado, erro);
  }
}

Documento::~Documento() {
  // The document goes first, because its stream still refers to the FILE.
  vpdf_fechar(doc_);
  std::fclose(arquivo_);
}

imagem::ImagemRgb Documento::renderizar(int indice, double escala) {
  char erro[TAMANHO_ERRO] = {};
  vpdf_pixmap pix{};
  if (vpdf_renderizar(doc_, indice, escala, LIMITES_PAGINA.lado_maximo,
                      LIMITES_PAGINA.pixels_maximos, &pix, erro, sizeof erro) != 0) {
    throw ErroPdf(MotivoPdf::danificado, erro);
  }
  // Takes ownership before the image is built, so the samples are freed even if that throws.
  const std::unique_ptr<unsigned char, decltype(&std::free)> amostras(pix.amostras, &std::free);
  // Bytes in a packed row: a page 595 pixels wide gives 1785.
  const size_t linha = static_cast<size_t>(pix.largura) * 3;
  return imagem::ImagemRgb::de_amostras({pix.largura, pix.altura},
                                        {amostras.get(), linha * pix.altura}, linha);
}

void Documento::cancelar() {
  vpdf_cancelar(doc_);
}

}  // namespace vorelian::pdf
