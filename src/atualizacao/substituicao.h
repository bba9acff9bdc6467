// Replacing the installed program by a prepared release (instalador.h). A
// fixed bash script, given every path only as an argument, waits until this
// process has ended (no module or data file of the old version is read
// after a new one is in place), then moves each file of the release over
// its counterpart in the installation folder by a rename, so that no file
// is ever half written, keeping a hard link to each old file; when one move
// fails, the files already moved are put back. Everything else in the
// folder, the user's data among it, is left as it is. Then the program is
// started again from the installation folder: the new version, or the old
// one when the replacement was undone. Each step, here and in the script,
// is appended to "vorelian_update.log" in the release's temporary folder.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>

#include "atualizacao/instalador.h"

namespace vorelian::atualizacao {

struct Substituicao {
  enum class Fim {
    erro_script,  // the script could not be written
    erro_inicio,  // bash could not be started
    iniciada,     // the script runs and waits for this process to end
  };
  Fim fim = Fim::erro_script;
  std::string erro;            // erro_script, erro_inicio: what failed
  std::filesystem::path log;   // the log file
  pid_t pid = -1;              // iniciada: the script's process
  // iniciada: the writing end of the pipe the script waits on; it replaces
  // nothing until every copy is closed. The program leaves it open, so it
  // closes when the process ends; a test closes it to stand for that end.
  int aviso_fim = -1;
};

// Starts the replacement of the program files of the installation folder
// `instalacao` (absolute, where `novo` was prepared) by `novo`. Never
// throws for a failure it can report.
Substituicao substituir_programa(const VersaoPreparada& novo, const std::filesystem::path& instalacao);

}  // namespace vorelian::atualizacao
