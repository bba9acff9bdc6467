// Canvas-drawn kit widgets; see desenhado.h.
#include "plataforma/kit/desenhado.h"

#include "plataforma/kit/escala.h"
#include "plataforma/kit/forma.h"

namespace vorelian::kit {
namespace {

tk::Obj pontos(const std::vector<double>& v) {
  std::vector<tk::Obj> itens(v.begin(), v.end());
  return tk::Obj::lista(itens);
}

}  // namespace

WidgetDesenhado::WidgetDesenhado(Widget* pai, int largura, int altura) : Widget(pai) {
  criar_externo(largura, altura);
  criar_canvas();
}

WidgetDesenhado::WidgetDesenhado(Widget* pai) : Widget(pai) {}

void WidgetDesenhado::criar_canvas() {
  canvas_ = tk::criar("canvas", tk(), "-highlightthickness", 0, "-borderwidth", 0, "-background",
                      fundo(), "-width", 0, "-height", 0);
  tk::chamar("place", canvas_, "-x", 0, "-y", 0, "-relwidth", 1, "-relheight", 1);
  tk::bind(
      canvas_, "<Configure>", [this](const tk::Evento&) { agendar_redesenho(); }, dono_interno());
  agendar_redesenho();
}

void WidgetDesenhado::pintar_fundos(const std::string& cor_canvas, const std::string& cor_externo) {
  if (cor_canvas != fundo_canvas_) {
    canvas_("configure", "-background", cor_canvas);
    fundo_canvas_ = cor_canvas;
  }
  if (cor_externo != fundo_externo_) {
    tk()("configure", "-background", cor_externo);
    fundo_externo_ = cor_externo;
  }
}

void WidgetDesenhado::seguir_ponteiro() {
  auto mudar = [this](bool dentro) {
    return [this, dentro](const tk::Evento&) {
      dentro_ = dentro;
      agendar_redesenho();
    };
  };
  tk::bind(canvas_, "<Enter>", mudar(true), dono_interno());
  tk::bind(canvas_, "<Leave>", mudar(false), dono_interno());
}

void WidgetDesenhado::agendar_redesenho() {
  if (tk::pendente(redesenho_)) return;
  redesenho_ = tk::after_idle(vida(), [this] {
    redesenho_ = {};
    if (canvas_.exists()) redesenhar();
  });
}

void WidgetDesenhado::redesenhar_ja() {
  if (!canvas_.exists()) return;
  tk::cancelar(redesenho_);
  redesenho_ = {};
  redesenhar();
}

void WidgetDesenhado::pedir_tamanho(int largura, int altura) {
  pedir_tamanho_px(escalar(largura), escalar(altura));
}

void WidgetDesenhado::pedir_tamanho_px(int largura_px, int altura_px) {
  if (existe()) tk()("configure", "-width", largura_px, "-height", altura_px);
}

int WidgetDesenhado::largura_px() const {
  return canvas_.exists() ? static_cast<int>(tk::chamar("winfo", "width", canvas_).inteiro()) : 0;
}

int WidgetDesenhado::altura_px() const {
  return canvas_.exists() ? static_cast<int>(tk::chamar("winfo", "height", canvas_).inteiro()) : 0;
}

void WidgetDesenhado::desenhar_forma(const std::string& tag, double x0, double y0, double x1,
                                     double y1, double raio, double borda,
                                     const std::string& cor_borda, const std::string& cor) {
  canvas_("delete", tag);
  if (borda > 0 && !cor_borda.empty()) {
    auto p = retangulo_arredondado(x0, y0, x1, y1, raio);
    if (!p.empty())
      canvas_("create", "polygon", pontos(p), "-fill", cor_borda, "-outline", "", "-tags", tag);
  }
  if (cor.empty()) return;
  auto p = retangulo_arredondado(x0 + borda, y0 + borda, x1 - borda, y1 - borda, raio - borda);
  if (!p.empty())
    canvas_("create", "polygon", pontos(p), "-fill", cor, "-outline", "", "-tags", tag);
}

}  // namespace vorelian::kit
