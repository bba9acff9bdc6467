// The base of every screen; see tela.h.
#include "telas/quadro/tela.h"

#include "plataforma/kit/tema.h"

namespace vorelian::telas {

Tela::Tela(Contexto& app)
    : kit::Quadro(app.janela(), kit::OpcoesQuadro{.cor = kit::CORES.fundo, .raio = 0}), app(app) {}

}  // namespace vorelian::telas
