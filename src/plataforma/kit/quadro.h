// Frames: rounded, filled (or transparent) containers for other widgets.
//
// The fill is the background of the frame's own Tk window, so a frame as
// tall as a whole scrolled form costs the X server nothing to repaint. Only
// what differs from a plain fill is drawn: a small canvas in each rounded
// corner (what the frame stands on outside the curve, the border ring, the
// fill inside) and a strip of the border colour along each edge between
// them. These pieces lie under the frame's children, which are laid out
// with pack, place or grid as in any Tk frame. With children packed or
// gridded the frame takes their size unless propagation is switched off;
// otherwise it keeps the size it was given.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "plataforma/kit/widget.h"

namespace vorelian::kit {

// The corner canvases of a frame are named PREFIXO_CANTO and a digit.
inline constexpr const char* PREFIXO_CANTO = "canto";

struct OpcoesQuadro {
  std::optional<std::string> cor{};  // fill, or "transparent"
  std::optional<std::string> cor_borda{};
  std::optional<int> raio{};
  std::optional<int> largura_borda{};
  std::optional<int> largura{};  // kit pixels
  std::optional<int> altura{};
};

class Quadro : public Widget {
 public:
  Quadro(Widget& pai, const OpcoesQuadro& opcoes = {});

  // Changes the given options; the others stay. Bindings made before a
  // square, borderless frame gets corners or a border do not reach them.
  void configurar(const OpcoesQuadro& opcoes);

  const std::string& cor() const { return cor_; }
  const std::string& cor_borda() const { return cor_borda_; }
  int largura_borda() const { return largura_borda_; }

  // Children stand on the frame's fill (or, when transparent, on what the
  // frame stands on).
  std::string cor_para_filhos() const override { return resolver(cor_); }

  // Draws now what is pending (tests, and before reading the pieces).
  void redesenhar_ja();
  // The corner canvases (top left, top right, bottom left, bottom right)
  // and the edge strips (top, bottom, left, right); none for a square,
  // borderless frame.
  std::vector<tk::Widget> pecas() const;

 protected:
  void ao_mudar_fundo() override;
  std::vector<tk::Widget> janelas_eventos() const override;

 private:
  void agendar_redesenho();
  void desenhar();
  // Makes or removes the pieces as the radius and border ask.
  void montar_pecas();

  std::string cor_;
  std::string cor_borda_;
  int raio_;
  int largura_borda_;
  std::array<tk::Widget, 4> cantos_;
  std::array<tk::Widget, 4> bordas_;
  std::string fundo_externo_;      // as last set on Tk
  std::pair<int, int> tamanho_{};  // of the outer window, as last drawn
  tk::IdTimer redesenho_;          // pending idle redraw; empty when none
};

}  // namespace vorelian::kit
