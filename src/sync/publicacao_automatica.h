// The automatic publishing of the experiments screen: when a staff member
// opens the screen, every experiment of the environment that the laboratory
// group does not know yet is published, and the publication statuses are
// read for the cards.
//
// "Does not know" is decided on a full read of the group's index, deleted
// rows included: an experiment in the group's recycle bin or deleted for good
// on another machine is never published again from a copy that this machine
// still holds. When the index cannot be read nothing is published, since every
// experiment would then look new. Publications run on a few threads at a
// time, not one thread per experiment. Blocks on the backend: callers run it
// on a worker thread.
#pragma once

#include <cstddef>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "sync/backend_lab.h"
#include "sync/publicador.h"

namespace vorelian::sync {

using ListaStatus = std::vector<std::pair<std::string, StatusPublicacao>>;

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
  bool sem_chave = false;  // nothing is published: this machine holds no institution key
};

// Once any key set-up of this process has ended, reads the statuses; when
// the index can be read and this machine holds the institution key,
// publishes the experiments of the environment's list that have neither a
// status nor an index row (and, after this machine took the group's key in
// place of its own, those whose packages still wait in the store), waits for
// every publication and reads the statuses again. Throws what reading the
// experiment list throws (a damaged list file); every backend failure is
// absorbed.
EstadoLaboratorio publicar_pendentes(const std::string& grupo, const std::string& ambiente);

}  // namespace vorelian::sync
