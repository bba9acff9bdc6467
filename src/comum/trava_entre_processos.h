// An exclusive hold on a lock file (flock), so that two programs of one
// installation never lose each other's changes to a file they both rewrite:
// each holds it across its read-change-write. It does not order the threads
// of one process (flock is per open file; a second hold in one process waits
// like another program's): a caller guards those with a mutex of its own.
#pragma once

#include <filesystem>

namespace vorelian::comum {

class TravaEntreProcessos {
 public:
  // Waits for the hold on `arquivo` (created when missing). Where it cannot be
  // opened (no folder yet) it holds nothing: the write it guards then meets
  // the same fault.
  explicit TravaEntreProcessos(const std::filesystem::path& arquivo);
  ~TravaEntreProcessos();  // closing lets go of the hold
  TravaEntreProcessos(const TravaEntreProcessos&) = delete;
  TravaEntreProcessos& operator=(const TravaEntreProcessos&) = delete;

 private:
  int fd_ = -1;
};

}  // namespace vorelian::comum
