// The laboratory synchronisation pass: brings this machine's experiments of
// one environment in line with the group's index, in the background. It
// downloads and imports experiments that are new or have a newer version,
// follows the visibility and recycle-bin changes made on other machines,
// removes experiments deleted for good, acknowledges each version it holds
// and frees a stored package once every active machine holds its version.
//
// A package that arrives unsealed (published without the institution key)
// is read, but on a machine that holds the key it replaces only an
// experiment that itself arrived unsealed; any other is counted as not
// readable and left as it is.
//
// One pass at a time, on a thread of its own; it is silent and leaves only
// the changed lists, its backend writes and a result that callers poll. Every
// list rewrite is atomic (the store's), so a pass that fails half-way leaves
// whole lists and the next pass finishes the work.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace vorelian::sync {

struct ResultadoSync {
  int novos = 0;        // imported experiments that were not in the local list
  int atualizados = 0;  // imported over a local experiment of the same id
  // Stored packages that arrived but do not open on this machine, or that
  // arrived unsealed for an experiment they may not replace.
  int ilegiveis = 0;
};

// Called on the pass's thread after a pass that imported something or met
// packages it cannot open.
using CallbackSync = std::function<void(const ResultadoSync&)>;

// Starts one pass for the group `grupo` and the environment `ambiente`
// ("aula" or "pesquisa") and returns at once. An empty group, another
// environment or a pass already running make it a no-op. Never throws.
void sincronizar_em_background(const std::string& grupo, const std::string& ambiente);

// The result of the last finished pass; nullopt while a pass runs and before
// the first one.
std::optional<ResultadoSync> obter_resultado();

// One slot: the last registration wins; removal empties it. A function
// removed while a pass ends may still be called once.
void registrar_callback(CallbackSync fn);
void remover_callback();

}  // namespace vorelian::sync
