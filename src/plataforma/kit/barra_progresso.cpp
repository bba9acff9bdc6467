// Progress bars; see barra_progresso.h.
#include "plataforma/kit/barra_progresso.h"

#include <algorithm>

#include "plataforma/kit/escala.h"

namespace vorelian::kit {

// Unset options take the theme's values. The size goes to the base and is also kept here, so that
// `configurar` can later change one side and still ask for both.
BarraProgresso::BarraProgresso(Widget& pai, const OpcoesBarraProgresso& o)
    : WidgetDesenhado(&pai, o.largura.value_or(tema().barra_progresso.largura),
                      o.altura.value_or(tema().barra_progresso.altura)),
      cor_(o.cor.value_or(tema().barra_progresso.cor)),
      cor_progresso_(o.cor_progresso.value_or(tema().barra_progresso.cor_progresso)),
      raio_(o.raio.value_or(tema().barra_progresso.raio)),
      largura_(o.largura.value_or(tema().barra_progresso.largura)),
      altura_(o.altura.value_or(tema().barra_progresso.altura)),
      modo_(o.modo.value_or(ModoProgresso::determinado)) {}

void BarraProgresso::configurar(const OpcoesBarraProgresso& o) {
  if (o.cor) cor_ = *o.cor;
  if (o.cor_progresso) cor_progresso_ = *o.cor_progresso;
  if (o.raio) raio_ = *o.raio;
  if (o.largura) largura_ = *o.largura;
  if (o.altura) altura_ = *o.altura;
  if (o.largura || o.altura) pedir_tamanho(largura_, altura_);
  // Only a real change of mode stops the animation; naming the current mode again leaves it
  // running.
  if (o.modo && *o.modo != modo_) {
    parar();
    modo_ = *o.modo;
  }
  agendar_redesenho();
}

// The value is stored in either mode but drawn only in the determinate one.
void BarraProgresso::definir(double valor) {
  valor_ = std::clamp(valor, 0.0, 1.0);
  agendar_redesenho();
}

// A second start while running would begin another chain of timers. `passo_` remembers just the
// latest, so `parar` could not cancel the other.
void BarraProgresso::iniciar() {
  if (modo_ != ModoProgresso::indeterminado || rodando()) return;
  avancar();
}

// The phase is kept, so a later `iniciar` resumes from there. With no timer pending, the redraw
// leaves the block out.
void BarraProgresso::parar() {
  tk::cancelar(passo_);
  passo_ = {};
  agendar_redesenho();
}

// Each step moves the phase by 0.02 and arms the next timer, so a full trip there and back over
// [0, 2) takes about 100 steps. Subtracting 2 keeps any excess instead of losing it.
void BarraProgresso::avancar() {
  posicao_ += 0.02;
  if (posicao_ >= 2.0) posicao_ -= 2.0;
  agendar_redesenho();
  passo_ = after(tema().barra_progresso.passo_ms, [this] { avancar(); });
}

void BarraProgresso::redesenhar() {
  pintar_fundos(fundo(), fundo());
  const double w = largura_px(), h = altura_px(), r = std::min<double>(escalar(raio_), h / 2);
  desenhar_forma("forma", 0, 0, w, h, r, 0, "", resolver(cor_));
  // Both ends stay 0 for a stopped indeterminate bar, which then shows its trough alone.
  double a = 0, b = 0;
  if (modo_ == ModoProgresso::determinado) {
    b = w * valor_;
  } else if (rodando()) {
    // The block goes right, then back left: a triangle wave over [0, 2).
    const double bloco = w * tema().barra_progresso.fracao_indeterminada;
    // With w = 200 and a block of 50, phase 0.5 puts the block at 75 to 125 on the way right, and
    // phase 1.5 puts it there again on the way back.
    const double t = posicao_ < 1.0 ? posicao_ : 2.0 - posicao_;
    a = t * (w - bloco);
    b = a + bloco;
  }
  // A fill narrower than one pixel is not drawn.
  if (b - a >= 1) desenhar_forma("progresso", a, 0, b, h, r, 0, "", cor_progresso_);
}

}  // namespace vorelian::kit
