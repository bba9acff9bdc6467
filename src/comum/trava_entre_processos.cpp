// The lock file's hold (see trava_entre_processos.h).
#include "comum/trava_entre_processos.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <iostream>
#include <string>
#include <system_error>
#include <thread>

namespace vorelian::comum {

TravaEntreProcessos::TravaEntreProcessos(const std::filesystem::path& arquivo,
                                         std::chrono::milliseconds espera) {
  // Non-blocking: a FIFO planted under the lock's name must not hang the open.
  fd_ = ::open(arquivo.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
  if (fd_ < 0) return;
  // The steady clock keeps the limit right when the system's time is changed during the wait.
  const auto limite = std::chrono::steady_clock::now() + espera;
  auto pausa = std::chrono::milliseconds(1);
  // flock has no timeout of its own, so the bounded wait is made of non-blocking attempts with
  // pauses between them.
  while (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
    if (errno != EWOULDBLOCK && errno != EINTR) {  // holds nothing, as above
      ::close(fd_);
      fd_ = -1;
      return;
    }
    // Tested after a failed attempt, so even a zero `espera` tries once. The file is closed before
    // the throw because a constructor that throws never has its destructor run.
    if (std::chrono::steady_clock::now() >= limite) {
      ::close(fd_);
      fd_ = -1;
      const std::string texto = "\"" + arquivo.string() + "\" is held by another program";
      std::cerr << "Vorelian: " << texto << " for more than " << espera.count()
                << " ms; the change it guards is not written\n";
      throw std::system_error(ETIMEDOUT, std::generic_category(), texto);
    }
    std::this_thread::sleep_for(pausa);
    // Pauses go 1, 2, 4, 8, 16, 32 and then 50 ms: a short hold is noticed quickly, a long one
    // costs few wake-ups.
    pausa = std::min(pausa * 2, std::chrono::milliseconds(50));
  }
}

TravaEntreProcessos::~TravaEntreProcessos() {
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace vorelian::comum
