// Running a helper program and reading what it prints, with a time limit.
// No command shell is involved: the arguments go to the program as they are,
// so nothing in them is interpreted. Callers that must be testable without
// the real programs take an `ExecutorProcesso` and are given a fake.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace vorelian::sistema {

struct ResultadoProcesso {
  enum class Fim {
    terminou,        // the program ended by itself; see `status`
    nao_iniciou,     // it could not be started (missing, not executable)
    tempo_esgotado,  // it ran past the limit and was killed
  };
  Fim fim = Fim::nao_iniciou;
  // Exit status when `fim` is `terminou`; 128 + the signal number when a
  // signal ended it; -1 otherwise.
  int status = -1;
  // Everything written to standard output until the program ended or was killed.
  std::string saida;

  bool sucesso() const { return fim == Fim::terminou && status == 0; }
};

// Starts `argumentos[0]` (searched in PATH when it holds no "/") with the
// given arguments, standard input and standard error on /dev/null, and reads
// its standard output whole. When the program and everything it started
// have not finished within `limite`, they are all killed. Never throws on
// account of the program; an empty `argumentos` does not start anything.
ResultadoProcesso executar_processo(const std::vector<std::string>& argumentos,
                                    std::chrono::milliseconds limite);

using ExecutorProcesso = std::function<ResultadoProcesso(const std::vector<std::string>& argumentos,
                                                         std::chrono::milliseconds limite)>;

}  // namespace vorelian::sistema
