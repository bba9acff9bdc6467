// The phase list of a pre-test: a panel against the left edge of the session
// screen with one card per phase (its settings as the operator reads them),
// marking the phases done, the current one and those to come, and scrolling
// so that the current card stands in the middle of the view.
//
// The cards are built once from the phase records and afterwards only
// recoloured; the panel never changes the run.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "plataforma/kit/quadro.h"
#include "plataforma/kit/rotulo.h"
#include "sessao/valores.h"
#include "telas/quadro/utils.h"

namespace vorelian::telas {

struct MedidasPainelFases {
  int fonte_titulo = 0;  // max(10, sh // 78)
  int fonte_item = 0;    // max(9, sh // 90)
  int espaco_topo = 0;   // above the header: max(10, sh // 65)
};
MedidasPainelFases medidas_painel_fases(int sh);

// Where to scroll a list so that a card at `y` of height `h` in content
// `total` high stands in the middle of a view `vista` high: the fraction of
// the content above the view, max(0, y - (vista - h) // 2) / total at most
// 1. nullopt when the whole content fits the view (no scrolling).
std::optional<double> fracao_centralizada(std::int64_t total, std::int64_t vista, std::int64_t y,
                                          std::int64_t h);

class PainelFases : public kit::Quadro {
 public:
  // One phase card's widgets.
  struct Card {
    kit::Quadro* card;
    kit::Rotulo* lbl_ind;  // state mark
    kit::Rotulo* lbl_num;  // "FASE n"
    kit::Rotulo* lbl_det;  // the settings, one per line
  };

  // Builds the panel in `pai` (the session screen) and places it over the
  // left edge, `painel_w` kit pixels wide and as high as `pai`. `fases` is the
  // experiment's phase list; anything but a list counts as no phases.
  PainelFases(kit::Widget& pai, const sessao::Json& fases, int sh, int painel_w);

  // Marks the phases before `fase_ativa` done, that one current and the rest
  // to come, then brings its card into the middle of the view 80 ms later
  // (once the layout has settled); an index past the cards marks every card
  // done and scrolls nowhere.
  void marcar_fase(std::size_t fase_ativa);

  const std::vector<Card>& cards() const { return cards_; }
  ScrollRapido& lista() { return *lista_; }

 private:
  enum class Estado { construido, feita, atual, futura };

  Card criar_card(std::size_t idx, const sessao::Json& fase, const MedidasPainelFases& m);
  void rolar_para(std::size_t idx);

  ScrollRapido* lista_ = nullptr;
  std::vector<Card> cards_;
  std::vector<Estado> estados_;  // per card, as last drawn
};

}  // namespace vorelian::telas
