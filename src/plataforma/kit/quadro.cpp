// Frames; see quadro.h.
#include "plataforma/kit/quadro.h"

#include <algorithm>
#include <cmath>

#include "plataforma/kit/escala.h"
#include "plataforma/kit/forma.h"
#include "plataforma/kit/tema.h"

namespace vorelian::kit {
namespace {

// A frame on a filled frame gets the nested shade, so cards stand out.
std::string cor_padrao(const Widget& pai) {
  const auto* q = dynamic_cast<const Quadro*>(&pai);
  return q && q->cor() != TRANSPARENTE ? tema().quadro.cor_aninhado : tema().quadro.cor;
}

// Where each corner canvas stands: its relative place and anchor.
struct Canto {
  double relx, rely;
  const char* ancora;
};
constexpr Canto CANTOS[] = {{0, 0, "nw"}, {1, 0, "ne"}, {0, 1, "sw"}, {1, 1, "se"}};

// Draws `pontos` (frame coordinates) on `canvas`, whose top left corner
// stands at (dx, dy) of the frame.
void poligono(const tk::Widget& canvas, std::vector<double> pontos, double dx, double dy,
              const std::string& cor) {
  if (pontos.empty()) return;
  std::vector<tk::Obj> chamada{canvas.caminho(), "create", "polygon"};
  for (size_t i = 0; i < pontos.size(); ++i) chamada.emplace_back(pontos[i] - (i % 2 ? dy : dx));
  chamada.insert(chamada.end(), {"-fill", cor, "-outline", ""});
  tk::chamar_vetor(chamada);
}

}  // namespace

Quadro::Quadro(Widget& pai, const OpcoesQuadro& o)
    : Widget(&pai),
      cor_(o.cor.value_or(cor_padrao(pai))),
      cor_borda_(o.cor_borda.value_or(tema().quadro.cor_borda)),
      raio_(o.raio.value_or(tema().quadro.raio)),
      largura_borda_(o.largura_borda.value_or(tema().quadro.largura_borda)) {
  criar_externo(o.largura.value_or(tema().quadro.largura), o.altura.value_or(tema().quadro.altura));
  fundo_externo_ = cor_para_filhos();
  tk()("configure", "-background", fundo_externo_);
  tk::bind(
      tk(), "<Configure>",
      [this](const tk::Evento& e) {
        if (std::pair{e.largura, e.altura} != tamanho_ && cantos_[0].exists())
          agendar_redesenho();
      },
      dono_interno());
  montar_pecas();
  agendar_redesenho();
}

void Quadro::configurar(const OpcoesQuadro& o) {
  const std::string antes = cor_para_filhos();
  if (o.cor) cor_ = *o.cor;
  if (o.cor_borda) cor_borda_ = *o.cor_borda;
  if (o.raio) raio_ = *o.raio;
  if (o.largura_borda) largura_borda_ = *o.largura_borda;
  if (o.largura) tk()("configure", "-width", escalar(*o.largura));
  if (o.altura) tk()("configure", "-height", escalar(*o.altura));
  if (o.raio || o.largura_borda) montar_pecas();
  agendar_redesenho();
  if (cor_para_filhos() != antes) avisar_filhos();
}

void Quadro::ao_mudar_fundo() {
  agendar_redesenho();
  if (cor_ == TRANSPARENTE) avisar_filhos();
}

std::vector<tk::Widget> Quadro::pecas() const {
  std::vector<tk::Widget> r;
  for (const auto* grupo : {&cantos_, &bordas_})
    for (const tk::Widget& w : *grupo)
      if (w.exists()) r.push_back(w);
  return r;
}

std::vector<tk::Widget> Quadro::janelas_eventos() const {
  std::vector<tk::Widget> r{tk()};
  for (const tk::Widget& w : pecas()) r.push_back(w);
  return r;
}

void Quadro::montar_pecas() {
  if (!existe()) return;
  // Named after what they are, so that a search for a dialog's drawn
  // widgets can leave them out.
  auto ajustar = [this](std::array<tk::Widget, 4>& pecas, bool precisa, const char* tipo,
                        const char* nome) {
    for (size_t i = 0; i < pecas.size(); ++i) {
      tk::Widget& w = pecas[i];
      if (precisa && !w.exists()) {
        const std::string peca = caminho() + "." + nome + std::to_string(i);
        tk::chamar(tipo, peca, "-highlightthickness", 0, "-borderwidth", 0, "-width", 0,
                   "-height", 0);
        w = tk::Widget(peca);
        tk::chamar("lower", w);  // under every child, like the fill it borders
      } else if (!precisa && w.exists()) {
        w.destroy();
        w = {};
      }
    }
  };
  ajustar(cantos_, raio_ > 0 || largura_borda_ > 0, "canvas", PREFIXO_CANTO);
  ajustar(bordas_, largura_borda_ > 0, "frame", "borda");
  tamanho_ = {};  // the new pieces are placed and drawn on the next redraw
}

void Quadro::agendar_redesenho() {
  if (tk::pendente(redesenho_)) return;
  redesenho_ = tk::after_idle(vida(), [this] {
    redesenho_ = {};
    desenhar();
  });
}

void Quadro::redesenhar_ja() {
  tk::cancelar(redesenho_);
  redesenho_ = {};
  desenhar();
}

void Quadro::desenhar() {
  if (!existe()) return;
  const std::string cor = cor_para_filhos();
  if (cor != fundo_externo_) {
    tk()("configure", "-background", cor);
    fundo_externo_ = cor;
  }
  if (!cantos_[0].exists()) return;

  const int w = largura_atual(), h = altura_atual();
  tamanho_ = {w, h};
  const double raio = escalar(raio_);
  const double borda = escalar(largura_borda_);
  // The corner holds the whole curve of the border ring and of the fill
  // (the outline clamps its radius to half the shorter side).
  const int lado =
      static_cast<int>(std::ceil(std::max({std::min({raio, w / 2.0, h / 2.0}), borda, 0.0})));
  const std::string fora = fundo();
  const std::string cor_anel = cor_borda_.empty() ? fora : cor_borda_;
  const auto anel = retangulo_arredondado(0, 0, w, h, raio);
  const auto dentro = retangulo_arredondado(borda, borda, w - borda, h - borda, raio - borda);
  for (size_t i = 0; i < cantos_.size(); ++i) {
    const tk::Widget& c = cantos_[i];
    const Canto& onde = CANTOS[i];
    tk::chamar("place", "configure", c, "-relx", onde.relx, "-rely", onde.rely, "-anchor",
               onde.ancora, "-width", lado, "-height", lado);
    c("configure", "-background", fora);
    c("delete", "all");
    const double dx = onde.relx * (w - lado), dy = onde.rely * (h - lado);
    if (borda > 0) poligono(c, anel, dx, dy, cor_anel);
    poligono(c, dentro, dx, dy, cor);
  }
  if (!bordas_[0].exists()) return;
  const int b = static_cast<int>(borda);
  // Top, bottom, left, right: each between the two corners of its side.
  const tk::Obj faixas[4][5] = {
      {"-relx", 0, "-rely", 0, "nw"},
      {"-relx", 0, "-rely", 1, "sw"},
      {"-relx", 0, "-rely", 0, "nw"},
      {"-relx", 1, "-rely", 0, "ne"},
  };
  for (size_t i = 0; i < bordas_.size(); ++i) {
    const bool horizontal = i < 2;
    const auto& f = faixas[i];
    tk::chamar("place", "configure", bordas_[i], f[0], f[1], f[2], f[3], "-anchor", f[4], "-x",
               horizontal ? lado : 0, "-y", horizontal ? 0 : lado, "-relwidth", horizontal ? 1 : 0,
               "-relheight", horizontal ? 0 : 1, "-width", horizontal ? -2 * lado : b, "-height",
               horizontal ? b : -2 * lado);
    bordas_[i]("configure", "-background", cor_anel);
  }
}

}  // namespace vorelian::kit
