// Handing a prepared release (instalador.h) over to the replacement of the
// installed program. The release is marked due in its preparation folder
// (troca.h), and a fixed bash script, given every path only as an
// argument, waits until no program of the installation runs (the exclusive
// hold of instancia.h, which this process keeps shared until it ends), then
// starts the program from the installation folder, its output going to the
// program's log: that start replaces the program files, all or nothing,
// before it reads any of them (partida.h). Whichever program of the
// installation starts first does it; the script then finds nothing due and
// starts nothing. Each step, here and in the script, is appended to the
// program's log (registro.h); the script lies in the preparation folder
// and goes with it.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>

#include "atualizacao/instalador.h"

namespace vorelian::atualizacao {

struct Substituicao {
  enum class Fim {
    erro_script,  // the script or the mark could not be written
    erro_inicio,  // bash could not be started, or the installation not held
    iniciada,     // the script runs and waits for the installation's programs to end
  };
  Fim fim = Fim::erro_script;
  std::string erro;            // erro_script, erro_inicio: what failed
  MotivoRecusa motivo;         // erro_script: why, in the user's terms, when known
  std::filesystem::path log;   // the log file; empty when there is none
  pid_t pid = -1;              // iniciada: the script's process
  // iniciada: other programs of the installation run; the replacement
  // waits until they end too.
  bool outras_instancias = false;
};

// Starts the replacement of the program files of the installation folder
// `instalacao` (absolute, where `novo` was prepared) by `novo`. Takes this
// process's hold on the installation when it has none. On a failure the
// release is not due and stays `novo`'s. Never throws for a failure it can
// report.
Substituicao substituir_programa(const VersaoPreparada& novo, const std::filesystem::path& instalacao);

}  // namespace vorelian::atualizacao
