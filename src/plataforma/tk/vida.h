// Liveness of the things that timers, callbacks and posted closures belong to.
//
// Every timer, Tcl command and posted closure has an owner: a widget, or a C++
// object (a screen) that holds a Sentinela. When the owner dies its timers are
// cancelled at once, its commands and bindings are removed once the running
// event handler has returned, and closures posted to it are dropped. Closures
// capture a Vida (a weak token) instead of `this`. The tokens are the toolkit-
// free ones of comum/vida.h, so code without the toolkit shares them.
#pragma once

#include <memory>

#include "comum/vida.h"

namespace vorelian::tk {

using comum::enquanto_viva;
using comum::EstadoDono;
using comum::Sentinela;
using comum::Vida;

// Frees `objeto` after the event handler that is running has returned (at
// once-safe point: the outermost handler's return, or the next idle moment
// when no handler runs). Lets a handler destroy the screen it belongs to.
void excluir_depois(std::shared_ptr<void> objeto);

}  // namespace vorelian::tk
