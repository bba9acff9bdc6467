// User name and folders, from the environment with the user database as the
// fall-back. The lookups are reentrant: background workers call them too.
#include "plataforma/sistema/usuario.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <system_error>
#include <vector>

namespace vorelian::sistema {

namespace fs = std::filesystem;

namespace {

// An empty variable counts as unset, so callers test only for null.
const char* variavel(const char* nome) {
  const char* valor = std::getenv(nome);
  return (valor != nullptr && *valor != '\0') ? valor : nullptr;
}

struct Conta {
  std::string nome;
  std::string home;
};

std::optional<Conta> conta_atual() {
  long tamanho = sysconf(_SC_GETPW_R_SIZE_MAX);
  // sysconf gives -1 when it has no size to suggest; 16384 bytes then serve.
  std::vector<char> memoria(tamanho > 0 ? static_cast<size_t>(tamanho) : 16384);
  passwd registro{};
  passwd* achado = nullptr;
  // A user without an entry is no error: the call returns 0 and leaves `achado` null, hence both
  // tests.
  if (getpwuid_r(geteuid(), &registro, memoria.data(), memoria.size(), &achado) != 0 ||
      achado == nullptr)
    return std::nullopt;
  // The record's strings lie in `memoria`, so they are copied before it is freed.
  return Conta{achado->pw_name ? achado->pw_name : "", achado->pw_dir ? achado->pw_dir : ""};
}

fs::path pasta_dados_aplicativos() {
  if (const char* appdata = variavel("APPDATA")) return appdata;
  // The XDG rules ignore a relative value.
  if (const char* xdg = variavel("XDG_DATA_HOME"); xdg != nullptr && *xdg == '/') return xdg;
  // Only this branch can throw for want of a home folder.
  return pasta_home() / ".local" / "share";
}

}  // namespace

std::string nome_usuario() {
  // The database comes first here, while pasta_home prefers the environment.
  if (auto conta = conta_atual(); conta && !conta->nome.empty()) return conta->nome;
  for (const char* nome : {"USER", "LOGNAME"}) {
    if (const char* valor = variavel(nome)) return valor;
  }
  return "";
}

fs::path pasta_home() {
  if (const char* home = variavel("HOME")) return home;
  if (auto conta = conta_atual(); conta && !conta->home.empty()) return conta->home;
  throw std::system_error(ENOENT, std::generic_category(), "no home folder");
}

fs::path pasta_usuario() {
  fs::path pasta = pasta_dados_aplicativos() / "Vorelian";
  // Only the parents are made here, with default permissions; mkdir makes the last level, so it is
  // private from the start.
  fs::create_directories(pasta.parent_path());
  // EEXIST covers earlier runs and another process getting there first; an existing folder keeps
  // its mode.
  if (mkdir(pasta.c_str(), 0700) != 0 && errno != EEXIST)
    throw std::system_error(errno, std::generic_category(), "mkdir " + pasta.string());
  // EEXIST also comes from a plain file of that name, which is refused here.
  if (!fs::is_directory(pasta))
    throw std::system_error(ENOTDIR, std::generic_category(), pasta.string());
  return pasta;
}

}  // namespace vorelian::sistema
