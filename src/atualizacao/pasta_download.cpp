// Download folders (see pasta_download.h). The lock is the folder's own: the
// kernel drops it when the process ends, however it ends, and a cleaner that
// takes it has the folder to itself. A folder removed between its making and
// its lock is made again.
#include "atualizacao/pasta_download.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>

namespace vorelian::atualizacao {

namespace {

namespace fs = std::filesystem;

int abrir_pasta(const fs::path& pasta) {
  return ::open(pasta.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

int travar(int fd, int operacao) {
  int r;
  do r = ::flock(fd, operacao);
  while (r != 0 && errno == EINTR);
  return r;
}

}  // namespace

PastaDownload::PastaDownload() {
  const std::string modelo =
      (fs::temp_directory_path() / (std::string(PREFIXO_DOWNLOAD) + "XXXXXX")).string();
  for (int tentativa = 0; tentativa < 10; ++tentativa) {
    std::string nome = modelo;
    if (::mkdtemp(nome.data()) == nullptr)
      throw std::system_error(errno, std::generic_category(), "cannot make a download folder");
    const int fd = abrir_pasta(nome);
    struct stat info {};
    if (fd >= 0 && travar(fd, LOCK_EX) == 0 && ::fstat(fd, &info) == 0 && info.st_nlink > 0) {
      caminho_ = nome;
      trava_ = fd;
      return;
    }
    if (fd >= 0) ::close(fd);  // a start took it for a leftover
  }
  throw std::system_error(EAGAIN, std::generic_category(), "cannot keep a download folder");
}

PastaDownload::~PastaDownload() {
  std::error_code erro;
  fs::remove_all(caminho_, erro);  // a leftover folder goes at the next start
  ::close(trava_);
}

void remover_downloads_abandonados(const Registro& log) {
  std::error_code erro;
  const fs::path temporaria = fs::temp_directory_path(erro);
  if (erro) return;
  for (fs::directory_iterator it(temporaria, erro), fim; !erro && it != fim; it.increment(erro)) {
    if (!it->path().filename().string().starts_with(PREFIXO_DOWNLOAD)) continue;
    const int fd = abrir_pasta(it->path());
    if (fd < 0) continue;  // not a folder
    struct stat info {};
    if (::fstat(fd, &info) == 0 && info.st_uid == ::geteuid() &&
        travar(fd, LOCK_EX | LOCK_NB) == 0) {
      std::error_code falha;
      fs::remove_all(it->path(), falha);
      log(falha ? "ERRO ao remover o download abandonado " + it->path().string() + ": " +
                      falha.message()
                : "Download abandonado removido: " + it->path().string());
    }
    ::close(fd);
  }
}

}  // namespace vorelian::atualizacao
