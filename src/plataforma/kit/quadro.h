// Frames: rounded, filled (or transparent) containers for other widgets.
//
// The rounded fill and border are drawn on a canvas lying under the frame's
// children; children are laid out with pack, place or grid as in any Tk
// frame. With children packed or gridded the frame takes their size unless
// propagation is switched off; otherwise it keeps the size it was given.
#pragma once

#include <optional>
#include <string>

#include "plataforma/kit/desenhado.h"

namespace vorelian::kit {

struct OpcoesQuadro {
  std::optional<std::string> cor{};  // fill, or "transparent"
  std::optional<std::string> cor_borda{};
  std::optional<int> raio{};
  std::optional<int> largura_borda{};
  std::optional<int> largura{};  // kit pixels
  std::optional<int> altura{};
};

class Quadro : public WidgetDesenhado {
 public:
  Quadro(Widget& pai, const OpcoesQuadro& opcoes = {});

  // Changes the given options; the others stay.
  void configurar(const OpcoesQuadro& opcoes);

  const std::string& cor() const { return cor_; }
  const std::string& cor_borda() const { return cor_borda_; }
  int largura_borda() const { return largura_borda_; }

  // Children stand on the frame's fill (or, when transparent, on what the
  // frame stands on).
  std::string cor_para_filhos() const override { return resolver(cor_); }

 protected:
  void redesenhar() override;
  void ao_mudar_fundo() override;

 private:
  std::string cor_;
  std::string cor_borda_;
  int raio_;
  int largura_borda_;
};

}  // namespace vorelian::kit
