/*
 * Gives a screen its square dark frame and its `app` member.
 */
#include "telas/tela.h"

namespace vorelian::telas {

Tela::Tela(VorelianApp& app)
    : kit::Quadro(app, kit::OpcoesQuadro{.cor = "gray10", .raio = 0}), app(app) {}

}  // namespace vorelian::telas
