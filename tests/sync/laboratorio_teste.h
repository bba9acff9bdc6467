// Fixtures for the laboratory tests: a private installation pointed at a
// fresh stand-in backend, and other machines of the group as per-user folders
// of their own.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

#include "fundacao/backend_instalado_teste.h"
#include "fundacao/base.h"

namespace vorelian::teste {

// While it lives, the per-user folder ($APPDATA) is `pasta`: the program acts
// as another machine (or user account) of the group. Nests.
class OutraMaquina {
 public:
  explicit OutraMaquina(const std::filesystem::path& pasta) {
    if (const char* valor = std::getenv("APPDATA")) anterior_ = valor;
    std::filesystem::create_directories(pasta);
    setenv("APPDATA", pasta.c_str(), 1);
  }
  ~OutraMaquina() { setenv("APPDATA", anterior_.c_str(), 1); }
  OutraMaquina(const OutraMaquina&) = delete;
  OutraMaquina& operator=(const OutraMaquina&) = delete;

 private:
  std::string anterior_;
};

// While it lives, `nome` is the running machine of the group: its own
// installation folder below `raiz`, pointed at the backend `url`, and its
// per-user folder. One at a time: the next replaces the installation.
class MaquinaEmUso {
 public:
  MaquinaEmUso(const std::filesystem::path& raiz, const std::string& nome, const std::string& url)
      : usuario_(raiz / nome / "usuario") {
    std::filesystem::create_directories(raiz / nome / "instalacao" / "dados");
    definir_pasta_base(raiz / nome / "instalacao");
    instalar_backend(url, BackendTeste::CHAVE_ANONIMA);
  }

 private:
  OutraMaquina usuario_;
};

}  // namespace vorelian::teste
