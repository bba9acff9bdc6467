// Installation folder detection through /proc/self/exe, which names the
// executable itself, not the link or the working folder it was started from.
#include "base.h"

#include <errno.h>

#include <system_error>

namespace vorelian {

namespace fs = std::filesystem;

namespace {

// Never destroyed: detached workers (a synchronisation pass, an upload) may
// still ask for it while the process runs its exit handlers.
fs::path& pasta_base_atual() {
  static fs::path& pasta = *new fs::path(detectar_base());
  return pasta;
}

}  // namespace

fs::path detectar_base() {
  std::error_code erro;
  fs::path executavel = fs::read_symlink("/proc/self/exe", erro);
  // Without /proc, the name the program was started by is the next best thing.
  if (erro) executavel = fs::absolute(program_invocation_name, erro);
  return executavel.parent_path();
}

const fs::path& PASTA_BASE() {
  return pasta_base_atual();
}

fs::path PASTA_DADOS() {
  return PASTA_BASE() / "dados";
}

fs::path PASTA_FIGURAS() {
  return PASTA_BASE() / "figuras";
}

void definir_pasta_base(fs::path pasta) {
  pasta_base_atual() = std::move(pasta);
}

}  // namespace vorelian
