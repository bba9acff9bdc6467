// Drives the real program on an X server of its own (see servidor_x.h) with
// real X input: the program runs from an installation folder staged like
// scripts/executar stages one, with the test's HOME and per-user folder.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

#include "suporte/pastas_teste.h"
#include "suporte/servidor_x.h"

namespace vorelian::teste {

// The source tree (where scripts/ is).
std::filesystem::path pasta_fontes();

// Runs a program (found on PATH) with `argumentos` to its end, its standard
// output into `saida` when that is not empty; whether it exited with 0.
bool rodar_programa(const std::vector<std::string>& argumentos,
                    const std::filesystem::path& saida = {});

class ProgramaX : public ServidorX {
 public:
  // Starts Xvfb at `largura`x`altura` and, when `gerenciador` is not empty,
  // that window manager on it; stages the installation into `pastas`.
  // Throws when any of it cannot start.
  ProgramaX(const PastasTeste& pastas, int largura, int altura, std::string gerenciador = {});
  // Stops the program before its X server.
  ~ProgramaX() override;

  // Starts the program (once).
  void iniciar();
  bool programa_vivo();

 private:
  std::filesystem::path instalacao_;
  pid_t programa_ = -1;
};

}  // namespace vorelian::teste
