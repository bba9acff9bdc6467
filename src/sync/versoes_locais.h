// What this machine last published or received of each laboratory
// experiment, kept on this machine ("versoes_laboratorio.json" in the data
// folder): the revision its package sealed (revisao.h) with the one it was
// made from, the package digest the group's index held for it, and a digest
// of the local record as it stood then.
//
// Versions that travel between machines are told apart by that revision
// (by the package digest for a version from before revisions were sealed),
// never by comparing time stamps written by two machines' clocks: a local
// edit becomes the next revision of the one held here, a pass replaces a
// local copy only when it holds no change made since, and a card says
// "changed since its last publication" by comparing the record with its
// digest here.
//
// Read and written from the synchronisation pass, the publishing threads and
// the user-interface thread; every read-change-write runs under one lock of
// the process and one on a lock file beside it (two programs of one
// installation lose none of each other's entries), and replaces the file
// whole. A damaged file is kept aside (comum::guardar_danificado) and counts
// as empty; while no copy of it can be kept, nothing is written over it.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "sync/backend_lab.h"

namespace vorelian::sync {

struct VersaoLocal {
  std::string versao;     // the index row's `sha256` this machine published or received
  std::string documento;  // resumo_documento of the local record then; "": changed since
  std::string revisao{};  // the revision its package sealed; "": from before revisions
  std::string origem{};   // the revision that one was made from; "" for a first one
};

// Whether the index row `linha` names version `v`: by the revision the row
// claims when both have one (two seals of one revision are one version),
// else by the package digest.
bool mesma_versao(const VersaoLocal& v, const Json& linha);
// The same, of the row's `revisao` and `sha256` ("" when missing).
bool mesma_versao(const VersaoLocal& v, std::string_view revisao, std::string_view sha256);

// When the file is there but can be neither read nor kept aside (a folder
// in its place, no permission), what stands in the way, naming the file;
// nullopt otherwise. Nothing may be judged by the entries then.
std::optional<std::string> falha_versoes_locais();
// The file of those entries.
std::filesystem::path caminho_versoes_locais();

// A digest of an experiment record's content: what this machine's visibility
// flag and recycle-bin stamp say is left out, so hiding, binning and
// restoring change nothing.
std::string resumo_documento(const Json& registro);

// Every experiment's entry; empty when the file is missing or damaged.
std::map<std::string, VersaoLocal> ler_versoes_locais();
// The same in one read with falha_versoes_locais: nullopt where that names
// the file.
std::optional<std::map<std::string, VersaoLocal>> ler_versoes_locais_legiveis();
std::optional<VersaoLocal> ler_versao_local(const std::string& id);

// Records that this machine holds version `versao` of experiment `id` as
// `registro` (a listed record), or, with `registro` null, that it held
// `versao` and changed it since. Failures are absorbed: the entry is then
// missing, which the rules below take as an older installation's.
void gravar_versao_local(const std::string& id, const std::string& versao, const Json& registro,
                         const std::string& revisao = {}, const std::string& origem = {});

// Records several entries at once, as gravar_versao_local does one.
void gravar_versoes_locais(const std::map<std::string, VersaoLocal>& entradas);

// Records those of `entradas` whose id has no entry yet: what a pass found
// at its start never replaces a version recorded since (a publication).
void gravar_versoes_ausentes(const std::map<std::string, VersaoLocal>& entradas);

// Whether `registro` holds changes this machine has not published since the
// version recorded in `entrada`. With no entry (a copy from before these
// entries were kept), whether its stamp names another instant than the
// published version `publicado_em`.
bool alterado_desde_versao(const Json& registro, const std::optional<VersaoLocal>& entrada,
                           const std::string& publicado_em);

}  // namespace vorelian::sync
