// The dialogs of the root window start alike: built hidden (their own timer
// shows them), transient to the root window so that a window manager keeps
// them above it even when it is a topmost full-screen window, of a fixed
// size at a given place on the screen.
#pragma once

#include <string>

#include "plataforma/kit/janela.h"
#include "telas/contexto.h"

namespace vorelian::telas {

// A tree-owned dialog window of `app`, hidden.
kit::JanelaDialogo& criar_dialogo_oculto(Contexto& app, const std::string& titulo, int largura,
                                         int altura, int x, int y);

}  // namespace vorelian::telas
