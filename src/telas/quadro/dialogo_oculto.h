// The dialogs of the root window start alike: built hidden (their own timer
// shows them), transient to the root window so that a window manager keeps
// them above it even when it is a topmost full-screen window, of a fixed
// size at a given place on the screen. A panel's dialogs start the same way
// over the window that holds the panel.
#pragma once

#include <string>

#include "plataforma/kit/janela.h"
#include "telas/quadro/contexto.h"

namespace vorelian::telas {

// A tree-owned dialog window of `app`, hidden.
kit::JanelaDialogo& criar_dialogo_oculto(Contexto& app, const std::string& titulo, int largura,
                                         int altura, int x, int y);
// The same over any kit window `dona`.
kit::JanelaDialogo& criar_dialogo_oculto(kit::JanelaBase& dona, const std::string& titulo,
                                         int largura, int altura, int x, int y);

// Shows `dlg` `atraso_ms` from now: on screen, topmost, raised, with the
// keyboard focus and the input grab.
void mostrar_dialogo_depois(kit::JanelaDialogo& dlg, int atraso_ms);

}  // namespace vorelian::telas
