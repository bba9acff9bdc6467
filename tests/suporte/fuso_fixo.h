// Sets the process's time zone (TZ) for as long as the object lives, so that
// tests of local-time texts give the same result on every machine.
#pragma once

#include <cstdlib>
#include <ctime>
#include <string>

namespace vorelian::teste {

class FusoFixo {
 public:
  // `tz` in the POSIX form, e.g. "<-03>3" or "CET-1CEST,M3.5.0,M10.5.0/3",
  // which needs no time-zone database.
  explicit FusoFixo(const char* tz) {
    const char* antes = std::getenv("TZ");
    tinha_ = antes != nullptr;
    if (tinha_) antes_ = antes;
    setenv("TZ", tz, 1);
    tzset();
  }
  ~FusoFixo() {
    tinha_ ? setenv("TZ", antes_.c_str(), 1) : unsetenv("TZ");
    tzset();
  }
  FusoFixo(const FusoFixo&) = delete;
  FusoFixo& operator=(const FusoFixo&) = delete;

 private:
  bool tinha_ = false;
  std::string antes_;
};

}  // namespace vorelian::teste
