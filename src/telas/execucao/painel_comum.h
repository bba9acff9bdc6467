// What the two operator panels of a pre-test share: their frame against one
// edge of the session screen and their scrolling list. (Their labels are
// refreshed through kit::Rotulo::atualizar, which leaves an unchanged label
// alone: the monitor refreshes five times a second on the thread that also
// runs the session's timers.)
#pragma once

#include "plataforma/kit/quadro.h"
#include "plataforma/kit/quadro_rolavel.h"

namespace vorelian::telas {

enum class Borda { esquerda, direita };

// max(minimo, valor // divisor), the division rounded down: how every panel
// size follows the screen.
int no_minimo(int minimo, int valor, int divisor);

// A panel's frame: "gray12", square, `painel_w` kit pixels wide.
kit::OpcoesQuadro opcoes_quadro_painel(int painel_w);

// Places `painel` over its parent against the given edge, from the top over
// the whole height; its content never changes its size.
void fixar_na_borda(kit::Quadro& painel, Borda borda);

// The panels' scrolling list look: transparent, square, scrollbar "gray28"
// ("gray40" under the pointer) max(5, sh // 80) pixels wide.
kit::OpcoesQuadroRolavel opcoes_lista_painel(int sh);

}  // namespace vorelian::telas
