// Scrollable frames; see quadro_rolavel.h.
#include "plataforma/kit/quadro_rolavel.h"

#include <cmath>

#include "plataforma/kit/escala.h"
#include "plataforma/kit/tema.h"

namespace vorelian::kit {
namespace {

// Turns the two-item list that Tk's xview and yview return without arguments into numbers; at()
// throws when an item is missing.
std::pair<double, double> par(const tk::Obj& v) {
  const auto itens = v.itens();
  return {itens.at(0).real(), itens.at(1).real()};
}

}  // namespace

QuadroRolavel::QuadroRolavel(Widget& pai, const OpcoesQuadroRolavel& o)
    : WidgetDesenhado(&pai, o.largura.value_or(tema().quadro.largura),
                      o.altura.value_or(tema().quadro.altura)),
      cor_(o.cor.value_or(tema().quadro.cor)),
      cor_borda_(o.cor_borda.value_or(tema().quadro.cor_borda)),
      largura_borda_(o.largura_borda.value_or(tema().quadro.largura_borda)),
      raio_(o.raio.value_or(tema().quadro.raio)) {
  // The bars and the canvas are packed in the outer window. With propagation on, it would take
  // their requested size, and the canvas asks for 0 by 0, instead of keeping the given one.
  tk::chamar("pack", "propagate", tk(), 0);
  barra_ =
      std::make_unique<BarraRolagem>(*this, OpcoesBarraRolagem{.cor = TRANSPARENTE,
                                                               .cor_botao = o.cor_barra,
                                                               .cor_botao_hover = o.cor_barra_hover,
                                                               .largura = o.largura_barra});
  canvas_ = tk::criar("canvas", tk(), "-highlightthickness", 0, "-borderwidth", 0, "-background",
                      resolver(cor_), "-yscrollincrement", 1, "-xscrollincrement", 1, "-width", 0,
                      "-height", 0);
  // Keeps the square canvas and the bars off the border and the rounded corners. In screen pixels,
  // a border of 2 and a radius of 12 give max(2, 4) = 4.
  const int folga = std::max(escalar(largura_borda_), escalar(raio_) / 3);
  if (o.horizontal) {
    barra_x_ = std::make_unique<BarraRolagem>(
        *this, OpcoesBarraRolagem{.cor = TRANSPARENTE,
                                  .cor_botao = o.cor_barra,
                                  .cor_botao_hover = o.cor_barra_hover,
                                  .largura = o.largura_barra,
                                  .horizontal = true});
    // pack hands out space in call order: the bottom bar goes first and takes the full width, the
    // vertical bar then ends above it, and the canvas comes last to fill what is left.
    barra_x_->pack({.lado = "bottom", .preencher = "x", .padx = folga, .pady = {0, folga}});
  }
  barra_->pack({.lado = "right", .preencher = "y", .padx = {0, folga}, .pady = folga});
  tk::chamar("pack", canvas_, "-side", "left", "-fill", "both", "-expand", 1, "-padx",
             tk::Obj::lista({folga, 0}), "-pady", folga);

  destino_ = &canvas_;  // the inner frame lives in the canvas, so wheel tests find it there
  interior_ = std::make_unique<Quadro>(
      *this, OpcoesQuadro{.cor = TRANSPARENTE, .raio = 0, .largura = 0, .altura = 0});
  // From here on, children made in this frame get the inner frame as their parent. The pointer
  // refers into interior_, so it holds only as long as that object does.
  destino_ = &interior_->tk();
  canvas_("create", "window", 0, 0, "-window", interior_->tk(), "-anchor", "nw", "-tags",
          "interior");
  // Tk appends the first and last visible fractions to this command whenever the view or the
  // region changes. The bar is set before ao_mudar_vista, so an override finds it already up to
  // date.
  canvas_("configure", "-yscrollcommand",
          tk::comando_args(dono_interno(), [this](const std::vector<tk::Obj>& a) {
            if (a.size() >= 2) barra_->definir(a[0].real(), a[1].real());
            ao_mudar_vista();
            return tk::Obj();
          }));
  // The bar's words are appended to "canvas yview" as they come. The canvas then reports its new
  // view through -yscrollcommand, which moves the bar's button. The lambda holds a copy of the
  // canvas handle, not this.
  barra_->definir_comando([c = canvas_](const std::vector<tk::Obj>& a) {
    std::vector<tk::Obj> args{c, "yview"};
    args.insert(args.end(), a.begin(), a.end());
    tk::chamar_vetor(args);
  });
  if (barra_x_) {
    canvas_("configure", "-xscrollcommand", barra_x_->comando_definir());
    barra_x_->definir_comando([c = canvas_](const std::vector<tk::Obj>& a) {
      std::vector<tk::Obj> args{c, "xview"};
      args.insert(args.end(), a.begin(), a.end());
      tk::chamar_vetor(args);
    });
  }
  // A resized canvas changes both the room for the inner frame and the smallest region allowed, so
  // both are worked out again.
  tk::bind(
      canvas_, "<Configure>",
      [this](const tk::Evento& e) {
        posicionar_interior(e.largura);
        ajustar_regiao();
      },
      dono_interno());
  // Children added to or removed from the inner frame change its size, which lands here and keeps
  // the scroll region in step with the content.
  tk::bind(
      interior_->tk(), "<Configure>",
      [this](const tk::Evento&) {
        // Sideways, the inner frame takes its content's width: a new width
        // moves it.
        if (barra_x_) posicionar_interior(tk::chamar("winfo", "width", canvas_).inteiro());
        ajustar_regiao();
      },
      dono_interno());
  ligar_roda();
}

QuadroRolavel::~QuadroRolavel() = default;

const tk::Widget& QuadroRolavel::destino_filhos() const {
  return destino_ ? *destino_ : tk();
}

void QuadroRolavel::configurar(const OpcoesQuadroRolavel& o) {
  // Taken before any field changes. What matters is the resolved colour, so children are told only
  // when what they stand on really differs.
  const std::string antes = cor_para_filhos();
  if (o.cor) cor_ = *o.cor;
  if (o.cor_borda) cor_borda_ = *o.cor_borda;
  if (o.largura_borda) largura_borda_ = *o.largura_borda;
  if (o.raio) raio_ = *o.raio;
  if (o.largura) tk()("configure", "-width", escalar(*o.largura));
  if (o.altura) tk()("configure", "-height", escalar(*o.altura));
  barra_->configurar(
      {.cor_botao = o.cor_barra, .cor_botao_hover = o.cor_barra_hover, .largura = o.largura_barra});
  agendar_redesenho();
  if (cor_para_filhos() != antes) avisar_filhos();
}

void QuadroRolavel::ao_mudar_fundo() {
  agendar_redesenho();
  // With a fill of its own, the frame hides the new background from its children, and they need no
  // notice.
  if (cor_ == TRANSPARENTE) avisar_filhos();
}

void QuadroRolavel::redesenhar() {
  pintar_fundos(fundo(), cor_para_filhos());
  // Tk is called only when the colour differs from the last one set; the empty initial value makes
  // the first redraw set it.
  if (cor_para_filhos() != fundo_canvas_rolavel_) {
    fundo_canvas_rolavel_ = cor_para_filhos();
    canvas_("configure", "-background", fundo_canvas_rolavel_);
  }
  const int borda = escalar(largura_borda_);
  desenhar_forma("forma", 0, 0, largura_px(), altura_px(), escalar(raio_), borda,
                 borda > 0 ? cor_borda_ : "", resolver(cor_));
}

// Without a sideways bar the inner frame is forced to the canvas's width, so its children can
// stretch with it. With one it keeps its requested width, and only its position and anchor change.
void QuadroRolavel::posicionar_interior(int largura) {
  if (!barra_x_) {
    canvas_("itemconfigure", "interior", "-width", largura);
    return;
  }
  const auto conteudo = tk::chamar("winfo", "reqwidth", interior_->tk()).inteiro();
  // Centres narrow content by its top middle point: 300 pixels in a canvas of 500 are anchored at
  // x = 250 and span 100 to 400.
  if (conteudo < largura) {
    canvas_("coords", "interior", largura / 2, 0);
    canvas_("itemconfigure", "interior", "-anchor", "n");
  } else {
    // Position and anchor must both go back. With "n" left at x = 0, half of the content would lie
    // left of the scroll region, out of reach.
    canvas_("coords", "interior", 0, 0);
    canvas_("itemconfigure", "interior", "-anchor", "nw");
  }
}

void QuadroRolavel::ajustar_regiao() {
  if (!canvas_.exists()) return;
  // The region is the inner frame's own size, at least the canvas's, so a
  // short list sits at the top and does not scroll.
  const auto larg = tk::chamar("winfo", "reqwidth", interior_->tk()).inteiro();
  const auto alt = tk::chamar("winfo", "reqheight", interior_->tk()).inteiro();
  const auto h = tk::chamar("winfo", "height", canvas_).inteiro();
  const auto w = tk::chamar("winfo", "width", canvas_).inteiro();
  // With a canvas 400 high, content of 150 gives a region of 400 and a view of (0, 1), which rolar
  // takes as nothing to scroll. Content of 1000 gives a region of 1000.
  canvas_("configure", "-scrollregion",
          tk::Obj::lista({0, 0, std::max(larg, w), std::max(alt, h)}));
}

// Once the canvas is gone this reports the whole content as visible.
std::pair<double, double> QuadroRolavel::yview() const {
  return canvas_.exists() ? par(canvas_("yview")) : std::pair{0.0, 1.0};
}

std::pair<double, double> QuadroRolavel::xview() const {
  return canvas_.exists() ? par(canvas_("xview")) : std::pair{0.0, 1.0};
}

// The added "." stops a sibling whose name merely begins the same from matching: ".a.c10" is not
// inside ".a.c1", but ".a.c1.x" is.
bool QuadroRolavel::contem(const std::string& caminho) const {
  const std::string& c = canvas_.caminho();
  return caminho == c || caminho.starts_with(c + ".");
}

void QuadroRolavel::ligar_roda() {
  // These bindings sit on the "all" tag and leave it only once Tk is idle
  // after the frame died: the token keeps them off a freed frame meanwhile.
  const tk::Widget todos("all");
  const tk::Vida eu = vida();
  // X11 button events carry no delta, so buttons 4 and 5 bring a fixed one, while <MouseWheel>
  // passes nullopt and uses the event's. Bit 1 of the state is Tk's Shift mask.
  auto roda = [this, eu](std::optional<int> delta) {
    return [this, eu, delta](const tk::Evento& e) {
      if (eu.viva()) ao_rodar({e.widget, delta.value_or(e.delta), (e.estado & 1) != 0});
    };
  };
  tk::bind(todos, "<Button-4>", roda(120), eu);
  tk::bind(todos, "<Button-5>", roda(-120), eu);
  tk::bind(todos, "<MouseWheel>", roda(std::nullopt), eu);
  for (const char* tecla : {"Shift_L", "Shift_R"}) {
    for (bool pressionada : {true, false}) {
      const std::string sequencia =
          std::string(pressionada ? "<KeyPress-" : "<KeyRelease-") + tecla + ">";
      tk::bind(
          todos, sequencia,
          [this, eu, pressionada](const tk::Evento&) {
            if (eu.viva()) shift_ = pressionada;
          },
          eu);
    }
  }
}

void QuadroRolavel::ao_rodar(const EventoRoda& e) {
  if (!contem(e.widget)) return;
  // A delta of 120 gives -20, which is 20 pixels up; -120 gives 20 down. Deltas under 6 in size
  // truncate to 0, and rolar then does nothing.
  const int passo = -static_cast<int>(std::trunc(e.delta / 6.0));
  rolar(passo, e.lateral || shift_);
}

void QuadroRolavel::rolar(int passo, bool lateral) {
  if (passo == 0 || !canvas_.exists()) return;
  const auto vista = lateral ? xview() : yview();
  // The whole content is in view in this direction, so there is nowhere to scroll.
  if (vista.first <= 0.0 && vista.second >= 1.0) return;
  canvas_(lateral ? "xview" : "yview", "scroll", passo, "units");
}

}  // namespace vorelian::kit
