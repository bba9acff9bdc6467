// The laboratory synchronisation pass: brings this machine's experiments of
// one environment in line with the group's index, in the background. It
// downloads and imports experiments that are new or have a newer version,
// follows the visibility and recycle-bin changes made on other machines,
// removes experiments deleted for good (and their stored packages) and
// acknowledges each version it holds. The package of every active
// experiment stays in the store, so a machine that joins the group later,
// or comes back reinstalled, receives everything; a row this machine lacks
// and cannot receive is counted, never passed over in silence.
//
// A pass waits for a key set-up of this process (a staff login's) to end,
// so that what is sealed under the group's key opens. A pass that reaches
// the backend also sends the history records queued while it could not be
// reached.
//
// A received version replaces a local copy only when the copy holds no edit
// made here since the version this machine last published or received; an
// edit that meets a received version is kept as a copy beside it, under a
// name that says which machine made it and when, and the result says so.
// A pass sends to the recycle bin nothing of this machine's that exists
// nowhere else without telling it: an edit on an experiment another machine
// binned or deleted ends in the bin, and a never-published experiment goes
// there only when a same-named one arrives holding the same content. Which
// version a package is, the revision it seals says (revisao.h): a package
// sealed for another experiment, or one older than the revision held here,
// is refused and told; a row whose package does not match its digest holds
// no version, and is told as damage.
//
// On a machine that holds the institution key a package that arrives
// unsealed is never imported: it is counted as not readable and nothing
// here changes. A machine without the key reads unsealed packages.
//
// One pass at a time, on a thread of its own; it is silent and leaves only
// the changed lists, its backend writes and a result that callers poll. Every
// list rewrite is atomic (the store's), so a pass that fails half-way leaves
// whole lists and the next pass finishes the work.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vorelian::sync {

// Key of the record of a copy kept because two edits met: the id of the
// experiment it was copied from. It travels with the copy, so no machine's
// pass ever bins the copy for an experiment of the same name.
inline constexpr const char* CHAVE_COPIA_CONFLITO = "copia_de_conflito";

// An experiment of this machine that a pass sent to the recycle bin.
struct MovidoLixeira {
  enum class Motivo {
    // Never published; an experiment of the same name and content arrived.
    homonimo,
    // It held an edit made here, and another machine sent it to the bin or
    // deleted it: the edit is in the bin (for a deletion, as a copy).
    edicao,
  };
  std::string nome;  // as the bin lists it
  Motivo motivo{};
  bool operator==(const MovidoLixeira&) const = default;
};

struct ResultadoSync {
  unsigned numero = 0;     // the pass's number in this run of the program, from 1
  bool alcancado = false;  // the index could be read
  int novos = 0;           // imported experiments that were not in the local list
  int atualizados = 0;     // imported over a local experiment of the same id
  // Stored packages that arrived but do not open on this machine, or that
  // arrived unsealed on a machine that holds the institution key.
  int ilegiveis = 0;
  // Versions this machine lacks whose package is not in the store (none was
  // kept, on older installations, once every machine then active had it).
  int sem_pacote = 0;
  int falhas = 0;  // downloads or imports that failed; tried again at the next pass
  // Received versions that met an edit made here and not yet published: the
  // edit stays beside the experiment as a copy.
  int conflitos = 0;
  std::vector<std::string> copias;  // the names of those copies, in order
  std::vector<MovidoLixeira> lixeira;  // what the pass sent to the bin, in order
  // Rows whose package holds no version: it does not match the row's digest
  // or its revision record does not read (the laboratory's record of the
  // experiment was damaged, by hand or by a stranger holding the shared key).
  int danificados = 0;
  // Sealed packages refused: one made for another experiment than the row
  // names, or one older than (or no newer than) the revision held here.
  int alheios = 0;
  int antigos = 0;
  // This machine's record of versions cannot be read (the file named): the
  // rows were not followed, since nothing could tell an edit made here.
  std::string versoes_ilegiveis;
  int reconhecidos = 0;  // acknowledgements this pass wrote
  // The group's key backup holds a key other than this machine's, which kept
  // its own: the two disagree until someone of the institution settles it.
  bool chave_recusada = false;

  // Whether the pass has something to tell: experiments in, experiments
  // that did not come, edits that met, experiments binned, or a key kept out.
  bool relevante() const {
    return novos > 0 || atualizados > 0 || ilegiveis > 0 || sem_pacote > 0 || falhas > 0 ||
           conflitos > 0 || !lixeira.empty() || chave_recusada || danificados > 0 ||
           alheios > 0 || antigos > 0 || !versoes_ilegiveis.empty();
  }
};

// Called on the pass's thread after a pass with something to tell.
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
