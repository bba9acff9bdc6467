// A full disk for the span of one object: a file-size limit makes write()
// fail part-way (EFBIG) once a file would pass `bytes`, as a full disk does,
// without mounting anything. The limit is the whole process's, so keep the
// span short.
#pragma once

#include <sys/resource.h>

#include <csignal>

namespace vorelian::teste {

class DiscoCheio {
 public:
  explicit DiscoCheio(rlim_t bytes) {
    std::signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &original_);
    rlimit limite = original_;
    limite.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limite);
  }
  ~DiscoCheio() { setrlimit(RLIMIT_FSIZE, &original_); }
  DiscoCheio(const DiscoCheio&) = delete;
  DiscoCheio& operator=(const DiscoCheio&) = delete;

 private:
  rlimit original_;
};

}  // namespace vorelian::teste
