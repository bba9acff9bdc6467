// A private temporary folder for one fuzzing process, removed at exit.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

namespace vorelian::fuzz {

inline const std::filesystem::path& pasta_temporaria() {
  static const struct Pasta {
    std::filesystem::path caminho;
    Pasta() {
      std::string modelo =
          (std::filesystem::temp_directory_path() / "vorelian-fuzz-XXXXXX").string();
      if (mkdtemp(modelo.data()) == nullptr) std::abort();
      caminho = modelo;
    }
    ~Pasta() {
      std::error_code erro;
      std::filesystem::remove_all(caminho, erro);
    }
  } pasta;
  return pasta.caminho;
}

}  // namespace vorelian::fuzz
