// The program's log (see registro.h).
#include "atualizacao/registro.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <exception>
#include <system_error>

#include "comum/tempo.h"
#include "plataforma/sistema/usuario.h"

namespace vorelian::atualizacao {

namespace {

namespace fs = std::filesystem;

constexpr const char* NOME_LOG = "vorelian.log";
// 1 << 20 is 1,048,576 bytes; a log of exactly that size is still kept.
constexpr std::uintmax_t TAMANHO_RENOVAR = 1u << 20;

}  // namespace

void Registro::operator()(const std::string& msg) const {
  if (caminho_.empty()) return;
  const std::string linha =
      "[" + comum::formatar_local(std::chrono::system_clock::now(), "%H:%M:%S") + "] " + msg + "\n";
  // Opened anew for each line, so a log renamed in between is recreated here. O_APPEND keeps lines
  // from other writing processes from being overwritten; a link at this path makes the open fail.
  const int fd =
      ::open(caminho_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return;
  [[maybe_unused]] const ssize_t escrito = ::write(fd, linha.data(), linha.size());
  ::close(fd);
}

fs::path log_programa() {
  try {
    return sistema::pasta_usuario() / NOME_LOG;
  } catch (const std::exception&) {
    // The empty path turns a Registro built on it silent.
    return {};
  }
}

fs::path log_programa_renovado() {
  const fs::path log = log_programa();
  std::error_code erro;
  // On failure, as with a missing log, file_size returns the largest uintmax_t, which passes the
  // size test; `!erro`, evaluated after it, stops the rename. An earlier ".1" is replaced.
  if (!log.empty() && fs::file_size(log, erro) > TAMANHO_RENOVAR && !erro)
    fs::rename(log, fs::path(log).concat(".1"), erro);
  return log;
}

}  // namespace vorelian::atualizacao
