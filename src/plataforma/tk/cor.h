// Tk colours held allocated for the life of the interpreter, one per name.
//
// Tk frees a colour as soon as nothing uses it, and allocating it again asks
// the X server and waits for its answer, behind everything the server still
// has to draw. A widget that switches between two colours (a cell's feedback,
// a line of text that flashes) would pay that wait on every switch; with the
// colour held, Tk finds it in its table.
#pragma once

#include <string>

namespace vorelian::tk {

// Keeps the colour `nome` ("green", "#1f6aa5") allocated until the main
// window goes. A name Tk does not know is left alone: the option that uses it
// reports it. UI thread only.
void reter_cor(const std::string& nome);

}  // namespace vorelian::tk
