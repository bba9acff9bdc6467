// Text and image content of labels and buttons; see conteudo.h.
#include "plataforma/kit/conteudo.h"

#include <algorithm>
#include <cmath>

#include "comum/utf8.h"
#include "plataforma/kit/escala.h"
#include "plataforma/kit/tema.h"
#include "plataforma/tk/fonte.h"

namespace vorelian::kit {
namespace {

// Top-left corner of a w x h block anchored by `ancora` inside the box.
std::pair<double, double> ancorar(const std::string& ancora, double x0, double y0, double x1,
                                  double y1, double w, double h) {
  double x = (x0 + x1 - w) / 2, y = (y0 + y1 - h) / 2;
  if (ancora == "center") return {std::floor(x), std::floor(y)};
  if (ancora.find('w') != std::string::npos) x = x0;
  if (ancora.find('e') != std::string::npos) x = x1 - w;
  if (ancora.find('n') != std::string::npos) y = y0;
  if (ancora.find('s') != std::string::npos) y = y1 - h;
  return {std::floor(x), std::floor(y)};
}

}  // namespace

WidgetConteudo::WidgetConteudo(Widget& pai, int largura, int altura, std::string ancora_padrao)
    : WidgetDesenhado(&pai, largura, altura), ancora_(std::move(ancora_padrao)) {
  fonte_ = Fonte{.tamanho = tema().tamanho_fonte};
}

EstiloTexto WidgetConteudo::estilo(const std::string& cor_texto) const {
  return EstiloTexto{fonte_, cor_texto, justificar_, quebra_ > 0 ? escalar(quebra_) : 0};
}

std::string WidgetConteudo::texto_visivel() const {
  if (corte_px_ <= 0 || texto_.find('\n') != std::string::npos) return texto_;
  const std::string fonte = texto_fonte_tk(fonte_);
  if (tk::largura_texto(fonte, texto_) <= corte_px_) return texto_;
  // The longest run of whole characters that still fits with the ellipsis.
  std::vector<size_t> fins;
  for (size_t i = 0; i < texto_.size();) {
    comum::proximo_codigo(texto_, i);
    fins.push_back(i);
  }
  size_t cabem = 0, acima = fins.size();
  while (cabem + 1 < acima) {
    const size_t meio = (cabem + acima) / 2;
    if (tk::largura_texto(fonte, texto_.substr(0, fins[meio - 1]) + "…") <= corte_px_)
      cabem = meio;
    else
      acima = meio;
  }
  return (cabem == 0 ? std::string() : texto_.substr(0, fins[cabem - 1])) + "…";
}

const BlocoTexto& WidgetConteudo::dispor(Disposicao& guardada, const std::string& cor_texto) const {
  const EstiloTexto e = estilo(cor_texto);
  std::string visivel = texto_visivel();
  if (!guardada.bloco || guardada.texto != visivel || !(guardada.estilo == e)) {
    guardada.bloco.emplace(visivel, e);
    guardada.texto = std::move(visivel);
    guardada.estilo = e;
  }
  return *guardada.bloco;
}

WidgetConteudo::Medida WidgetConteudo::medir_conteudo() const {
  Medida m;
  if (!texto_.empty()) {
    // Colours do not change sizes; measuring in the theme's text colour
    // avoids glyph pictures in colours never shown.
    const BlocoTexto& bloco = dispor(para_medir_, tema().rotulo.cor_texto);
    m = {bloco.largura(), bloco.altura()};
  }
  if (imagem_) {
    const int iw = imagem_->largura_px(), ih = imagem_->altura_px();
    if (texto_.empty() || composto_ == "center") {
      m = {std::max(m.largura, iw), std::max(m.altura, ih)};
    } else if (composto_ == "top" || composto_ == "bottom") {
      m = {std::max(m.largura, iw), m.altura + ih + escalar(tema().botao.espaco_imagem)};
    } else {
      m = {m.largura + iw + escalar(tema().botao.espaco_imagem), std::max(m.altura, ih)};
    }
  }
  return m;
}

void WidgetConteudo::desenhar_conteudo(double x0, double y0, double x1, double y1,
                                       const std::string& cor_texto) {
  const Medida total = medir_conteudo();
  auto [x, y] = ancorar(ancora_, x0, y0, x1, y1, total.largura, total.altura);

  const BlocoTexto* bloco = texto_.empty() ? nullptr : &dispor(para_desenhar_, cor_texto);
  const int tw = bloco ? bloco->largura() : 0, th = bloco ? bloco->altura() : 0;
  const int iw = imagem_ ? imagem_->largura_px() : 0, ih = imagem_ ? imagem_->altura_px() : 0;
  const int espaco = escalar(tema().botao.espaco_imagem);

  double tx = x + (total.largura - tw) / 2.0, ty = y + (total.altura - th) / 2.0;
  double ix = x + (total.largura - iw) / 2.0, iy = y + (total.altura - ih) / 2.0;
  if (bloco && imagem_) {
    if (composto_ == "left")
      ix = x, tx = x + iw + espaco;
    else if (composto_ == "right")
      tx = x, ix = x + tw + espaco;
    else if (composto_ == "top")
      iy = y, ty = y + ih + espaco;
    else if (composto_ == "bottom")
      ty = y, iy = y + th + espaco;
  }
  std::vector<ItemCanvas> itens;
  if (imagem_) {
    itens.push_back({"image",
                     {std::floor(ix), std::floor(iy)},
                     {{"-image", imagem_->nome()}, {"-anchor", "nw"}}});
  }
  if (bloco) bloco->itens(std::floor(tx), std::floor(ty), itens);
  desenhar_itens("conteudo", std::move(itens));
}

void WidgetConteudo::pedir_tamanho_para(int largura, int altura, int folga_x_px, int folga_y_px) {
  const Medida m = medir_conteudo();
  pedir_tamanho_px(std::max(escalar(largura), m.largura + 2 * folga_x_px),
                   std::max(escalar(altura), m.altura + 2 * folga_y_px));
}

}  // namespace vorelian::kit
