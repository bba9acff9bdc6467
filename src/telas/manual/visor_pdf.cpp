// The built-in PDF viewer; see visor_pdf.h.
#include "telas/manual/visor_pdf.h"

#include <algorithm>
#include <iostream>
#include <utility>

#include "plataforma/kit/tema.h"
#include "plataforma/tk/post.h"
#include "telas/quadro/i18n.h"

namespace vorelian::telas {
namespace {

// The reason shown after the fixed heading, in the user's language; the
// library's own text goes to the log only. `danificado` is the key for what
// the library refused: the file, or one page of it.
std::string motivo(pdf::MotivoPdf motivo, const std::string& erro,
                   const char* danificado = "visor_pdf.danificado") {
  std::cerr << "Vorelian: PDF: " << erro << '\n';
  switch (motivo) {
    case pdf::MotivoPdf::ausente:
      return t("visor_pdf.ausente");
    case pdf::MotivoPdf::sem_permissao:
      return t("visor_pdf.sem_permissao");
    case pdf::MotivoPdf::ilegivel:
      return t("visor_pdf.ilegivel");
    // Only this reason depends on what was being read, so it leaves the switch and uses the
    // caller's key.
    case pdf::MotivoPdf::danificado:
      break;
  }
  return t(danificado);
}

// Fills in the background only when the caller chose no colour; the options arrive by value, so
// the caller's own copy stays as it was.
kit::OpcoesQuadro com_fundo(kit::OpcoesQuadro opcoes) {
  if (!opcoes.cor) opcoes.cor = kit::CORES.fundo;
  return opcoes;
}

// The look shared by the page and zoom buttons.
kit::OpcoesBotao botao_barra(const char* texto, int largura, kit::Peso peso,
                             std::function<void()> comando) {
  return {.texto = texto,
          .fonte = kit::fonte(14, peso),
          .cor = kit::CORES.neutro,
          .cor_hover = kit::CORES.neutro_hover,
          .raio = 6,
          .largura = largura,
          .altura = 28,
          .comando = std::move(comando)};
}

}  // namespace

VisorPDF::VisorPDF(kit::Widget& parent, std::filesystem::path caminho,
                   const kit::OpcoesQuadro& opcoes)
    : kit::Quadro(parent, com_fundo(opcoes)),
      leitor_(std::make_unique<pdf::LeitorPdf>(std::move(caminho))) {
  // The widgets must exist before the load starts, because its answers write to the page label and
  // the scrolling area.
  construir();
  carregar();
}

VisorPDF::~VisorPDF() = default;  // the reader closes itself

void VisorPDF::construir() {
  auto& barra =
      kit::criar<kit::Quadro>(*this, kit::OpcoesQuadro{.cor = "gray18", .raio = 0, .altura = 44});
  // Keeps the bar at its 44 pixels instead of letting it shrink around its children; a 28-pixel
  // button with 8 above and below fills it exactly.
  barra.pack_propagate(false);
  barra.pack({.preencher = "x"});

  btn_anterior_ = &kit::criar<kit::Botao>(
      barra, botao_barra("◀", 36, kit::Peso::normal, [this] { pagina_anterior(); }));
  btn_anterior_->pack({.lado = "left", .padx = {8, 2}, .pady = 8});
  btn_proxima_ = &kit::criar<kit::Botao>(
      barra, botao_barra("▶", 36, kit::Peso::normal, [this] { proxima_pagina(); }));
  btn_proxima_->pack({.lado = "left", .padx = {2, 8}, .pady = 8});
  lbl_pagina_ = &kit::criar<kit::Rotulo>(
      barra, kit::OpcoesRotulo{.texto = "", .fonte = kit::fonte(13), .cor_texto = "gray70"});
  lbl_pagina_->pack({.lado = "left", .padx = 12});
  btn_menos_ = &kit::criar<kit::Botao>(
      barra, botao_barra("\u2212", 32, kit::Peso::negrito, [this] { zoom_out(); }));
  btn_menos_->pack({.lado = "left", .padx = {0, 2}, .pady = 8});
  btn_mais_ = &kit::criar<kit::Botao>(
      barra, botao_barra("+", 32, kit::Peso::negrito, [this] { zoom_in(); }));
  btn_mais_->pack({.lado = "left", .padx = {0, 8}, .pady = 8});

  canvas_frame_ = &kit::criar<kit::QuadroRolavel>(
      *this, kit::OpcoesQuadroRolavel{.cor = "gray12", .raio = 0, .horizontal = true});
  canvas_frame_->pack({.preencher = "both", .expandir = true});

  for (const char* tecla : {"<Left>", "<Prior>"})
    bind(tecla, [this](const tk::Evento&) { pagina_anterior(); });
  for (const char* tecla : {"<Right>", "<Next>"})
    bind(tecla, [this](const tk::Evento&) { proxima_pagina(); });
}

void VisorPDF::carregar() {
  abrindo_ = true;
  // The answer arrives on the PDF worker, where widgets must not be touched, so it is only handed
  // on to the event loop. vida() is read now, while the viewer surely exists, and travels with the
  // post to tie it to the viewer's lifetime.
  leitor_->abrir([vida = vida(), this](pdf::LeitorPdf::Abertura abertura) {
    tk::post(vida,
             [this, abertura = std::move(abertura)]() mutable { ao_abrir(std::move(abertura)); });
  });
}

void VisorPDF::ao_abrir(pdf::LeitorPdf::Abertura abertura) {
  abrindo_ = false;
  // An answer already posted can still arrive after fechar_doc(); taking it would mark a closed
  // document as open.
  if (!leitor_) return;  // closed meanwhile
  if (!abertura.erro.empty()) {
    mostrar_mensagem("Erro ao abrir o PDF:\n" + motivo(abertura.motivo, abertura.erro));
    return;
  }
  // Must be set before renderizar(), which returns at once while no document is open.
  doc_aberto_ = true;
  total_ = abertura.paginas;
  renderizar(0);
}

void VisorPDF::renderizar(int idx) {
  if (!doc_aberto_) return;
  // Clamps to the document: with 12 pages, 15 becomes 11 and -2 becomes 0.
  idx = std::max(0, std::min(idx, total_ - 1));
  // Moves on before the picture arrives, so quick presses add up: three presses of the next button
  // from index 3 request 4, 5 and 6, and only the answer for 6 is shown.
  pagina_atual_ = idx;
  // PDF lengths are in points of 1/72 inch, so the scale is dpi / 72: at 120 it is about 1.67, and
  // a page 612 points wide becomes about 1020 pixels. The 72.0 matters, as integer division would
  // give 1. The answer is handled from the event loop, so the request number is stored before
  // ao_renderizar() compares it.
  pedido_atual_ =
      leitor_->renderizar(idx, dpi_ / 72.0, [vida = vida(), this](pdf::LeitorPdf::Pagina pagina) {
        tk::post(vida, [this, pagina = std::move(pagina)]() mutable {
          ao_renderizar(std::move(pagina));
        });
      });
}

void VisorPDF::ao_renderizar(pdf::LeitorPdf::Pagina pagina) {
  // A later request, or the closing, made this answer stale.
  if (!doc_aberto_ || pagina.pedido != pedido_atual_) return;
  pedido_atual_ = 0;
  // Cleared by the first answer that is accepted, good or bad. A stale answer has returned above,
  // so if the user pages on early, this may be a page other than index 0.
  const bool primeira = std::exchange(primeira_pagina_, false);
  if (!pagina.imagem) {
    // The first page failing means the document cannot be shown at all; a
    // later page's failure leaves the others reachable.
    if (primeira) {
      mostrar_mensagem("Erro ao abrir o PDF:\n" + motivo(pagina.motivo, pagina.erro));
      return;
    }
    mostrar_mensagem("Erro ao exibir a página " + std::to_string(pagina.indice + 1) + ":\n" +
                     motivo(pagina.motivo, pagina.erro, "visor_pdf.pagina_danificada"));
  } else {
    // Has to come before the new picture is stored, since it also empties img_refs_.
    limpar_area();
    const imagem::ImagemRgb& img = *pagina.imagem;
    const auto amostras = img.amostras();
    // The samples are copied into the picture's own buffer, because `pagina` ends with this call
    // while the label goes on showing the picture.
    img_refs_.push_back(
        std::make_shared<kit::Imagem>(std::vector<uint8_t>(amostras.begin(), amostras.end()),
                                      img.largura(), img.altura(), img.largura(), img.altura()));
    auto& rotulo = kit::criar<kit::Rotulo>(
        *canvas_frame_, kit::OpcoesRotulo{.texto = "", .imagem = img_refs_.back()});
    rotulo.pack({.pady = 10});
    conteudo_ = &rotulo;
  }
  // Also runs after a later page failed, so the label names the page the message is about. Indices
  // start at 0: index 0 of 12 reads "Página 1 de 12".
  lbl_pagina_->configurar(
      {.texto = "Página " + std::to_string(pagina.indice + 1) + " de " + std::to_string(total_)});
}

void VisorPDF::limpar_area() {
  // mensagem_ is either null or the same widget as conteudo_, so one destroy() covers both. The
  // label goes before the picture it shows is released.
  if (conteudo_) conteudo_->destroy();
  conteudo_ = nullptr;
  mensagem_ = nullptr;
  img_refs_.clear();
}

void VisorPDF::mostrar_mensagem(const std::string& texto) {
  limpar_area();
  mensagem_ = &kit::criar<kit::Rotulo>(
      *canvas_frame_,
      kit::OpcoesRotulo{
          .texto = texto, .fonte = kit::fonte(13), .cor_texto = kit::CORES.texto_suave});
  mensagem_->pack({.pady = 40});
  conteudo_ = mensagem_;
}

void VisorPDF::pagina_anterior() {
  // Needs no check for an open document: renderizar() makes it.
  if (pagina_atual_ > 0) renderizar(pagina_atual_ - 1);
}

void VisorPDF::proxima_pagina() {
  if (doc_aberto_ && pagina_atual_ < total_ - 1) renderizar(pagina_atual_ + 1);
}

void VisorPDF::zoom_in() {
  // Five steps lead from 120 to the limit of 240. A zoom made while the file is still opening
  // requests nothing, but the new value is kept and applies to the first page.
  dpi_ = std::min(dpi_ + PASSO_DPI, DPI_MAXIMO);
  renderizar(pagina_atual_);
}

void VisorPDF::zoom_out() {
  // Three steps lead down from 120 to 48; at the limit the page is simply rendered again at the
  // same size.
  dpi_ = std::max(dpi_ - PASSO_DPI, DPI_MINIMO);
  renderizar(pagina_atual_);
}

void VisorPDF::fechar_doc() {
  // Makes a second call harmless, as leitor_ is null after the first.
  if (!leitor_) return;
  leitor_->fechar();
  leitor_.reset();
  // With this false and the request number at 0, ao_renderizar() drops answers still on their way
  // and ocupado() reports false.
  doc_aberto_ = false;
  abrindo_ = false;
  pedido_atual_ = 0;
}

}  // namespace vorelian::telas
