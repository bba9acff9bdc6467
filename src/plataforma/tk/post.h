// Hands work from any thread to the user-interface thread.
//
// This is how workers deliver results: the closure runs on the UI thread, in
// the order posted by each thread, unless its owner has died by then (it is
// then dropped unrun). Posting while or after the interpreter shuts down does
// nothing. Closures must not capture Tcl values (Obj) or raw `this`.
#pragma once

#include <functional>

#include "plataforma/tk/vida.h"

namespace vorelian::tk {

// Thread-safe. `dono` is a token taken on the UI thread beforehand.
void post(const Vida& dono, std::function<void()> fn);

}  // namespace vorelian::tk
