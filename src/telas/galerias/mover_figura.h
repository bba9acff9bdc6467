// Moving a picture of the gallery into another folder of the picture
// library: a small chooser of the other folders ("Geral" for the root), or a
// notice when there is none. The move itself never replaces a file: a taken
// name is numbered from _1 (dados::mover_numerando).
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "plataforma/kit/janela.h"
#include "plataforma/kit/widget.h"

namespace vorelian::telas {

// The chooser's height for `n` destinations: a row each, up to 420 px.
int altura_escolha_destino(int n);

// Over the window holding `painel`: with no `destinos`, the notice; else the
// chooser, one button per destination in order. A click calls `mover` with
// its destination and, when that returns, closes the chooser; when `mover`
// throws, the chooser stays open and the error goes on. Returns the dialog
// (nullptr when the panel stands in no window).
kit::JanelaDialogo* escolher_destino(kit::Widget& painel, const std::vector<std::string>& destinos,
                                     std::function<void(const std::string& destino)> mover);

}  // namespace vorelian::telas
