// This machine's identity and presence in its laboratory group.
//
// The identifier is a random UUID made once per user account and kept in
// "maquina_id.json" of the per-user folder, so it survives reinstalling the
// program; an older copy in the installation's data folder is taken over the
// first time. Start-up reports the machine's presence on a thread of its own;
// the publication status reads the active machines of the group.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace vorelian::sync {

// This machine's identifier: the per-user file's `machine_id`, else the
// older copy's (then written to the per-user file), else a new UUID (stored
// when possible). Read and write failures are absorbed: an identifier is
// always returned, in the worst case one that could not be stored.
std::string obter_machine_id();

// A machine counts as active in its group while its last start lies no
// more than this many days back.
inline constexpr int DIAS_INATIVO = 150;

// Creates or refreshes this machine's row of `maquinas_ativas` under the
// group key `grupo`: today's local date and the host name. Does nothing
// without a backend or with an empty group. Blocks while the report runs;
// never throws, and failures are absorbed. The row serves the publication
// status only: anyone holding the anonymous key can write such rows, so none
// of them is ever taken for a rename (sync/renomeacao.h).
void registrar_ativa(const std::string& grupo);

// Deletes this machine's row under `grupo`, once it goes by another name: a
// row left there would list it as missing to whoever still looks there.
// Blocks; never throws, and failures are absorbed.
void retirar_ativa(const std::string& grupo);

// One machine of the group, as the backend lists it.
struct MaquinaAtiva {
  std::string machine_id;
  std::string hostname;
};

// The machines of `grupo` started on or after data_corte_ativas(now), in the
// backend's order. Empty without a backend, with an empty group and on any
// failure (a caller cannot tell these apart). Blocks; never throws.
std::vector<MaquinaAtiva> listar_ativas(const std::string& grupo);

// The local date DIAS_INATIVO days before the local date of `agora`, as
// "YYYY-MM-DD".
std::string data_corte_ativas(std::chrono::system_clock::time_point agora);

}  // namespace vorelian::sync
