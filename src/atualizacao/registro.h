// The program's log: "vorelian.log" in the per-user folder. An update writes
// there what it did, step by step (the program before it closes, the
// replacement script, the start that replaces the files), and a program that
// an update started sends its output there, so that its errors are kept. The
// file is started afresh, the old one kept as "vorelian.log.1", once it has
// passed 1 MiB when an update begins.
#pragma once

#include <filesystem>
#include <string>

namespace vorelian::atualizacao {

// Appends "[HH:MM:SS] msg" lines to a log file; a line that cannot be
// written is lost. An empty path writes nothing.
class Registro {
 public:
  explicit Registro(std::filesystem::path caminho) : caminho_(std::move(caminho)) {}
  void operator()(const std::string& msg) const;

 private:
  std::filesystem::path caminho_;
};

// The program's log; empty when there is no per-user folder.
std::filesystem::path log_programa();

// The same, moved aside first when it has grown too large (an update's start).
std::filesystem::path log_programa_renovado();

}  // namespace vorelian::atualizacao
