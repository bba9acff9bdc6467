// The institution rename: made on this machine (renomear_instituicao), or
// made on another machine and followed here.
//
// A rename files every backend row of the group (index, acknowledgements,
// presence rows, key backup, history) under the new name. The machines still
// on the old name learn of it from their own presence row, which moved with
// the group: when this installation last wrote its row under its group and
// the row is now under another name, the group was renamed to that name.
// Following it rewrites the identity file and the identity in force, so that
// no later write of this machine re-creates the old group. Passes and
// automatic publishing look for a rename when their group's index is empty
// (a renamed group leaves nothing under its old name); start-up and a staff
// login's key set-up look before they write.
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

// grupo_seguido(grupo), then, when this installation last wrote its presence
// under it, asks the backend where this machine's presence row is now: under
// another name, the rename is followed (see above) and that name returned.
// Every failure leaves `grupo` as it is. Blocks; never throws.
std::string seguir_renomeacao(const std::string& grupo);

// The group's index for the environment (ler_index_completo), following a
// rename made elsewhere when it is empty: `grupo` then holds the new name.
std::optional<std::vector<Json>> ler_index_seguindo(std::string& grupo,
                                                    const std::string& ambiente);

// The name of the last rename followed from another machine that no screen
// has told yet, once.
std::optional<std::string> tomar_aviso_renomeacao();

}  // namespace vorelian::sync
