// A PDF document opened and rendered on a worker, so that the interface never
// waits while a large or damaged file is read or a heavy page is drawn.
//
// All work of every reader runs in order on one shared worker thread, which
// is also the only thread that touches the MuPDF documents. The callbacks run
// on that worker: a screen hands their results to the interface thread
// itself (tk::post with its liveness token). The reader holds no reference to
// its user; results that arrive after fechar() are not delivered.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "plataforma/imagem/imagem.h"
#include "plataforma/pdf/documento.h"

namespace vorelian::pdf {

class LeitorPdf {
 public:
  struct Abertura {
    int paginas = 0;
    std::string erro;                          // empty: the document is open; else for a log
    MotivoPdf motivo = MotivoPdf::danificado;  // when `erro` is not empty
  };
  struct Pagina {
    int indice = 0;
    uint64_t pedido = 0;                              // what renderizar() returned for it
    std::shared_ptr<const imagem::ImagemRgb> imagem;  // null on failure
    std::string erro;                                 // for a log
    MotivoPdf motivo = MotivoPdf::danificado;         // when `imagem` is null
  };

  explicit LeitorPdf(std::filesystem::path caminho);
  // Closes as fechar() does.
  ~LeitorPdf();
  LeitorPdf(const LeitorPdf&) = delete;
  LeitorPdf& operator=(const LeitorPdf&) = delete;

  // Opens the file; `pronto` gets the page count or the error.
  void abrir(std::function<void(Abertura)> pronto);

  // Renders page `indice` at `escala` (1 = 72 dots per inch) once the
  // document is open; returns the request's number. A request that a later
  // one supersedes before its turn comes is skipped, and `pronto` is not
  // called for it; nor is it when the document never opened.
  uint64_t renderizar(int indice, double escala, std::function<void(Pagina)> pronto);

  // Stops the rendering under way, drops what is queued and frees the
  // document on the worker. Later calls do nothing.
  void fechar();

 private:
  struct Estado;
  std::shared_ptr<Estado> estado_;
};

}  // namespace vorelian::pdf
