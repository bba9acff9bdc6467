// This machine's identity and presence in its laboratory group.
//
// The identifier is a random UUID made once per user account and kept in
// "maquina_id.json" of the per-user folder, so it survives reinstalling the
// program; an older copy in the installation's data folder is taken over the
// first time. Start-up reports the machine's presence on a thread of its own.
#pragma once

#include <string>

namespace vorelian::sync {

// This machine's identifier: the per-user file's `machine_id`, else the
// older copy's (then written to the per-user file), else a new UUID (stored
// when possible). Read and write failures are absorbed: an identifier is
// always returned, in the worst case one that could not be stored.
std::string obter_machine_id();

// Reports this machine under the group key `grupo`. Blocks while the report
// runs; never throws. The report is not built yet: it does nothing.
void registrar_ativa(const std::string& grupo);

}  // namespace vorelian::sync
