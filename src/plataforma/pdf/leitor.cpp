// PDF documents on the shared worker; see leitor.h.
#include "plataforma/pdf/leitor.h"

#include <atomic>
#include <exception>
#include <mutex>
#include <utility>

#include "plataforma/imagem/pool_trabalhadores.h"
#include "plataforma/pdf/documento.h"

namespace vorelian::pdf {
namespace {

// One worker: MuPDF documents are used by one thread at a time, and one
// document shown at a time needs no more.
imagem::PoolTrabalhadores& trabalhador() {
  static imagem::PoolTrabalhadores pool("pdf", 1);
  return pool;
}

}  // namespace

struct LeitorPdf::Estado {
  std::filesystem::path caminho;
  std::mutex mutex;
  // Made, used and freed on the worker only; the mutex guards the pointer so
  // that fechar() can cancel a rendering under way.
  std::unique_ptr<Documento> doc;
  bool fechado = false;  // guarded by `mutex`
  std::atomic<uint64_t> ultimo_pedido{0};
};

LeitorPdf::LeitorPdf(std::filesystem::path caminho) : estado_(std::make_shared<Estado>()) {
  estado_->caminho = std::move(caminho);
}

LeitorPdf::~LeitorPdf() {
  fechar();
}

void LeitorPdf::abrir(std::function<void(Abertura)> pronto) {
  trabalhador().submeter([e = estado_, pronto = std::move(pronto)] {
    std::unique_ptr<Documento> doc;
    Abertura resultado;
    try {
      doc = std::make_unique<Documento>(e->caminho);
      resultado.paginas = doc->paginas();
    } catch (const ErroPdf& erro) {
      resultado.erro = erro.what();
      resultado.motivo = erro.motivo();
    } catch (const std::exception& erro) {
      resultado.erro = erro.what();
    }
    {
      std::lock_guard trava(e->mutex);
      if (e->fechado) return;  // `doc` goes with this frame
      e->doc = std::move(doc);
    }
    pronto(std::move(resultado));
  });
}

uint64_t LeitorPdf::renderizar(int indice, double escala, std::function<void(Pagina)> pronto) {
  const uint64_t pedido = ++estado_->ultimo_pedido;
  trabalhador().submeter([e = estado_, indice, escala, pedido, pronto = std::move(pronto)] {
    if (e->ultimo_pedido != pedido) return;
    Documento* doc = nullptr;
    {
      std::lock_guard trava(e->mutex);
      if (e->fechado || !e->doc) return;
      doc = e->doc.get();  // only this worker frees it, after this job
    }
    Pagina pagina{.indice = indice, .pedido = pedido};
    try {
      pagina.imagem = std::make_shared<const imagem::ImagemRgb>(doc->renderizar(indice, escala));
    } catch (const ErroPdf& erro) {
      pagina.erro = erro.what();
      pagina.motivo = erro.motivo();
    } catch (const std::exception& erro) {
      pagina.erro = erro.what();
    }
    {
      std::lock_guard trava(e->mutex);
      if (e->fechado) return;
    }
    pronto(std::move(pagina));
  });
  return pedido;
}

void LeitorPdf::fechar() {
  {
    std::lock_guard trava(estado_->mutex);
    if (estado_->fechado) return;
    estado_->fechado = true;
    if (estado_->doc) estado_->doc->cancelar();
  }
  trabalhador().submeter([e = estado_] {
    std::unique_ptr<Documento> doc;
    {
      std::lock_guard trava(e->mutex);
      doc = std::move(e->doc);
    }
  });
}

}  // namespace vorelian::pdf
