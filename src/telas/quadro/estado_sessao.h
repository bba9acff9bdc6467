// The session state that the screens share for the life of the program: who
// is at the machine, the experiment about to run, and what the last run left
// for the closing screen. The root window makes it once and never replaces
// it; a screen hands data to the next one by writing it before it navigates.
//
// Every field has its type and its starting value here, once. A text field
// that nothing has written yet is empty (std::nullopt), which the readers
// tell apart from an empty text. Records that are stored as JSON (the
// experiment) stay JSON. The installation identity is not here: it has one
// owner for the whole program (fundacao/instalacao.h), which a rename
// followed from another machine changes too.
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>

#include "comum/segredo.h"

namespace vorelian::telas {

struct EstadoSessao {
  // "aluno", "professor", "participante", "pesquisador" or "tecnico"; written
  // by the profile screen.
  std::optional<std::string> perfil;
  // "aula" or "pesquisa"; written by the profile and the selection screens.
  std::optional<std::string> ambiente;
  // The participant's pseudonym; written by the identification screen alone
  // and never cleared, so the next participant finds it filled in.
  std::optional<std::string> nome_ficticio;
  // The experiment record of the coming run (a stored experiment or an
  // editor's trial record); null until one is chosen.
  nlohmann::ordered_json experimento = nullptr;
  // Whether the coming run is a staff pre-test.
  bool pre_teste = false;
  // The screen a run was started from ("selecao", "editor" or
  // "experimentos"); empty until a run is started.
  std::optional<std::string> pre_teste_origem;
  // Points of the last run; the session screen sets it to 0 when built.
  std::int64_t pontos = 0;
  // Full path of the last run's results file; empty until it is written.
  std::optional<std::string> csv_caminho;
  // The password typed at the staff login of this session, in memory only
  // and never written: renaming the institution seals the key backup again
  // under the new name with it. Overwritten when a profile is chosen.
  comum::Segredo senha_login;
  // The configured results folder when it could not be written and the file
  // went to the default folder instead; empty otherwise.
  std::optional<std::string> pasta_recusada;
  // How far down (pixels) the experiments list was scrolled when the
  // browser was left for the editor or a pre-test; the next browser takes
  // it and scrolls there, so that a card low in the list need not be looked
  // for again.
  std::optional<int> rolagem_experimentos;
};

}  // namespace vorelian::telas
