// Loading our shared modules with the dynamic loader.
#include "plataforma/sistema/modulo_dinamico.h"

#include <dlfcn.h>
#include <errno.h>

#include <system_error>

namespace vorelian::sistema {

namespace fs = std::filesystem;

fs::path pasta_do_executavel() {
  std::error_code erro;
  fs::path executavel = fs::read_symlink("/proc/self/exe", erro);
  // Without /proc, the name the program was started by is the next best thing.
  if (erro) executavel = fs::absolute(program_invocation_name, erro);
  return executavel.parent_path();
}

ModuloAberto abrir_modulo(const fs::path& pasta, const std::string& arquivo,
                          const std::string& entrada) {
  const fs::path caminho = pasta / arquivo;
  // A path with a slash is opened as it is: no search path is consulted.
  // Symbols are bound when first called, as the executable's own are:
  // binding all of the library tree's now would double the loading time.
  void* modulo = dlopen(caminho.c_str(), RTLD_LAZY | RTLD_LOCAL);
  if (modulo == nullptr) {
    const char* motivo = dlerror();
    return {nullptr, "cannot load the program module " + caminho.string() + ": " +
                         (motivo != nullptr ? motivo : "unknown error")};
  }
  dlerror();
  const void* simbolo = dlsym(modulo, entrada.c_str());
  if (simbolo == nullptr) {
    return {nullptr, "the program module " + caminho.string() + " has no " + entrada +
                         " (it belongs to another build)"};
  }
  return {simbolo, {}};
}

}  // namespace vorelian::sistema

#if defined(__SANITIZE_ADDRESS__)
#define VORELIAN_COM_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VORELIAN_COM_ASAN 1
#endif
#endif

#ifdef VORELIAN_COM_ASAN
// Sanitizer builds only. The address sanitizer's record of the thread-local
// blocks that libraries loaded by dlopen allocate on first use misreads this
// C library's (GCC 12's runtime on glibc 2.36) and the leak check at exit then
// crashes. Without it those blocks go unscanned. Options given in
// ASAN_OPTIONS still apply.
extern "C" const char* __asan_default_options() { return "intercept_tls_get_addr=0"; }
#endif
