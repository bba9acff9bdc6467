// The built-in document viewer: a frame that shows one page of a PDF file at
// a time as a picture, in an area that scrolls both ways (a zoomed page is
// wider than the window) below a toolbar with page and zoom buttons. Its host
// makes a window, packs the viewer in it and calls fechar_doc() before
// destroying the window.
//
// Opening and every page are rendered on the PDF worker (plataforma/pdf/
// leitor.h), so a large file or a heavy page never freezes the window; the
// page shown stays until the next one arrives. Only the page shown exists as
// a picture; every page change or zoom step renders again from the document.
// A file that cannot be opened, and a page that cannot be rendered, show
// a fixed Portuguese heading and the reason in the user's language in the
// scrolling area (the PDF library's own wording goes to the standard error
// stream). The other texts are fixed Portuguese.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "plataforma/kit/botao.h"
#include "plataforma/kit/imagem.h"
#include "plataforma/kit/quadro.h"
#include "plataforma/kit/quadro_rolavel.h"
#include "plataforma/kit/rotulo.h"
#include "plataforma/pdf/leitor.h"

namespace vorelian::telas {

class VisorPDF : public kit::Quadro {
 public:
  // Resolutions in dots per inch: from the start, steps of 24 within 48..240.
  static constexpr int DPI_DEFAULT = 120;
  static constexpr int DPI_MINIMO = 48;
  static constexpr int DPI_MAXIMO = 240;
  static constexpr int PASSO_DPI = 24;

  // Builds the toolbar and the scrolling area and starts opening `caminho`;
  // its first page follows when it is ready. `opcoes` go to the frame.
  VisorPDF(kit::Widget& parent, std::filesystem::path caminho,
           const kit::OpcoesQuadro& opcoes = {});
  ~VisorPDF() override;

  // Closes the document, if one is open or opening; afterwards the viewer
  // keeps what it shows and every button and key does nothing.
  void fechar_doc();

  // The toolbar's commands (the buttons and keys call these).
  void pagina_anterior();
  void proxima_pagina();
  void zoom_in();
  void zoom_out();

  bool doc_aberto() const { return doc_aberto_; }
  int total() const { return total_; }                // pages; 0 until opened
  int pagina_atual() const { return pagina_atual_; }  // the page last asked for, from 0
  int dpi() const { return dpi_; }
  // Whether the document or a page is still being prepared.
  bool ocupado() const { return abrindo_ || pedido_atual_ != 0; }
  // The page picture shown; null when none is.
  const kit::Imagem* imagem() const { return img_refs_.empty() ? nullptr : img_refs_.back().get(); }
  // The error text shown in place of a page; null when none is.
  kit::Rotulo* mensagem() const { return mensagem_; }

  kit::Rotulo& lbl_pagina() const { return *lbl_pagina_; }
  kit::QuadroRolavel& canvas_frame() const { return *canvas_frame_; }
  kit::Botao& btn_anterior() const { return *btn_anterior_; }
  kit::Botao& btn_proxima() const { return *btn_proxima_; }
  kit::Botao& btn_menos() const { return *btn_menos_; }
  kit::Botao& btn_mais() const { return *btn_mais_; }

 private:
  void construir();
  void carregar();
  void renderizar(int idx);
  void ao_abrir(pdf::LeitorPdf::Abertura abertura);
  void ao_renderizar(pdf::LeitorPdf::Pagina pagina);
  // Empties the scrolling area: the page picture or the message.
  void limpar_area();
  void mostrar_mensagem(const std::string& texto);

  std::unique_ptr<pdf::LeitorPdf> leitor_;  // null once closed
  bool doc_aberto_ = false;
  bool primeira_pagina_ = true;  // until the first page arrives (or fails)
  int total_ = 0;
  int pagina_atual_ = 0;
  int dpi_ = DPI_DEFAULT;
  bool abrindo_ = false;       // the document's opening is under way
  uint64_t pedido_atual_ = 0;  // the page request whose answer is awaited; 0: none
  // The picture shown (at most one); the viewer keeps it alive while shown.
  std::vector<std::shared_ptr<kit::Imagem>> img_refs_;

  kit::Rotulo* lbl_pagina_ = nullptr;
  kit::QuadroRolavel* canvas_frame_ = nullptr;
  kit::Botao* btn_anterior_ = nullptr;
  kit::Botao* btn_proxima_ = nullptr;
  kit::Botao* btn_menos_ = nullptr;
  kit::Botao* btn_mais_ = nullptr;
  kit::Widget* conteudo_ = nullptr;  // what the scrolling area shows; null: nothing
  kit::Rotulo* mensagem_ = nullptr;  // conteudo_ when it is an error text
};

}  // namespace vorelian::telas
