// The automatic publishing of the experiments screen: when a staff member
// opens the screen, every experiment of the environment that the laboratory
// group does not know yet is published, and the publication statuses are
// read for the cards.
//
// "Does not know" is decided on a full read of the group's index, deleted
// rows included: an experiment in the group's recycle bin or deleted for good
// on another machine is never published again from a copy that this machine
// still holds. When the index cannot be read nothing is published, since every
// experiment would then look new, and the states last read stand in for the
// laboratory's. A version of the group whose package is missing from the
// store (or sealed under a key the group no longer holds) is stored again
// from this machine's copy of it, so that the machines still lacking it can
// receive it. Publications run on a few threads at a time, not one thread per
// experiment. Blocks on the backend: callers run it on a worker thread.
#pragma once

#include <cstddef>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "sync/backend_lab.h"
#include "sync/publicador.h"

namespace vorelian::sync {

// Publications running at once, at most.
inline constexpr std::size_t TRABALHADORES_PUBLICACAO = 4;

// The records of `lista`, in its order, whose `id` is non-empty text outside
// `conhecidos`.
std::vector<Json> nao_publicados(const std::vector<Json>& lista,
                                 const std::set<std::string>& conhecidos);

// What the screen learns of the laboratory.
struct EstadoLaboratorio {
  ListaStatus status;
  bool alcancado = false;  // the index could be read: `status` is the laboratory's
  // `status` holds states: the laboratory's, or, when it cannot be reached,
  // the last ones read (estados_conhecidos.h). False: the states are unknown.
  bool conhecido = false;
  bool sem_chave = false;  // nothing is published: this machine holds no institution key
};

// Once any key set-up of this process has ended, reads the index and the
// statuses; when the index can be read and this machine holds the
// institution key, publishes the experiments of the environment's list that
// have no index row, stores again the packages of the group's active
// versions that this machine holds and the store lacks (all of them after
// this machine took the group's key in place of its own), waits for all of
// it and reads the statuses again. The statuses read are kept as the last
// known ones. Throws what reading the experiment list throws (a damaged list
// file); every backend failure is absorbed.
EstadoLaboratorio publicar_pendentes(const std::string& grupo, const std::string& ambiente);

}  // namespace vorelian::sync
