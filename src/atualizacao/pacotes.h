// Content packages offered by the backend (table "pacotes_conteudo"):
// archives of pictures, archives of experiment packages, or one experiment
// package, each row with `id`, `nome`, `descricao`, `url`, `tipo`, `versao`
// and `ambiente`. The catalogue check lists the active rows this
// installation has not installed yet (see instalados.h for the list).
//
// Callbacks run on the worker's own thread, outside any lock, exactly once
// per call. They must not touch the interface: screens hand the result to
// the user-interface thread themselves (the toolkit layer's post()).
#pragma once

#include <nlohmann/json.hpp>

#include <functional>
#include <vector>

namespace vorelian::atualizacao::pacotes {

// One catalogue row as the backend sent it.
using Pacote = nlohmann::ordered_json;
using RetornoCatalogo = std::function<void(const std::vector<Pacote>& pacotes)>;

// Starts one catalogue check on a detached thread and returns at once.
// `callback` gets the active rows, in ascending `id`, whose installed key is
// not in the installed list; whatever their type or environment. Any failure
// (no backend settings, no connection, the 6-second time-out, an error
// status, a reply that is not a list of objects, a row without `id` or
// `versao`) gives an empty list. When no thread can be started, `callback`
// gets the empty list on the caller's thread. An exception from `callback`
// is written to standard error.
void verificar_async(RetornoCatalogo callback);

}  // namespace vorelian::atualizacao::pacotes
