// The real program on its own X server; see programa_x.h.
#include "suporte/programa_x.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>
#include <utility>

namespace vorelian::teste {

namespace fs = std::filesystem;

// Runs helper programs to their end and the tested program in the background, on the display its
// base class provides. The base constructor must come first because it sets DISPLAY, which the
// program inherits; staging follows, and iniciar launches the staged copy. The destructor kills
// the program while its X server still runs.
fs::path pasta_fontes() { return VORELIAN_FONTES; }

bool rodar_programa(const std::vector<std::string>& argumentos, const fs::path& saida) {
  const int fd = saida.empty() ? -1
                               : open(saida.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  const pid_t pid = iniciar_processo(argumentos, fd);
  // The child holds its own duplicate, so the parent's copy can go.
  if (fd >= 0) close(fd);
  int status = 0;
  waitpid(pid, &status, 0);
  // A child killed by a signal has no exit code and counts as failed.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

ProgramaX::ProgramaX(const PastasTeste& pastas, int largura, int altura, std::string gerenciador)
    : ServidorX(largura, altura, std::move(gerenciador)), instalacao_(pastas.instalacao()) {
  const char* build = std::getenv("VORELIAN_TESTE_BUILD");
  if (!build) throw std::runtime_error("VORELIAN_TESTE_BUILD is not set");
  if (!rodar_programa({fs::path(VORELIAN_FONTES) / "scripts" / "preparar-instalacao",
                       fs::path(build) / "src" / "vorelian", instalacao_})) {
    throw std::runtime_error("staging the installation failed");
  }
}

ProgramaX::~ProgramaX() { encerrar_processo(programa_); }

void ProgramaX::iniciar() {
  if (programa_ > 0) return;
  const int log = open((instalacao_.parent_path() / "programa.log").c_str(),
                       O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  programa_ = iniciar_processo({instalacao_ / "vorelian"}, log);
  if (log >= 0) close(log);
}

bool ProgramaX::programa_vivo() {
  // With WNOHANG, waitpid gives 0 while the child runs, and its pid or -1 afterwards.
  return programa_ > 0 && waitpid(programa_, nullptr, WNOHANG) == 0;
}

}  // namespace vorelian::teste
