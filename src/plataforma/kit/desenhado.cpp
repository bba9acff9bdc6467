// Canvas-drawn kit widgets; see desenhado.h.
#include "plataforma/kit/desenhado.h"

#include "plataforma/kit/escala.h"
#include "plataforma/kit/forma.h"
#include "plataforma/tk/cor.h"

#include <algorithm>
#include <optional>

namespace vorelian::kit {
namespace {

tk::Obj pontos(const std::vector<double>& v) {
  // The canvas accepts all coordinates as a single list argument, so a shape with many points
  // needs no longer call.
  std::vector<tk::Obj> itens(v.begin(), v.end());
  return tk::Obj::lista(itens);
}

using Opcoes = std::vector<std::pair<std::string, std::string>>;

// The options of `nova` that `antiga` does not already have with that value;
// nothing when `antiga` has an option `nova` lacks (it cannot be unset).
std::optional<Opcoes> opcoes_mudadas(const Opcoes& antiga, const Opcoes& nova) {
  Opcoes mudadas;
  // No structured binding: clang 14 cannot capture one.
  for (const auto& velha : antiga) {
    const auto mesma = [&](const auto& o) { return o.first == velha.first; };
    // Tk would keep the old value of an option merely left out, so the caller has to make the item
    // again.
    if (std::none_of(nova.begin(), nova.end(), mesma)) return std::nullopt;
  }
  // From a red to a blue fill with the same outline, this gives the fill alone. An empty result
  // means nothing changed, unlike nullopt.
  for (const auto& o : nova)
    if (std::find(antiga.begin(), antiga.end(), o) == antiga.end()) mudadas.push_back(o);
  return mudadas;
}

}  // namespace

// The outer frame comes first, since the canvas is created as its child.
WidgetDesenhado::WidgetDesenhado(Widget* pai, int largura, int altura) : Widget(pai) {
  criar_externo(largura, altura);
  criar_canvas();
}

// Makes neither frame nor canvas: the derived class has to create the frame and then call
// criar_canvas().
WidgetDesenhado::WidgetDesenhado(Widget* pai) : Widget(pai) {}

void WidgetDesenhado::criar_canvas() {
  // A drawing surface is no stop of the Tab key (Tk would take one for any
  // canvas with key bindings): a widget that takes the keys says so.
  canvas_ = tk::criar("canvas", tk(), "-highlightthickness", 0, "-borderwidth", 0, "-background",
                      fundo(), "-width", 0, "-height", 0, "-takefocus", 0);
  // Placed rather than packed, the canvas covers the frame without changing the size the frame
  // asks for.
  tk::chamar("place", canvas_, "-x", 0, "-y", 0, "-relwidth", 1, "-relheight", 1);
  // Shapes are computed from the current size, so a resize needs a new drawing.
  tk::bind(
      canvas_, "<Configure>", [this](const tk::Evento&) { agendar_redesenho(); }, dono_interno());
  // The first drawing must wait for idle time: redesenhar() is virtual, and the derived object is
  // not built yet while this constructor runs.
  agendar_redesenho();
}

void WidgetDesenhado::pintar_fundos(const std::string& cor_canvas, const std::string& cor_externo) {
  // The last colour painted is remembered, so redraws that keep it make no Tk call.
  if (cor_canvas != fundo_canvas_) {
    tk::reter_cor(cor_canvas);
    canvas_("configure", "-background", cor_canvas);
    fundo_canvas_ = cor_canvas;
  }
  if (cor_externo != fundo_externo_) {
    tk::reter_cor(cor_externo);
    tk()("configure", "-background", cor_externo);
    fundo_externo_ = cor_externo;
  }
}

void WidgetDesenhado::seguir_ponteiro() {
  auto mudar = [this](bool dentro) {
    return [this, dentro](const tk::Evento&) {
      // Just the state is noted here; the redraw picks the colour. A pointer that enters and
      // leaves before idle time causes one redraw, with the final state.
      dentro_ = dentro;
      agendar_redesenho();
    };
  };
  tk::bind(canvas_, "<Enter>", mudar(true), dono_interno());
  tk::bind(canvas_, "<Leave>", mudar(false), dono_interno());
}

void WidgetDesenhado::agendar_redesenho() {
  // Several changes in a row share one redraw, which shows the state they end in.
  if (tk::pendente(redesenho_)) return;
  redesenho_ = tk::after_idle(vida(), [this] {
    // Emptied before drawing, so that a request made while drawing can queue another redraw.
    redesenho_ = {};
    if (canvas_.exists()) desenhar_agora();
  });
}

void WidgetDesenhado::redesenhar_ja() {
  if (!canvas_.exists()) return;
  // The waiting redraw would repeat the same work at idle time.
  tk::cancelar(redesenho_);
  redesenho_ = {};
  desenhar_agora();
}

void WidgetDesenhado::desenhar_agora() {
  // redesenhar() refills both lists through desenhar_itens(): `ordem_` with the parts in the order
  // stated, `refeitas_` with those whose items were created anew.
  ordem_.clear();
  refeitas_.clear();
  std::vector<std::string> antes;  // stacking order of the last redraw
  for (Parte& p : partes_) {
    p.declarada = false;
    antes.push_back(p.tag);
  }
  redesenhar();
  // Parts made afresh went on top. From the first of them, or the first part
  // stated out of its old order, every later part is raised again in order.
  auto refeita = [&](const std::string& tag) {
    return std::find(refeitas_.begin(), refeitas_.end(), tag) != refeitas_.end();
  };
  // What remains are the parts kept in place, in their old relative order, ready to be compared
  // with the new one.
  std::erase_if(antes, [&](const std::string& tag) {
    return refeita(tag) || std::find(ordem_.begin(), ordem_.end(), tag) == ordem_.end();
  });
  bool acima = false;
  size_t seguinte = 0;  // the next kept part in the old order
  for (const std::string& tag : ordem_) {
    if (acima) {
      canvas_("raise", tag);
      continue;
    }
    if (refeita(tag) || seguinte >= antes.size() || antes[seguinte] != tag) {
      // This part itself needs no raise, as all later ones go above it. Going from A B C to A C B,
      // the walk stops matching at C and raises B. If B was remade instead, it is on top already
      // and C is raised over it.
      acima = true;
    } else {
      ++seguinte;
    }
  }
  std::vector<Parte> ordenadas;
  for (const std::string& tag : ordem_) {
    auto it =
        std::find_if(partes_.begin(), partes_.end(), [&](const Parte& p) { return p.tag == tag; });
    // The search finds its part because desenhar_itens() adds to and removes from `ordem_` and
    // `partes_` together. Taking each one out leaves in `partes_` those not stated.
    ordenadas.push_back(std::move(*it));
    partes_.erase(it);
  }
  for (const Parte& p : partes_) canvas_("delete", p.tag);  // not stated this time
  // Stored in stacking order, which the next redraw reads as its old order.
  partes_ = std::move(ordenadas);
}

void WidgetDesenhado::desenhar_itens(const std::string& tag, std::vector<ItemCanvas> itens) {
  auto it =
      std::find_if(partes_.begin(), partes_.end(), [&](const Parte& p) { return p.tag == tag; });
  if (it != partes_.end() && it->declarada) {
    // Stated twice in one redraw: the second statement replaces the first.
    ordem_.erase(std::find(ordem_.begin(), ordem_.end(), tag));
  }
  // A part with nothing to show is removed at once and does not enter the order.
  if (itens.empty()) {
    if (it != partes_.end()) {
      canvas_("delete", tag);
      partes_.erase(it);
    }
    return;
  }
  if (it == partes_.end()) {
    partes_.push_back({tag, {}, {}, false});
    // push_back() may move the vector's storage, so the iterator is taken again.
    it = std::prev(partes_.end());
  }
  it->declarada = true;
  ordem_.push_back(tag);
  // Colours switched back and forth stay allocated (see tk/cor.h).
  for (const ItemCanvas& item : itens)
    for (const auto& [nome, valor] : item.opcoes)
      if (nome == "-fill" || nome == "-outline") tk::reter_cor(valor);
  // New items land on top of the canvas; the list tells desenhar_agora() where to restore the
  // order.
  if (atualizar_parte(*it, std::move(itens))) refeitas_.push_back(tag);
}

bool WidgetDesenhado::atualizar_parte(Parte& parte, std::vector<ItemCanvas> itens) {
  // Items can be updated in place if their number and types match and no option was dropped.
  // Otherwise the loop stops early and `mudancas`, then incomplete, goes unused.
  bool mesma_forma = parte.itens.size() == itens.size();
  std::vector<Opcoes> mudancas;
  for (size_t i = 0; mesma_forma && i < itens.size(); ++i) {
    auto mudadas = parte.itens[i].tipo == itens[i].tipo
                       ? opcoes_mudadas(parte.itens[i].opcoes, itens[i].opcoes)
                       : std::nullopt;
    mesma_forma = mudadas.has_value();
    if (mudadas) mudancas.push_back(std::move(*mudadas));
  }
  if (mesma_forma) {
    for (size_t i = 0; i < itens.size(); ++i) {
      const std::string& id = parte.ids[i];
      // Existing items keep their ids and their place in the stack. Coordinates are compared
      // before the options, as an item may move without changing its look.
      if (itens[i].coords != parte.itens[i].coords) canvas_("coords", id, pontos(itens[i].coords));
      if (mudancas[i].empty()) continue;
      std::vector<tk::Obj> chamada{canvas_.caminho(), "itemconfigure", id};
      for (const auto& [nome, valor] : mudancas[i]) {
        chamada.emplace_back(nome);
        chamada.emplace_back(valor);
      }
      tk::chamar_vetor(chamada);
    }
    // The record must match the canvas, since the next redraw works out its changes from it.
    parte.itens = std::move(itens);
    return false;
  }
  // The tag removes all of the part's items in one call; for a new part it matches nothing.
  canvas_("delete", parte.tag);
  parte.ids.clear();
  for (const ItemCanvas& item : itens) {
    std::vector<tk::Obj> chamada{canvas_.caminho(), "create", item.tipo, pontos(item.coords)};
    for (const auto& [nome, valor] : item.opcoes) {
      chamada.emplace_back(nome);
      chamada.emplace_back(valor);
    }
    chamada.emplace_back("-tags");
    chamada.emplace_back(parte.tag);
    // Tk answers with the new item's id. Ids stay in step with `itens`, which the in-place update
    // relies on.
    parte.ids.push_back(tk::chamar_vetor(chamada).texto());
  }
  parte.itens = std::move(itens);
  return true;
}

void WidgetDesenhado::pedir_tamanho(int largura, int altura) {
  pedir_tamanho_px(escalar(largura), escalar(altura));
}

void WidgetDesenhado::pedir_tamanho_px(int largura_px, int altura_px) {
  // Configuring the frame starts a layout pass even for the same size.
  if (!existe() || std::pair{largura_px, altura_px} == tamanho_pedido_) return;
  tk()("configure", "-width", largura_px, "-height", altura_px);
  tamanho_pedido_ = {largura_px, altura_px};
}

int WidgetDesenhado::largura_px() const {
  // The size the canvas really has, not the one asked for: Tk says 1 before the first layout, and
  // a destroyed canvas counts as 0.
  return canvas_.exists() ? static_cast<int>(tk::chamar("winfo", "width", canvas_).inteiro()) : 0;
}

int WidgetDesenhado::altura_px() const {
  return canvas_.exists() ? static_cast<int>(tk::chamar("winfo", "height", canvas_).inteiro()) : 0;
}

void WidgetDesenhado::desenhar_forma(const std::string& tag, double x0, double y0, double x1,
                                     double y1, double raio, double borda,
                                     const std::string& cor_borda, const std::string& cor) {
  std::vector<ItemCanvas> itens;
  auto poligono = [&](std::vector<double> p, const std::string& preenchimento) {
    if (!p.empty())
      itens.push_back({"polygon", std::move(p), {{"-fill", preenchimento}, {"-outline", ""}}});
  };
  // The border is a full shape under the fill, which leaves a ring of it showing. For 100 x 40,
  // radius 8 and border 2, the fill runs from (2, 2) to (98, 38) with radius 6, which keeps the
  // ring even around the corners.
  if (borda > 0 && !cor_borda.empty())
    poligono(retangulo_arredondado(x0, y0, x1, y1, raio), cor_borda);
  if (!cor.empty())
    poligono(retangulo_arredondado(x0 + borda, y0 + borda, x1 - borda, y1 - borda, raio - borda),
             cor);
  // With both colours empty the list is empty too, and a shape drawn earlier under this tag
  // disappears.
  desenhar_itens(tag, std::move(itens));
}

}  // namespace vorelian::kit
