// A private temporary folder (mode 0700, made with mkdtemp under the system's
// temporary folder) for one download or one received file, removed with
// everything in it when the object goes.
#pragma once

#include <filesystem>

namespace vorelian::sistema {

class PastaTemporaria {
 public:
  // Throws std::system_error when the folder cannot be made.
  PastaTemporaria();
  ~PastaTemporaria();
  PastaTemporaria(const PastaTemporaria&) = delete;
  PastaTemporaria& operator=(const PastaTemporaria&) = delete;

  const std::filesystem::path& caminho() const { return caminho_; }

 private:
  std::filesystem::path caminho_;
};

}  // namespace vorelian::sistema
