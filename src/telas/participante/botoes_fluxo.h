// The buttons of the participant-flow screens, which all share one size
// worked out from the screen height, and the footer bar that carries them at
// the bottom of several of those screens.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "plataforma/kit/botao.h"
#include "plataforma/kit/quadro.h"

namespace vorelian::telas {

struct MedidasBotao {
  int fonte = 14;
  int largura = 180;
  int altura = 44;
  int raio() const { return altura / 4; }
};

// max(14, sh / 55), max(180, sh / 6) and max(44, sh / 20).
MedidasBotao medidas_botao(int sh);

struct OpcoesBotaoFluxo {
  std::string texto;
  bool negrito = false;
  std::string cor;
  std::string cor_hover;
  std::optional<std::string> cor_texto{};  // none: the kit's default
  std::function<void()> comando;
};

// A button of size `m` in `pai`, not yet placed.
kit::Botao& criar_botao_fluxo(kit::Widget& pai, const MedidasBotao& m, const OpcoesBotaoFluxo& o);

// The Back (or Cancel) button: `texto` in regular weight on "gray30",
// "gray20" under the pointer.
kit::Botao& criar_botao_voltar(kit::Widget& pai, const MedidasBotao& m, const std::string& texto,
                               std::function<void()> comando);

// The footer bar ("gray12", square corners) packed along the bottom of
// `tela` across its width.
kit::Quadro& criar_rodape(kit::Widget& tela);

// Packs `botao` into its footer at side `lado` ("left" or "right") with the
// footer's margins: max(20, sw / 40) across and max(12, sh / 60) above and
// below.
void empacotar_no_rodape(kit::Botao& botao, const std::string& lado, int sw, int sh);

}  // namespace vorelian::telas
