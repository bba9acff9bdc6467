// PDF documents through the MuPDF shim: page count and rendering scale, the
// caps on a page's size, failures as messages (missing, not regular,
// damaged, out-of-range page, cancelled), and the worker-side reader.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <future>
#include <string>

#include "plataforma/pdf/documento.h"
#include "plataforma/pdf/leitor.h"
#include "suporte/pastas_teste.h"
#include "suporte/pdf_cru.h"

namespace vorelian::pdf {
namespace {

using namespace std::chrono_literals;

// Small PDFs are generated into a temporary folder and read in two ways: directly through
// Documento, which throws ErroPdf, and through LeitorPdf, which delivers results or error texts to
// callbacks on a worker. The direct tests compare rendered sizes, sample pixels and check the
// reason for each failure. The reader tests carry callback results back to the test thread through
// promises and futures. The last one relies on readers sharing one worker that takes jobs in
// order.
class DocumentoPdf : public teste::TesteComPastas {
 protected:
  std::filesystem::path gravar(const std::string& nome, const std::string& bytes) {
    const auto caminho = pastas.raiz() / nome;
    teste::gravar_pdf(caminho, bytes);
    return caminho;
  }
  std::filesystem::path tres_paginas() {
    return gravar("tres.pdf", teste::pdf_cru({{200, 100}, {300, 150}, {144, 72}}));
  }
};

TEST_F(DocumentoPdf, CountsPagesAndRendersEachAtItsScale) {
  Documento doc(tres_paginas());
  ASSERT_EQ(doc.paginas(), 3);
  // Scale is pixels per PDF point, so dots per inch divided by 72. Page 2 at 120 dpi gives 144 *
  // 120 / 72 = 240 by 72 * 120 / 72 = 120.
  const struct {
    int pagina;
    double escala;
    imagem::Tamanho esperado;
  } casos[] = {{0, 1.0, {200, 100}},
               {1, 1.0, {300, 150}},
               {2, 2.0, {288, 144}},
               {2, 120.0 / 72, {240, 120}},
               {1, 48.0 / 72, {200, 100}}};
  for (const auto& c : casos) {
    SCOPED_TRACE(testing::Message() << "page " << c.pagina << " scale " << c.escala);
    const imagem::ImagemRgb img = doc.renderizar(c.pagina, c.escala);
    EXPECT_EQ(img.tamanho(), c.esperado);
    // White margin, dark box in the middle.
    EXPECT_EQ(img.pixel(1, 1), (imagem::Rgb{255, 255, 255}));
    EXPECT_LT(img.pixel(img.largura() / 2, img.altura() / 2).r, 80);
  }
}

TEST_F(DocumentoPdf, HugePageIsRenderedWithinTheCapsAndKeepsItsShape) {
  // 200 x 100 inches: 48,000 x 24,000 pixels at 240 dots per inch.
  Documento doc(gravar("enorme.pdf", teste::pdf_cru({{14400, 7200}, {14400, 200}})));
  const imagem::ImagemRgb larga = doc.renderizar(0, 240.0 / 72);
  EXPECT_LE(int64_t{larga.largura()} * larga.altura(), LIMITES_PAGINA.pixels_maximos);
  EXPECT_NEAR(double(larga.largura()) / larga.altura(), 2.0, 0.01);
  // The lower bound keeps the reduction from going too far: the page must still use over nine
  // tenths of the allowed pixels.
  EXPECT_GT(int64_t{larga.largura()} * larga.altura(), LIMITES_PAGINA.pixels_maximos * 9 / 10);

  // At this scale the strip would be 48,000 by about 667 pixels, so the limit on one side decides
  // its size. The ratio has a wider tolerance because rounding the short side to whole pixels
  // shifts it noticeably.
  const imagem::ImagemRgb faixa = doc.renderizar(1, 240.0 / 72);
  EXPECT_EQ(faixa.largura(), LIMITES_PAGINA.lado_maximo);
  EXPECT_NEAR(double(faixa.largura()) / faixa.altura(), 72.0, 1.0);
}

TEST_F(DocumentoPdf, FilesThatCannotBeOpenedFailWithAMessage) {
  const auto fifo = pastas.raiz() / "fila.pdf";
  // Opening a FIFO for reading normally waits for a writer, and none ever comes here. The file's
  // type must therefore be noticed without such a wait.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string bom = teste::pdf_cru({{200, 100}});
  const struct {
    std::filesystem::path caminho;
    const char* trecho;  // part of the message, "" for MuPDF's own wording
    MotivoPdf motivo;
  } casos[] = {
      {pastas.raiz() / "nao_existe.pdf", "arquivo não encontrado", MotivoPdf::ausente},
      {pastas.raiz(), "não é um arquivo comum", MotivoPdf::ilegivel},
      {fifo, "não é um arquivo comum", MotivoPdf::ilegivel},  // must not block
      {gravar("vazio.pdf", ""), "", MotivoPdf::danificado},
      {gravar("texto.pdf", "isto não é um PDF\n"), "", MotivoPdf::danificado},
      {gravar("cortado.pdf", bom.substr(0, 9)), "", MotivoPdf::danificado},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.caminho.filename());
    try {
      Documento doc(c.caminho);
      ADD_FAILURE() << "opened, " << doc.paginas() << " pages";
    } catch (const ErroPdf& e) {
      EXPECT_NE(std::string(e.what()), "");
      // Searching for an empty string succeeds at position 0, so cases without a fixed wording
      // rely on the check above that the message is not empty.
      EXPECT_NE(std::string(e.what()).find(c.trecho), std::string::npos) << e.what();
      EXPECT_EQ(e.motivo(), c.motivo);
    }
  }
}

TEST_F(DocumentoPdf, BadPagesAndCancelledRenderingFailLeavingTheOthers) {
  // The page marked with `ciclo` still counts towards the total. It fails only when rendered, and
  // page 2 must render normally afterwards.
  Documento doc(gravar("quebrada.pdf", teste::pdf_cru({{200, 100}, {.ciclo = true}, {144, 72}})));
  ASSERT_EQ(doc.paginas(), 3);
  EXPECT_THROW(doc.renderizar(1, 1.0), ErroPdf);
  EXPECT_THROW(doc.renderizar(3, 1.0), ErroPdf);
  EXPECT_THROW(doc.renderizar(-1, 1.0), ErroPdf);
  EXPECT_EQ(doc.renderizar(2, 1.0).largura(), 144);
  // Cancelling lasts beyond the call: page 0 is sound, yet a render requested afterwards fails
  // too.
  doc.cancelar();
  EXPECT_THROW(doc.renderizar(0, 1.0), ErroPdf);
}

// The reader's results, waited for on this thread.
template <class T>
T esperar(std::future<T>& f) {
  // The time limit turns a result that never arrives into a test failure instead of a hang.
  if (f.wait_for(10s) != std::future_status::ready) throw std::runtime_error("no result");
  return f.get();
}

TEST_F(DocumentoPdf, ReaderOpensAndRendersOnItsWorker) {
  LeitorPdf leitor(tres_paginas());
  std::promise<LeitorPdf::Abertura> aberto;
  auto f_aberto = aberto.get_future();
  leitor.abrir([&](LeitorPdf::Abertura a) { aberto.set_value(std::move(a)); });
  std::promise<LeitorPdf::Pagina> pagina;
  auto f_pagina = pagina.get_future();
  // Rendering is requested without waiting for the opening result. The returned number must come
  // back in the delivered page, so a caller can match answers to requests.
  const uint64_t pedido =
      leitor.renderizar(1, 2.0, [&](LeitorPdf::Pagina p) { pagina.set_value(std::move(p)); });

  const auto a = esperar(f_aberto);
  EXPECT_EQ(a.erro, "");
  EXPECT_EQ(a.paginas, 3);
  const auto p = esperar(f_pagina);
  EXPECT_EQ(p.pedido, pedido);
  EXPECT_EQ(p.indice, 1);
  ASSERT_TRUE(p.imagem);
  EXPECT_EQ(p.imagem->tamanho(), (imagem::Tamanho{600, 300}));

  std::promise<LeitorPdf::Pagina> ruim;
  auto f_ruim = ruim.get_future();
  // Index 7 is outside the three pages. Through the reader this arrives as a result with no image
  // and an error text, not as an exception.
  leitor.renderizar(7, 1.0, [&](LeitorPdf::Pagina p) { ruim.set_value(std::move(p)); });
  const auto r = esperar(f_ruim);
  EXPECT_FALSE(r.imagem);
  EXPECT_NE(r.erro, "");
}

TEST_F(DocumentoPdf, ReaderReportsAnOpeningErrorAndDeliversNothingAfterClosing) {
  // Constructing a reader on a missing file does not fail. The error comes through the callback of
  // abrir.
  LeitorPdf ruim(pastas.raiz() / "nao_existe.pdf");
  std::promise<LeitorPdf::Abertura> erro;
  auto f_erro = erro.get_future();
  ruim.abrir([&](LeitorPdf::Abertura a) { erro.set_value(std::move(a)); });
  EXPECT_NE(esperar(f_erro).erro.find("arquivo não encontrado"), std::string::npos);

  // The worker waits inside another reader's callback while the jobs
  // below are queued and the reader is closed.
  LeitorPdf bloqueio(tres_paginas());
  // `bloqueado` tells the test that the worker is inside the callback, and `liberar` lets it out
  // again.
  std::promise<void> liberar, bloqueado;
  bloqueio.abrir([&, espera = liberar.get_future().share()](LeitorPdf::Abertura) {
    bloqueado.set_value();
    espera.wait();
  });
  // Without this wait, the worker might not be held yet and could run the jobs below before the
  // reader closes.
  bloqueado.get_future().wait();
  // Atomic because a callback would increment it on the worker while this thread owns the test.
  std::atomic<int> entregues = 0;
  {
    LeitorPdf leitor(tres_paginas());
    leitor.abrir([&](LeitorPdf::Abertura) { ++entregues; });
    leitor.renderizar(0, 1.0, [&](LeitorPdf::Pagina) { ++entregues; });
    // Two jobs are queued before closing and one is requested after it. None may call back, even
    // though the reader is destroyed while the worker is still held.
    leitor.fechar();
    leitor.renderizar(1, 1.0, [&](LeitorPdf::Pagina) { ++entregues; });
  }
  liberar.set_value();
  // A later reader's result comes after everything queued before it.
  LeitorPdf depois(tres_paginas());
  std::promise<LeitorPdf::Abertura> fim;
  auto f_fim = fim.get_future();
  depois.abrir([&](LeitorPdf::Abertura a) { fim.set_value(std::move(a)); });
  // Once this result arrives, the earlier jobs have had their turn, so a count of zero is final
  // and not merely early.
  esperar(f_fim);
  EXPECT_EQ(entregues, 0);
}

}  // namespace
}  // namespace vorelian::pdf
