// The between-phase screen: a full-screen overlay on the session screen with
// the text the phase asks the participant to read, an answer box when the
// phase wants one, and a continue button. It sets no timer, focus or grab:
// it stays until the button is pressed or the session screen goes away.
#pragma once

#include <functional>
#include <string>

#include "plataforma/kit/botao.h"
#include "plataforma/kit/caixa_texto.h"
#include "plataforma/kit/quadro.h"
#include "sessao/portas.h"

namespace vorelian::telas {

// The overlay's parts, valid while its frame lives.
struct TelaEntreFases {
  kit::Quadro* quadro = nullptr;
  kit::CaixaTexto* resposta = nullptr;  // nullptr without an answer box
  kit::Botao* continuar = nullptr;
};

// Shows `entre` over the whole of `tela` (a screen `sh` x `sw` pixels). The
// button destroys the overlay, then calls `continuar` with the answer box's
// whole content ("" without a box).
TelaEntreFases mostrar_tela_entre_fases(kit::Quadro& tela, const sessao::EntreFases& entre, int sh,
                                        int sw, std::function<void(std::string)> continuar);

}  // namespace vorelian::telas
