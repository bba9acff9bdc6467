// Publishing an experiment to the laboratory group, and the publication
// status of the group's experiments.
//
// A publication packs the experiment in memory (the store's package layout),
// refuses a package over 15 MiB, encrypts it under the institution key,
// uploads it, records it in the group's index (keeping a visibility or
// recycle-bin status the index already holds) and, for a new version, resets
// the acknowledgements to this machine's own, so that every other machine
// takes the version up at its next synchronisation pass. Every operation
// blocks on the backend: callers run them on worker threads.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "sync/backend_lab.h"

namespace vorelian::sync {

// The largest package published, measured before encryption.
inline constexpr std::size_t LIMITE_PACOTE = 15 * 1024 * 1024;

// Why a publication failed, for the screen to word it in the user's language.
enum class FalhaPublicacao {
  nenhuma,
  outra,     // the message says it (no backend, package too large or unreadable)
  sem_chave,  // this machine holds no institution key: nothing goes out in the clear
  rede,       // the laboratory could not be reached or refused the request
  conflito,   // another machine published a version this one has not received yet
  arquivo_local,  // this machine's record of versions cannot be read: the message names it
};

struct ResultadoPublicacao {
  bool sucesso = false;
  std::string mensagem;  // the detail, as the backend or the package builder gave it
  FalhaPublicacao falha = FalhaPublicacao::outra;
  // Published over a row that held no version (its package did not open or
  // match its digest): the laboratory's record of the experiment was damaged.
  bool registro_danificado = false;
};

// The object path of a package in the store: the group, the environment and
// the experiment id followed by the start of the package digest, so that two
// versions never share an object.
std::string caminho_pacote(const std::string& grupo, const std::string& ambiente,
                           const std::string& id, const std::string& sha256);

// Publishes `experimento` (a record as the store lists it, picture paths
// absolute) for the environment `ambiente` of the group `grupo` (under its
// new name when it was renamed on another machine, seguir_renomeacao), once
// any key set-up of this process has ended. Without an institution key nothing
// is sent. The package seals the revision this machine holds while the copy
// is unchanged since, else the next one made from it (revisao.h); holding
// none, the next past the one the group's package seals. The index
// row is replaced, against the row as read, when it holds the version this
// machine last published or received (versoes_locais.h), an older one or
// none at all (a package that does not open or match: then
// registro_danificado); a row of a newer version of another machine is a
// conflict and stays as it is. Never throws: every failure, the cipher's
// included, comes back as a message.
ResultadoPublicacao publicar(const Json& experimento, const std::string& ambiente,
                             const std::string& grupo);

// Stores the package of a version the group already has again, from this
// machine's copy of it (the caller makes sure the copy is that version): the
// upload and the row's `sha256` and `storage_path`, nothing else (version,
// revision, status and acknowledgements stay: the package seals the revision
// held here). For a row whose package is gone from
// the store, or sealed under a key the group no longer holds. The row is
// written only while it is still version `versao` (its package digest). A
// package stored under another path, `storage_anterior`, is deleted once the
// row names the new one. Fails as publicar does; never throws.
ResultadoPublicacao reenviar_pacote(const Json& experimento, const std::string& ambiente,
                                    const std::string& grupo, const std::string& versao,
                                    const std::string& storage_anterior = {});

// Whether every active machine holds the published version of one experiment.
struct StatusPublicacao {
  std::string status;                 // "verde" or "amarelo"
  std::string srv_status;             // the index status: "ativo_visivel" or "ativo_oculto"
  // The machines still missing the version, one entry each, sorted: the host
  // name, with the start of the machine id where machines share one.
  std::vector<std::string> faltando;
  std::string publicado_em;           // the published version as the index holds it
};

using ListaStatus = std::vector<std::pair<std::string, StatusPublicacao>>;

// The status of every experiment among index rows already read that is
// published and not in the group's recycle bin (rows of other statuses are
// left out), by experiment id, in index order. The active machines and the
// acknowledgements are read when a row is active: at most two requests,
// whatever the number of experiments; backend failures shape the result (no
// machine known, none even of this one: all yellow with nobody named; no
// acknowledgements: all yellow). Never throws.
ListaStatus status_das_linhas(const std::string& grupo, const std::vector<Json>& linhas);

// A status entry as the cards and the file of last known states hold it:
// `status`, `srv_status`, `faltando` and `publicado_em`; and back.
Json status_em_json(const StatusPublicacao& s);
StatusPublicacao status_de_json(const Json& entrada);

}  // namespace vorelian::sync
