// Waiting for a child process in the update tests, with a limit: a child
// that hangs fails the test instead of holding it until the runner's
// time-out.
#pragma once

#include <sys/types.h>
#include <sys/wait.h>

#include <chrono>
#include <optional>
#include <thread>

namespace vorelian::teste {

// The wait status of child `pid` once it has ended, or nothing when it is
// still running after `limite` (it is then left running).
inline std::optional<int> esperar_filho(pid_t pid, std::chrono::milliseconds limite) {
  const auto fim = std::chrono::steady_clock::now() + limite;
  for (;;) {
    int estado = 0;
    const pid_t r = ::waitpid(pid, &estado, WNOHANG);
    if (r == pid) return estado;
    if (r < 0 || std::chrono::steady_clock::now() > fim) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

}  // namespace vorelian::teste
