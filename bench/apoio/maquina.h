// Shared by the benchmarks: what they print about the machine they ran on.
#pragma once

#include <fstream>
#include <string>

namespace vorelian::bench {

// The one-minute load average, as /proc/loadavg gives it.
inline std::string carga_da_maquina() {
  std::string linha;
  std::ifstream("/proc/loadavg") >> linha;
  return linha;
}

}  // namespace vorelian::bench
