// Fresh private folders for one test; see pastas_teste.h.
#include "suporte/pastas_teste.h"

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <system_error>

namespace vorelian::teste {

namespace fs = std::filesystem;

// Builds a temporary folder tree, points the environment into it and deletes it when the object
// goes. TmpdirTeste does the same for TMPDIR but keeps the earlier value to restore. Environment
// variables belong to the whole process, so nested TmpdirTeste objects must end in reverse order.
PastasTeste::PastasTeste() {
  std::string modelo = (fs::temp_directory_path() / "vorelian-teste-XXXXXX").string();
  // mkdtemp overwrites the X's in place, so modelo then holds the real name.
  if (mkdtemp(modelo.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  raiz_ = modelo;
  fs::create_directories(instalacao() / "dados");
  fs::create_directories(dados_usuario());
  fs::create_directories(home());
  setenv("HOME", home().c_str(), 1);
  setenv("APPDATA", dados_usuario().c_str(), 1);
  setenv("XDG_DATA_HOME", (home() / ".local" / "share").c_str(), 1);
}

PastasTeste::~PastasTeste() {
  std::error_code erro;
  // Tests may leave read-only folders behind; give write access back first.
  for (auto it = fs::recursive_directory_iterator(raiz_, erro);
       !erro && it != fs::recursive_directory_iterator(); it.increment(erro)) {
    // Done before the iterator advances, since advancing is what opens the folder.
    if (it->is_directory(erro))
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, erro);
  }
  fs::remove_all(raiz_, erro);
}

TmpdirTeste::TmpdirTeste(const fs::path& pasta) : pasta_(pasta) {
  if (const char* antes = std::getenv("TMPDIR")) anterior_ = antes;
  fs::create_directories(pasta_);
  setenv("TMPDIR", pasta_.c_str(), 1);
}

TmpdirTeste::~TmpdirTeste() {
  if (anterior_) {
    setenv("TMPDIR", anterior_->c_str(), 1);
  } else {
    unsetenv("TMPDIR");
  }
}

fs::path pasta_artefatos() {
  const char* build = std::getenv("VORELIAN_TESTE_BUILD");
  // The temporary path behind c_str() lives until fs::path has copied its text.
  fs::path pasta = fs::path(build ? build : fs::temp_directory_path().c_str()) / "artefatos";
  fs::create_directories(pasta);
  return pasta;
}

}  // namespace vorelian::teste
