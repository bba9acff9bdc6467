// The table of screens that navigation accepts, by name. The frame knows no
// screen: the program registers each one (shell/telas_programa.cpp) with its
// name and construir<TelaNova>, or a function of its own when it takes named
// arguments.
#pragma once

#include <string_view>
#include <type_traits>

#include "telas/quadro/tela.h"

namespace vorelian::telas {

// A screen just built, and its close handler when it has one.
struct TelaConstruida {
  Tela& tela;
  TelaEncerravel* encerravel = nullptr;  // nullptr: the window asks before closing
};

// Builds a screen of class T that takes the context alone (tree-owned).
template <class T>
TelaConstruida construir(Contexto& app, const ArgumentosTela&) {
  T& tela = kit::criar<T>(app);
  if constexpr (std::is_base_of_v<TelaEncerravel, T>) {
    return {tela, &tela};
  } else {
    return {tela, nullptr};
  }
}

using FabricaTela = TelaConstruida (*)(Contexto&, const ArgumentosTela&);

// Adds the screen `nome`, built by `fabrica`, to the table; a name already
// there gets the new factory. Interface thread only.
void registrar_tela(std::string_view nome, FabricaTela fabrica);

// Whether `nome` names a screen of the table.
bool tela_existe(std::string_view nome);

// Builds the screen named `nome` in `app`'s root window (tree-owned) and
// returns it. Throws std::out_of_range for a name outside the table.
TelaConstruida construir_tela(std::string_view nome, Contexto& app,
                              const ArgumentosTela& argumentos);

}  // namespace vorelian::telas
