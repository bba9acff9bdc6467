// Content packages offered by the backend (table "pacotes_conteudo"):
// archives of pictures, archives of experiment packages, or one experiment
// package, each row with `id`, `nome`, `descricao`, `url`, `tipo`, `versao`
// and `ambiente`. The catalogue check lists the active rows this
// installation has not installed yet (see instalados.h for the list); the
// installation downloads one row's file and installs its pictures or its
// experiments whole or not at all.
//
// Callbacks run on the worker's own thread, outside any lock, exactly once
// per call. They must not touch the interface: screens hand the result to
// the user-interface thread themselves (the toolkit layer's post()).
#pragma once

#include <nlohmann/json.hpp>

#include <functional>
#include <string>
#include <vector>

namespace vorelian::atualizacao::pacotes {

// One catalogue row as the backend sent it.
using Pacote = nlohmann::ordered_json;
using RetornoCatalogo = std::function<void(const std::vector<Pacote>& pacotes)>;

// Starts one catalogue check on a detached thread and returns at once.
// `callback` gets the active rows, in ascending `id`, whose installed key is
// not in the installed list; whatever their type or environment. A package
// whose experiments this installation holds already (received through the
// laboratory from a machine that installed it: their records carry its key)
// counts as installed, and is recorded so in the list. Any failure
// (no backend settings, no connection, the 6-second time-out, an error
// status, a reply that is not a list of objects, a row without `id` or
// `versao`) gives an empty list. When no thread can be started, `callback`
// gets the empty list on the caller's thread. An exception from `callback`
// is written to standard error.
void verificar_async(RetornoCatalogo callback);

using RetornoProgresso = std::function<void(const std::string& texto)>;
using RetornoConclusao = std::function<void(bool sucesso, const std::string& mensagem)>;

// Starts installing `pacote` on a detached thread and returns at once.
// `cb_progresso` gets "Baixando..." then "Instalando..."; `cb_done` is called
// exactly once, with true and "\"<nome>\" instalado com sucesso." (or
// "\"<nome>\" já está nesta máquina." when it adds no experiment, all of them
// being here already) or with false and "Erro ao instalar: " and the failing
// part's own text.
//
// The row's `url` (http or https only) is downloaded into a private
// temporary folder, with a connect time-out, an abort when the transfer
// stalls and a size cap. By `tipo`: "figuras" copies the pictures of the
// archive (.png .jpg .jpeg .gif .bmp .webp, any case) into the picture folder
// under their base names, never replacing a file; "experimentos" imports
// every member ending in ".vorx" into each target environment; anything else
// imports the download itself when it is one experiment package, else as
// "experimentos". Targets from `ambiente` of the row: "aula", "pesquisa",
// both (aula first) for "ambos" or none, else the caller's `ambiente`. Each
// experiment gets an id made from the row's installed key, the environment
// and its name in the archive, the same on every machine, and carries the
// key as `pacote_conteudo`: where the environment holds that id already
// (received through the laboratory, or installed before), it is not added
// again.
// Members are unpacked to disk piece by piece under caps on each member,
// their total and their number, and nothing downloaded is ever run.
//
// A package without a single picture or experiment package of its kind
// installs nothing and fails as such. The pictures all its experiment
// packages bring are capped together, before anything is written.
//
// Whole or not at all: a failure anywhere (download, archive, store, the
// installed list) leaves the pictures, the store and the installed list as
// they were. The same row (same installed key) cannot be installed twice at
// once: the second call fails at once. Callback exceptions are written to
// standard error.
void instalar(const Pacote& pacote, const std::string& ambiente,
              RetornoProgresso cb_progresso = {}, RetornoConclusao cb_done = {});

}  // namespace vorelian::atualizacao::pacotes
