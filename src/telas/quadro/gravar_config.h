// A write of the settings file made from a screen (the language, the window
// mode, the results folder, the usage-data choice): a failure is told in an
// error box, and the caller learns that nothing was stored.
#pragma once

#include <functional>

namespace vorelian::telas {

// Runs `gravar`, a write of the settings file. When it fails (a read-only
// file, one holding something other than settings, no data folder) an error
// box says so and the answer is false: nothing was stored, and the caller
// must not show the change as made.
bool gravar_config_ou_avisar(const std::function<void()>& gravar);

}  // namespace vorelian::telas
