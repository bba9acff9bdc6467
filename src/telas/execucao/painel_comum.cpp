// Shared pieces of the operator panels; see painel_comum.h.
#include "telas/execucao/painel_comum.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "comum/python.h"
#include "plataforma/kit/tema.h"

namespace vorelian::telas {

// Supplies the size rule, frame options, edge placement and list look that the panels build on.
// The division runs in 64 bits and rounds down before the minimum applies: no_minimo(10, 768, 78)
// divides to 9 and returns 10.
int no_minimo(int minimo, int valor, int divisor) {
  return static_cast<int>(
      std::max<std::int64_t>(minimo, comum::div_piso(std::int64_t{valor}, std::int64_t{divisor})));
}

kit::OpcoesQuadro opcoes_quadro_painel(int painel_w) {
  return {.cor = "gray12", .raio = 0, .largura = painel_w};
}

void fixar_na_borda(kit::Quadro& painel, Borda borda) {
  if (borda == Borda::esquerda)
    painel.place({.x = 0, .y = 0, .relaltura = 1.0});
  else
    painel.place({.y = 0, .relx = 1.0, .relaltura = 1.0, .ancora = "ne"});
  // Without this the packed children would resize the frame and override its set width.
  painel.pack_propagate(false);
}

kit::OpcoesQuadroRolavel opcoes_lista_painel(int sh) {
  return {.cor = kit::TRANSPARENTE,
          .raio = 0,
          .cor_barra = "gray28",
          .cor_barra_hover = "gray40",
          .largura_barra = no_minimo(5, sh, 80)};
}

}  // namespace vorelian::telas
