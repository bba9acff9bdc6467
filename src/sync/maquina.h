// This machine's identity and presence in its laboratory group.
//
// The identifier is a random UUID made once per user account and kept in
// "maquina_id.json" of the per-user folder, so it survives reinstalling the
// program; an older copy in the installation's data folder is taken over the
// first time. Start-up reports the machine's presence on a thread of its own;
// the publication status and the synchronisation pass read the active
// machines of the group.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <utility>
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
// never throws, and failures are absorbed. Once the backend took it, the
// installation remembers the group (presenca_conhecida), with `renomeado_de`
// as the name it had before a rename made or followed here (empty: the name
// remembered before, when the group is the same).
void registrar_ativa(const std::string& grupo, const std::string& renomeado_de = {});

// What this installation knows of this machine's presence row: the group it
// was last written under here (or moved to by a rename made or followed
// here), and the group's name before that rename ("" when none). A rename
// made on another machine moves the row, and that is how this machine learns
// of it (sync/renomeacao.h). Kept in "presenca_lab.json" in the data folder,
// with the machine identifier it belongs to: another user account of the
// computer, with an identifier of its own, knows nothing.
struct PresencaConhecida {
  std::string grupo;
  std::string anterior;
};
// nullopt when nothing is known for this machine (a damaged file is kept
// aside, comum/danificado.h). Never throws.
std::optional<PresencaConhecida> presenca_conhecida();
// Throws std::system_error when the file cannot be written.
void gravar_presenca_conhecida(const PresencaConhecida& presenca);

// The groups under which the backend holds this machine's presence rows,
// each with the date of its last start there ("YYYY-MM-DD"). Throws
// http::ErroHttp when they cannot be read.
std::vector<std::pair<std::string, std::string>> grupos_desta_maquina();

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
