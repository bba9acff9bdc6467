// The base of every screen; see tela.h.
#include "telas/quadro/tela.h"

namespace vorelian::telas {

Tela::Tela(Contexto& app)
    : kit::Quadro(app.janela(), kit::OpcoesQuadro{.cor = "gray10", .raio = 0}), app(app) {}

}  // namespace vorelian::telas
