// The lock file's hold (see trava_entre_processos.h).
#include "comum/trava_entre_processos.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

namespace vorelian::comum {

TravaEntreProcessos::TravaEntreProcessos(const std::filesystem::path& arquivo) {
  fd_ = ::open(arquivo.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd_ < 0) return;
  int r;
  do r = ::flock(fd_, LOCK_EX);
  while (r != 0 && errno == EINTR);
}

TravaEntreProcessos::~TravaEntreProcessos() {
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace vorelian::comum
