// An exclusive hold on a lock file (flock), so that two programs of one
// installation never lose each other's changes to a file they both rewrite:
// each holds it across its read-change-write. It does not order the threads
// of one process (flock is per open file; a second hold in one process waits
// like another program's): a caller guards those with a mutex of its own.
// The wait is bounded: a holder that hangs (a program stopped in a debugger,
// a frozen network folder) costs the others a failed write, never a frozen
// window.
#pragma once

#include <chrono>
#include <filesystem>

namespace vorelian::comum {

class TravaEntreProcessos {
 public:
  // How long a hold is waited for at most.
  static constexpr std::chrono::milliseconds ESPERA_PADRAO{5000};

  // Waits for the hold on `arquivo` (created when missing), at most `espera`.
  // Where it cannot be opened (no folder yet) it holds nothing: the write it
  // guards then meets the same fault. When the wait runs out, stderr says so
  // and std::system_error (ETIMEDOUT, what() naming the file) is thrown.
  explicit TravaEntreProcessos(const std::filesystem::path& arquivo,
                               std::chrono::milliseconds espera = ESPERA_PADRAO);
  ~TravaEntreProcessos();  // closing lets go of the hold
  TravaEntreProcessos(const TravaEntreProcessos&) = delete;
  TravaEntreProcessos& operator=(const TravaEntreProcessos&) = delete;

 private:
  int fd_ = -1;
};

}  // namespace vorelian::comum
