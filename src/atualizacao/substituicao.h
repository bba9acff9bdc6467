// Replacing the running program, an AppImage, by a verified release. A fixed
// bash script, written beside the download and given every path only as an
// argument, waits until this process has ended, copies the new file beside
// the old one, makes the copy executable, renames it over the old file and
// starts the program again (the old one when the replacement failed). Each
// step, here and in the script, is appended to "vorelian_update.log" beside
// the download.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>

#include "atualizacao/instalador.h"

namespace vorelian::atualizacao {

struct Substituicao {
  enum class Fim {
    manual,       // no running AppImage to replace: the user must do it
    erro_script,  // the script could not be written
    erro_inicio,  // bash could not be started
    iniciada,     // the script runs and waits for this process to end
  };
  Fim fim = Fim::manual;
  std::string erro;            // erro_script, erro_inicio: what failed
  std::filesystem::path log;   // the log file
  pid_t pid = -1;              // iniciada: the script's process
  // iniciada: the writing end of the pipe the script waits on; it replaces
  // nothing until every copy is closed. The program leaves it open, so it
  // closes when the process ends; a test closes it to stand for that end.
  int aviso_fim = -1;
};

// Starts the replacement of `atual`, the running AppImage as the environment
// variable APPIMAGE names it ("" when unset), by `novo`. `atual` must name an
// existing file; otherwise the outcome is `manual`. A relative `atual` is
// taken from the current folder. Never throws for a failure it can report.
Substituicao substituir_programa(const InstaladorVerificado& novo, const std::string& atual);

}  // namespace vorelian::atualizacao
