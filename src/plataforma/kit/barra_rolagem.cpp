// The kit's scrollbar; see barra_rolagem.h.
#include "plataforma/kit/barra_rolagem.h"

#include <algorithm>

#include "plataforma/kit/escala.h"
#include "plataforma/kit/tema.h"

namespace vorelian::kit {

// `largura` is the size across the bar, so it becomes the height of a horizontal one; 100 is the
// requested length along it.
BarraRolagem::BarraRolagem(Widget& pai, const OpcoesBarraRolagem& o)
    : WidgetDesenhado(&pai, o.horizontal ? 100 : o.largura.value_or(tema().barra_rolagem.largura),
                      o.horizontal ? o.largura.value_or(tema().barra_rolagem.largura) : 100),
      cor_(o.cor.value_or(tema().barra_rolagem.cor)),
      cor_botao_(o.cor_botao.value_or(tema().barra_rolagem.cor_botao)),
      cor_botao_hover_(o.cor_botao_hover.value_or(tema().barra_rolagem.cor_botao_hover)),
      largura_(o.largura.value_or(tema().barra_rolagem.largura)),
      horizontal_(o.horizontal) {
  const tk::Widget& c = desenho();
  tk::bind(
      c, "<Motion>",
      [this](const tk::Evento& e) {
        auto [a, b] = extensao_botao();
        const bool sobre = ao_longo(e) >= a && ao_longo(e) <= b;
        // Motion events come in quick succession, so a redraw is asked for only when the pointer
        // crosses the thumb's edge.
        if (sobre != sobre_botao_) sobre_botao_ = sobre, agendar_redesenho();
      },
      dono_interno());
  tk::bind(
      c, "<Leave>",
      [this](const tk::Evento&) {
        // During a drag the pointer may wander off the bar, and the thumb keeps its highlight
        // until the button is released.
        if (!arraste_) sobre_botao_ = false, agendar_redesenho();
      },
      dono_interno());
  tk::bind(
      c, "<Button-1>",
      [this](const tk::Evento& e) {
        // A press beside the thumb asks for one page towards the pointer. A press on it starts a
        // drag and records how far into the thumb it landed, so the thumb does not jump to the
        // pointer.
        auto [a, b] = extensao_botao();
        if (ao_longo(e) < a)
          pedir({"scroll", -1, "pages"});
        else if (ao_longo(e) > b)
          pedir({"scroll", 1, "pages"});
        else
          arraste_ = ao_longo(e) - a;
      },
      dono_interno());
  tk::bind(
      c, "<B1-Motion>",
      [this](const tk::Evento& e) {
        const double h = comprimento();
        // A press in the trough leaves `arraste_` empty, so moving afterwards drags nothing.
        if (!arraste_ || h <= 0) return;
        // On a bar of 200 pixels, a thumb held 10 pixels in and a pointer at 70 ask for (70 - 10)
        // / 200 = 0.3. The thumb itself moves only when the scrolled widget answers through
        // `definir`.
        pedir({"moveto", std::clamp((ao_longo(e) - *arraste_) / h, 0.0, 1.0)});
      },
      dono_interno());
  tk::bind(
      c, "<ButtonRelease-1>",
      [this](const tk::Evento&) {
        arraste_.reset();
        agendar_redesenho();
      },
      dono_interno());
}

void BarraRolagem::configurar(const OpcoesBarraRolagem& o) {
  if (o.cor) cor_ = *o.cor;
  if (o.cor_botao) cor_botao_ = *o.cor_botao;
  if (o.cor_botao_hover) cor_botao_hover_ = *o.cor_botao_hover;
  if (o.largura) {
    largura_ = *o.largura;
    // Only the size across the bar is set; its length is left alone.
    tk()("configure", horizontal_ ? "-height" : "-width", escalar(largura_));
  }
  agendar_redesenho();
}

// `primeiro` is clamped first because it is the lower bound for `ultimo`, which keeps 0 <=
// primeiro <= ultimo <= 1: (0.8, 0.5) becomes (0.8, 0.8). An unchanged view costs no redraw.
void BarraRolagem::definir(double primeiro, double ultimo) {
  primeiro = std::clamp(primeiro, 0.0, 1.0);
  ultimo = std::clamp(ultimo, primeiro, 1.0);
  if (primeiro == primeiro_ && ultimo == ultimo_) return;
  primeiro_ = primeiro, ultimo_ = ultimo;
  agendar_redesenho();
}

// Calls with fewer than two arguments are ignored, and the command returns an empty result.
tk::Obj BarraRolagem::comando_definir() {
  return tk::comando_args(dono_interno(), [this](const std::vector<tk::Obj>& a) {
    if (a.size() >= 2) definir(a[0].real(), a[1].real());
    return tk::Obj();
  });
}

// The command may call `definir_comando` while it runs, so a copy is called and the running
// function is not destroyed under itself.
void BarraRolagem::pedir(const std::vector<tk::Obj>& argumentos) {
  if (comando_) {
    const Comando c = comando_;
    c(argumentos);
  }
}

double BarraRolagem::comprimento() const {
  return horizontal_ ? largura_px() : altura_px();
}

// Gives the thumb's place for both drawing and hit-testing, so the two agree. A thumb under the
// minimum grows around its middle and is pushed back inside: with h = 200, a minimum of 20 and a
// view of 0.95 to 1, 190..200 becomes 180..200. On a bar shorter than the minimum the upper bound
// stays at 0 and the thumb fills the bar.
std::pair<double, double> BarraRolagem::extensao_botao() const {
  const double h = comprimento();
  double a = primeiro_ * h, b = ultimo_ * h;
  const double minimo = escalar(tema().barra_rolagem.tamanho_minimo_botao);
  if (b - a < minimo) {
    const double meio = (a + b) / 2;
    a = std::clamp(meio - minimo / 2, 0.0, std::max(0.0, h - minimo));
    b = std::min(h, a + minimo);
  }
  return {a, b};
}

void BarraRolagem::redesenhar() {
  pintar_fundos(resolver(cor_), resolver(cor_));
  const double w = horizontal_ ? altura_px() : largura_px();  // across the bar
  auto [a, b] = extensao_botao();
  // Nothing to scroll: no thumb.
  const bool tudo_visivel = primeiro_ <= 0.0 && ultimo_ >= 1.0;
  // A bar 15 pixels across gets a margin of 3, which leaves a thumb 9 thick with fully round ends
  // of radius 4.5. Along the bar half the margin is taken off each end.
  const double margem = std::max(1.0, w / 5);
  const double ini = a + margem / 2, fim = b - margem / 2;
  const std::string cor =
      tudo_visivel ? "" : (sobre_botao_ || arraste_ ? cor_botao_hover_ : cor_botao_);
  if (horizontal_) {
    desenhar_forma("forma", ini, margem, fim, w - margem, (w - 2 * margem) / 2, 0, "", cor);
  } else {
    desenhar_forma("forma", margem, ini, w - margem, fim, (w - 2 * margem) / 2, 0, "", cor);
  }
}

}  // namespace vorelian::kit
