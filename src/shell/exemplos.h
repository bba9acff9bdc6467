// The example import of start-up: the installation ships, in its "exemplos"
// folder, an archive of stimulus pictures ("figuras.zip") and experiment
// packages per environment ("aula", "pesquisa"). Until one run has imported
// something (the settings flag `exemplos_importados`), every start copies the
// pictures that are missing and installs the example experiments whose names
// the environment does not hold yet, so a fresh installation has
// experiments to run.
#pragma once

#include <filesystem>
#include <stop_token>

#include "dados/gerenciador.h"

namespace vorelian {

// Runs the import into `loja` (whose picture folder receives the pictures)
// from `pasta_exemplos`, unless the settings flag is already true, and sets
// the flag when something was imported. A bad package is skipped silently;
// any other failure (picture folder, "figuras.zip", a damaged experiment
// list, an unreadable example folder, the settings write) is thrown, with the
// flag left unset. A stop asked through `parar` ends it after the picture or
// package in hand, the flag left unset: the next start goes on from there.
void importar_exemplos_se_necessario(dados::Gerenciador& loja,
                                     const std::filesystem::path& pasta_exemplos,
                                     std::stop_token parar = {});

// The start-up form: the same, but a failure is written to standard error
// and the program goes on (the next start tries again). Returns false then.
bool importar_exemplos_na_partida(dados::Gerenciador& loja,
                                  const std::filesystem::path& pasta_exemplos,
                                  std::stop_token parar = {}) noexcept;

}  // namespace vorelian
