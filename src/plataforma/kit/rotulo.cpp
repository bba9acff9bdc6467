// Labels; see rotulo.h.
#include "plataforma/kit/rotulo.h"

#include <algorithm>

#include "plataforma/kit/escala.h"
#include "plataforma/kit/tema.h"

namespace vorelian::kit {

// The size defaults are worked out twice because the base class needs them before largura_ and
// altura_ exist. pedir_tamanho comes last, since it depends on the content and on the fields set
// before it.
Rotulo::Rotulo(Widget& pai, const OpcoesRotulo& o)
    : WidgetConteudo(pai, o.largura.value_or(tema().rotulo.largura),
                     o.altura.value_or(tema().rotulo.altura), "center"),
      cor_(o.cor.value_or(tema().rotulo.cor)),
      cor_texto_(o.cor_texto.value_or(tema().rotulo.cor_texto)),
      raio_(o.raio.value_or(tema().rotulo.raio)),
      largura_(o.largura.value_or(tema().rotulo.largura)),
      altura_(o.altura.value_or(tema().rotulo.altura)),
      reticencias_(o.reticencias) {
  aplicar(o);
  definir_linhas_max(o.linhas_max);
  if (o.cursor) configurar_cursor(*o.cursor);
  pedir_tamanho();
}

// Options left empty keep their current values. reticencias_ is not touched, so the way the label
// asks for its size stays as chosen at construction.
void Rotulo::configurar(const OpcoesRotulo& o) {
  aplicar(o);
  if (o.cor) cor_ = *o.cor;
  if (o.cor_texto) cor_texto_ = *o.cor_texto;
  if (o.raio) raio_ = *o.raio;
  if (o.largura) largura_ = *o.largura;
  if (o.altura) altura_ = *o.altura;
  if (o.cursor) configurar_cursor(*o.cursor);
  pedir_tamanho();
  agendar_redesenho();
}

// Puts only real differences into the options and returns false when there are none, so repeated
// calls with the same values cost no new size request or redraw. A colour given as nullopt is left
// alone.
bool Rotulo::atualizar(std::string_view texto, std::optional<std::string_view> cor_texto,
                       std::optional<std::string_view> cor) {
  OpcoesRotulo mudancas;
  if (this->texto() != texto) mudancas.texto = std::string(texto);
  if (cor_texto && cor_texto_ != *cor_texto) mudancas.cor_texto = std::string(*cor_texto);
  if (cor && cor_ != *cor) mudancas.cor = std::string(*cor);
  if (!mudancas.texto && !mudancas.cor_texto && !mudancas.cor) return false;
  configurar(mudancas);
  return true;
}

void Rotulo::pedir_tamanho() {
  if (reticencias_) {
    // Only the height follows the text; the width is what the layout gives.
    pedir_tamanho_px(escalar(largura_), std::max(escalar(altura_), medir_conteudo().altura));
    return;
  }
  // A rounded fill needs room for its corners beside the text.
  pedir_tamanho_para(largura_, altura_, std::min(escalar(raio_), escalar(altura_) / 2), 0);
}

void Rotulo::redesenhar() {
  pintar_fundos(fundo(), fundo());
  const std::string preenchimento = resolver(cor_);
  desenhar_forma("forma", 0, 0, largura_px(), altura_px(), escalar(raio_), 0, "", preenchimento);
  // The side margin follows the curve but stops at half the actual height: a radius of 20 on a
  // label 28 pixels high gives 14.
  const double folga = std::min(escalar(raio_), altura_px() / 2);
  // Set before drawing because the cut depends on the width the layout gave: 200 pixels with a
  // margin of 10 leave 180. The minimum of 1 covers a label narrower than its margins.
  if (reticencias_) definir_corte(std::max(1, static_cast<int>(largura_px() - 2 * folga)));
  desenhar_conteudo(folga, 0, largura_px() - folga, altura_px(), cor_texto_);
}

}  // namespace vorelian::kit
