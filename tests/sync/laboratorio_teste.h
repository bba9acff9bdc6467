// Fixtures for the laboratory tests: a private installation pointed at a
// fresh stand-in backend, and other machines of the group as per-user folders
// of their own.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

#include "fundacao/backend_instalado_teste.h"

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

}  // namespace vorelian::teste
