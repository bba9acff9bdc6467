// The private folder a download of a program release or of a content
// package is fetched (and a package unpacked) into: made under the
// system's temporary folder with a name of its own prefix (mode 0700), and
// locked (flock(2) on the folder) for as long as its download runs. A
// download killed mid-way leaves it behind; a later start removes every
// such folder of this user that no running download holds, so that failed
// tries never pile up.
#pragma once

#include <filesystem>
#include <string_view>

#include "atualizacao/registro.h"

namespace vorelian::atualizacao {

inline constexpr std::string_view PREFIXO_DOWNLOAD = "vorelian-download-";

class PastaDownload {
 public:
  // Throws std::system_error when the folder cannot be made.
  PastaDownload();
  ~PastaDownload();  // removes it with everything in it
  PastaDownload(const PastaDownload&) = delete;
  PastaDownload& operator=(const PastaDownload&) = delete;

  const std::filesystem::path& caminho() const { return caminho_; }

 private:
  std::filesystem::path caminho_;
  int trava_ = -1;
};

// Removes the download folders of this user that no download holds. Never
// throws; what it removes goes to `log`.
void remover_downloads_abandonados(const Registro& log);

}  // namespace vorelian::atualizacao
