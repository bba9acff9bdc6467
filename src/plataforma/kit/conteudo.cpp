// Text and image content of labels and buttons; see conteudo.h.
#include "plataforma/kit/conteudo.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "comum/utf8.h"
#include "plataforma/kit/escala.h"
#include "plataforma/kit/tema.h"
#include "plataforma/tk/fonte.h"

namespace vorelian::kit {
namespace {

// Top-left corner of a w x h block anchored by `ancora` inside the box.
std::pair<double, double> ancorar(const std::string& ancora, double x0, double y0, double x1,
                                  double y1, double w, double h) {
  // Both axes start centred and each letter moves one of them. A 30 x 10 block in a 100 x 40 box
  // lands at (70, 15) for "e" and at (70, 0) for "ne".
  double x = (x0 + x1 - w) / 2, y = (y0 + y1 - h) / 2;
  // This must come before the letter tests: "center" itself contains an "e" and an "n" and would
  // end up in the top right corner.
  if (ancora == "center") return {std::floor(x), std::floor(y)};
  if (ancora.find('w') != std::string::npos) x = x0;
  if (ancora.find('e') != std::string::npos) x = x1 - w;
  if (ancora.find('n') != std::string::npos) y = y0;
  if (ancora.find('s') != std::string::npos) y = y1 - h;
  return {std::floor(x), std::floor(y)};
}

// Byte offset of each character of `s`, then s.size().
std::vector<size_t> inicios_caracteres(const std::string& s) {
  // "aé" takes three bytes and gives {0, 1, 3}: one entry more than there are characters, so entry
  // k is where a cut after k characters falls.
  std::vector<size_t> inicios{0};
  for (size_t i = 0; i < s.size();) {
    comum::proximo_codigo(s, i);
    inicios.push_back(i);
  }
  return inicios;
}

// The largest k below `acima` for which `cabe(k)` holds, 0 when none above
// 0 does; `cabe` holds for every k up to some point and for none after it.
size_t mais_que_cabe(size_t acima, const std::function<bool(size_t)>& cabe) {
  // `cabem` fits or is 0, and `acima` is taken not to fit; neither is tested here. With acima 8
  // and a limit of 5, the tries are 4 (fits), 6 (does not) and 5 (fits), giving 5.
  size_t cabem = 0;
  while (cabem + 1 < acima) {
    const size_t meio = (cabem + acima) / 2;
    if (cabe(meio))
      cabem = meio;
    else
      acima = meio;
  }
  return cabem;
}

}  // namespace

WidgetConteudo::WidgetConteudo(Widget& pai, int largura, int altura, std::string ancora_padrao)
    : WidgetDesenhado(&pai, largura, altura), ancora_(std::move(ancora_padrao)) {
  fonte_ = Fonte{.tamanho = tema().tamanho_fonte};
}

EstiloTexto WidgetConteudo::estilo(const std::string& cor_texto) const {
  // The wrap length is stored in kit pixels and scaled on each call; 0 stays 0, meaning no
  // wrapping.
  return EstiloTexto{fonte_, cor_texto, justificar_, quebra_ > 0 ? escalar(quebra_) : 0};
}

std::string WidgetConteudo::texto_visivel(const EstiloTexto& e) const {
  // The line limit comes first and needs a wrap length; the pixel cut applies to text without line
  // breaks.
  if (linhas_max_ > 0 && e.quebra_px > 0) return limitar_linhas(e);
  if (corte_px_ <= 0 || texto_.find('\n') != std::string::npos) return texto_;
  const std::string fonte = texto_fonte_tk(fonte_);
  if (tk::largura_texto(fonte, texto_) <= corte_px_) return texto_;
  // The longest run of whole characters that still fits with the ellipsis.
  const std::vector<size_t> inicios = inicios_caracteres(texto_);
  // The upper bound is the character count, already known not to fit. If not even one character
  // fits beside it, the ellipsis is shown alone.
  const size_t cabem = mais_que_cabe(inicios.size() - 1, [&](size_t k) {
    return tk::largura_texto(fonte, texto_.substr(0, inicios[k]) + "…") <= corte_px_;
  });
  return texto_.substr(0, inicios[cabem]) + "…";
}

std::string WidgetConteudo::limitar_linhas(const EstiloTexto& e) const {
  // Each try lays out a whole block, which is why the cut is found by halving and its result is
  // kept by dispor().
  const auto cabe = [&](const std::string& s) {
    return BlocoTexto(s, e).num_linhas() <= static_cast<size_t>(linhas_max_);
  };
  std::string visivel;
  for (size_t inicio = 0;;) {
    // With no further break, find() gives npos and min() turns it into the text's end, which stops
    // the loop below. A trailing break is kept, followed by an empty line.
    const size_t fim = std::min(texto_.find('\n', inicio), texto_.size());
    const std::string linha = texto_.substr(inicio, fim - inicio);
    if (cabe(linha)) {
      visivel += linha;
    } else {
      // Half of what fits from the start, half from the end: where a path or
      // a name says the most.
      const std::vector<size_t> inicios = inicios_caracteres(linha);
      const size_t n = inicios.size() - 1;
      // Of k characters kept, the odd one goes to the start: k = 5 on "abcdefghijkl" gives
      // "abc…kl".
      const auto cortada = [&](size_t k) {
        return linha.substr(0, inicios[(k + 1) / 2]) + "…" + linha.substr(inicios[n - k / 2]);
      };
      visivel += cortada(mais_que_cabe(n, [&](size_t k) { return cabe(cortada(k)); }));
    }
    if (fim == texto_.size()) return visivel;
    visivel += '\n';
    inicio = fim + 1;
  }
}

const BlocoTexto& WidgetConteudo::dispor(Disposicao& guardada, const std::string& cor_texto) const {
  const EstiloTexto e = estilo(cor_texto);
  // The style carries font, colour and scaled wrap length; the two cut settings are not part of it
  // and are compared apart. A new setting that alters the visible text must join this test, or an
  // old layout would go on being shown.
  if (!guardada.bloco || guardada.texto != texto_ || !(guardada.estilo == e) ||
      guardada.corte_px != corte_px_ || guardada.linhas_max != linhas_max_) {
    guardada.bloco.emplace(texto_visivel(e), e);
    guardada.texto = texto_;
    guardada.estilo = e;
    guardada.corte_px = corte_px_;
    guardada.linhas_max = linhas_max_;
  }
  // The reference points into the slot, so a later call on the same slot may replace what it
  // refers to.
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
    // Overlaid, or an image alone: the larger of each dimension, without a gap. With no text, `m`
    // is still zero here.
    if (texto_.empty() || composto_ == "center") {
      m = {std::max(m.largura, iw), std::max(m.altura, ih)};
    } else if (composto_ == "top" || composto_ == "bottom") {
      m = {std::max(m.largura, iw), m.altura + ih + escalar(tema().botao.espaco_imagem)};
    } else {
      // Side by side: text of 60 x 16, an image of 20 x 20 and a gap of 5 make 85 x 20.
      m = {m.largura + iw + escalar(tema().botao.espaco_imagem), std::max(m.altura, ih)};
    }
  }
  return m;
}

void WidgetConteudo::desenhar_conteudo(double x0, double y0, double x1, double y1,
                                       const std::string& cor_texto) {
  // The group is anchored as one block; text and image then find their places inside it.
  const Medida total = medir_conteudo();
  auto [x, y] = ancorar(ancora_, x0, y0, x1, y1, total.largura, total.altura);

  const BlocoTexto* bloco = texto_.empty() ? nullptr : &dispor(para_desenhar_, cor_texto);
  const int tw = bloco ? bloco->largura() : 0, th = bloco ? bloco->altura() : 0;
  const int iw = imagem_ ? imagem_->largura_px() : 0, ih = imagem_ ? imagem_->altura_px() : 0;
  const int espaco = escalar(tema().botao.espaco_imagem);

  // Both start centred in the group, so each side below changes one axis. In the 85 x 20 group
  // with the image at the left, the text starts 25 pixels in and 2 down.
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
  // The image goes first because later canvas items lie on top; with "center" the text would
  // otherwise be hidden behind it.
  if (imagem_) {
    itens.push_back({"image",
                     {std::floor(ix), std::floor(iy)},
                     {{"-image", imagem_->nome()}, {"-anchor", "nw"}}});
  }
  if (bloco) bloco->itens(std::floor(tx), std::floor(ty), itens);
  // Called even with no items, which is how desenhar_itens() learns to remove content shown
  // before.
  desenhar_itens("conteudo", std::move(itens));
}

void WidgetConteudo::pedir_tamanho_para(int largura, int altura, int folga_x_px, int folga_y_px) {
  // The size is in kit pixels and gets scaled; the margins are already in screen pixels.
  pedir_tamanho_para_px(escalar(largura), escalar(altura), folga_x_px, folga_y_px);
}

void WidgetConteudo::pedir_tamanho_para_px(int largura_px, int altura_px, int folga_x_px,
                                           int folga_y_px) {
  const Medida m = medir_conteudo();
  // The configured size is a minimum: with 140 configured, content of 150 and a margin of 8, the
  // request is 166.
  pedir_tamanho_px(std::max(largura_px, m.largura + 2 * folga_x_px),
                   std::max(altura_px, m.altura + 2 * folga_y_px));
}

int WidgetConteudo::largura_texto(std::string_view texto) const {
  // Measured whole, without any cut, and outside the two kept layouts, so asking about other texts
  // does not discard them.
  return BlocoTexto(texto, estilo(tema().rotulo.cor_texto)).largura();
}

}  // namespace vorelian::kit
