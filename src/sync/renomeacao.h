// The institution rename: made on this machine (renomear_instituicao), or
// made on another machine and followed here.
//
// A rename files every backend row of the group (index, acknowledgements,
// presence rows, key backup, history) under the new name, and the backend's
// rename procedure records it (old name, new name, when) in
// `renomeacoes_instituicao`, which no other request may write. That record
// is the only word on a rename a machine believes: a presence row, moved or
// missing, is anyone's to write and is never taken for one. A machine at a
// name the record says was left follows it, through a chain of renames
// (A → B → C) made while it was off, and rewrites the identity file and the
// identity in force, so that no later write of this machine re-creates the
// old group. Passes and automatic publishing look for a rename when their
// group's index is empty (a renamed group leaves nothing under its old
// name); start-up and a staff login's key set-up look before they write.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "comum/segredo.h"
#include "sync/backend_lab.h"

namespace vorelian::sync {

// What failed in a rename of this machine; `nenhuma` when it all went through.
enum class FalhaRenomeacao {
  nenhuma,
  nome_em_uso,  // the backend holds another institution under the new name
  renomeada,    // the institution had left the old name (renamed elsewhere meanwhile): nothing
                // changed, and the rename made there is followed (`detalhe`: the name in force)
  recusada,     // the backend refused it
  sem_conexao,  // the backend could not be reached
  arquivo,      // renamed, in force for this run, but the identity file (`detalhe`) keeps the old name
  interna,      // a fault of the program (`detalhe` says which)
};

struct ResultadoRenomeacao {
  FalhaRenomeacao falha = FalhaRenomeacao::nenhuma;
  std::string detalhe;
  // The backend renamed it: the new name is in force.
  bool aceita() const { return falha == FalhaRenomeacao::nenhuma || falha == FalhaRenomeacao::arquivo; }
};

// Renames the institution of this installation from `atual` (the name the
// user saw; "" when none) to `novo`: the backend first, then the identity
// file and the identity in force, then, with the staff password of this
// session (`senha`, may be empty), the key backup sealed again under the new
// name on a thread of its own. Blocks on the backend; never throws.
ResultadoRenomeacao renomear_instituicao(const std::string& atual, const std::string& novo,
                                         const comum::Segredo& senha);

// The name `grupo` goes by now, as far as this installation knows without
// asking: a group renamed here or followed from elsewhere gives its new
// name (a pass asked for under the old name just before). No request.
std::string grupo_seguido(const std::string& grupo);

// grupo_seguido(grupo), then the renames the backend recorded from that name
// since the last one followed here, one after the other (at most
// MAX_RENOMEACOES_SEGUIDAS): when they lead elsewhere, the rename is followed
// (see above), this machine's presence moves there and that name is
// returned. Every failure leaves `grupo` as it is. Blocks; never throws.
inline constexpr int MAX_RENOMEACOES_SEGUIDAS = 32;
std::string seguir_renomeacao(const std::string& grupo);

// The key set-up after a staff login (setup_k1_em_segundo_plano), for the
// group `grupo` goes by once a rename made elsewhere is followed: a set-up
// under the old name would make that group anew.
void setup_k1_seguindo(const std::string& senha, const std::string& grupo);

// The group's index for the environment (ler_index_completo), once a rename
// made elsewhere is followed: `grupo` then holds the new name. Rows under the
// old name (anyone with the shared key can write one) keep nobody on it.
std::optional<std::vector<Json>> ler_index_seguindo(std::string& grupo,
                                                    const std::string& ambiente);

// The name of the last rename followed from another machine that no screen
// has told yet, once.
std::optional<std::string> tomar_aviso_renomeacao();

}  // namespace vorelian::sync
