// The installation folder is the executable's own folder, found through
// /proc/self/exe (the executable itself, not a link or the working folder).
#include "fundacao/base.h"

#include "plataforma/sistema/modulo_dinamico.h"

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

fs::path detectar_base() { return sistema::pasta_do_executavel(); }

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
