// Frames; see quadro.h.
#include "plataforma/kit/quadro.h"

#include "plataforma/kit/escala.h"
#include "plataforma/kit/tema.h"

namespace vorelian::kit {
namespace {

// A frame on a filled frame gets the nested shade, so cards stand out.
std::string cor_padrao(const Widget& pai) {
  const auto* q = dynamic_cast<const Quadro*>(&pai);
  return q && q->cor() != TRANSPARENTE ? tema().quadro.cor_aninhado : tema().quadro.cor;
}

}  // namespace

Quadro::Quadro(Widget& pai, const OpcoesQuadro& o)
    : WidgetDesenhado(&pai, o.largura.value_or(tema().quadro.largura),
                      o.altura.value_or(tema().quadro.altura)),
      cor_(o.cor.value_or(cor_padrao(pai))),
      cor_borda_(o.cor_borda.value_or(tema().quadro.cor_borda)),
      raio_(o.raio.value_or(tema().quadro.raio)),
      largura_borda_(o.largura_borda.value_or(tema().quadro.largura_borda)) {}

void Quadro::configurar(const OpcoesQuadro& o) {
  const std::string antes = cor_para_filhos();
  if (o.cor) cor_ = *o.cor;
  if (o.cor_borda) cor_borda_ = *o.cor_borda;
  if (o.raio) raio_ = *o.raio;
  if (o.largura_borda) largura_borda_ = *o.largura_borda;
  if (o.largura) tk()("configure", "-width", escalar(*o.largura));
  if (o.altura) tk()("configure", "-height", escalar(*o.altura));
  agendar_redesenho();
  if (cor_para_filhos() != antes) avisar_filhos();
}

void Quadro::ao_mudar_fundo() {
  agendar_redesenho();
  if (cor_ == TRANSPARENTE) avisar_filhos();
}

void Quadro::redesenhar() {
  // Uncovered parts of the frame (between children) show its fill.
  pintar_fundos(fundo(), cor_para_filhos());
  const int borda = escalar(largura_borda_);
  desenhar_forma("forma", 0, 0, largura_px(), altura_px(), escalar(raio_), borda,
                 borda > 0 ? cor_borda_ : "", resolver(cor_));
}

}  // namespace vorelian::kit
