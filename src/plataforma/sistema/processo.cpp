// Child processes through posix_spawn. The child gets a process group of its
// own so that a time-out kills whatever it started too; otherwise a grandchild
// holding the output pipe open would keep the reader waiting.
#include "plataforma/sistema/processo.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <thread>

extern char** environ;

namespace vorelian::sistema {

namespace {

using Relogio = std::chrono::steady_clock;

int milissegundos_ate(Relogio::time_point prazo) {
  auto resta = std::chrono::duration_cast<std::chrono::milliseconds>(prazo - Relogio::now());
  return resta.count() > 0 ? static_cast<int>(resta.count()) : 0;
}

// Closes a descriptor when it goes out of scope.
class Descritor {
 public:
  explicit Descritor(int fd = -1) : fd_(fd) {}
  ~Descritor() { fechar(); }
  Descritor(const Descritor&) = delete;
  Descritor& operator=(const Descritor&) = delete;
  int get() const { return fd_; }
  void fechar() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
};

// Reads the pipe until end of file or the deadline; false on the deadline.
bool ler_ate_o_fim(int fd, Relogio::time_point prazo, std::string& saida) {
  char bloco[8192];
  for (;;) {
    pollfd espera{fd, POLLIN, 0};
    int pronto = poll(&espera, 1, milissegundos_ate(prazo));
    if (pronto < 0 && errno == EINTR) continue;
    if (pronto <= 0) return false;
    ssize_t lidos = read(fd, bloco, sizeof bloco);
    if (lidos < 0 && errno == EINTR) continue;
    if (lidos <= 0) return true;
    saida.append(bloco, static_cast<size_t>(lidos));
  }
}

int status_de(int estado) {
  if (WIFEXITED(estado)) return WEXITSTATUS(estado);
  if (WIFSIGNALED(estado)) return 128 + WTERMSIG(estado);
  return -1;
}

// Waits for the child's end until the deadline: its status (-1 when it was
// reaped elsewhere and the status is lost), or nothing on the deadline.
std::optional<int> esperar_fim(pid_t pid, Relogio::time_point prazo) {
  auto pausa = std::chrono::milliseconds(1);
  for (;;) {
    int estado = 0;
    pid_t r = waitpid(pid, &estado, WNOHANG);
    if (r == pid) return status_de(estado);
    if (r < 0 && errno != EINTR) return -1;
    if (Relogio::now() >= prazo) return std::nullopt;
    std::this_thread::sleep_for(pausa);
    pausa = std::min(pausa * 2, std::chrono::milliseconds(20));
  }
}

}  // namespace

ResultadoProcesso executar_processo(const std::vector<std::string>& argumentos,
                                    std::chrono::milliseconds limite) {
  ResultadoProcesso resultado;
  if (argumentos.empty()) return resultado;
  const auto prazo = Relogio::now() + limite;

  int tubo[2];
  if (pipe2(tubo, O_CLOEXEC) != 0) return resultado;
  Descritor leitura(tubo[0]);
  Descritor escrita(tubo[1]);

  posix_spawn_file_actions_t acoes;
  posix_spawn_file_actions_init(&acoes);
  posix_spawn_file_actions_addopen(&acoes, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&acoes, escrita.get(), 1);
  posix_spawn_file_actions_addopen(&acoes, 2, "/dev/null", O_WRONLY, 0);

  posix_spawnattr_t atributos;
  posix_spawnattr_init(&atributos);
  sigset_t nenhum, todos;
  sigemptyset(&nenhum);
  sigfillset(&todos);
  posix_spawnattr_setsigmask(&atributos, &nenhum);
  posix_spawnattr_setsigdefault(&atributos, &todos);
  posix_spawnattr_setpgroup(&atributos, 0);
  posix_spawnattr_setflags(&atributos,
                           POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  std::vector<char*> argv;
  for (const std::string& a : argumentos) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  pid_t pid = -1;
  int erro = posix_spawnp(&pid, argv[0], &acoes, &atributos, argv.data(), environ);
  posix_spawn_file_actions_destroy(&acoes);
  posix_spawnattr_destroy(&atributos);
  if (erro != 0) return resultado;
  escrita.fechar();

  if (ler_ate_o_fim(leitura.get(), prazo, resultado.saida)) {
    if (auto status = esperar_fim(pid, prazo)) {
      resultado.fim = ResultadoProcesso::Fim::terminou;
      resultado.status = *status;
      return resultado;
    }
  }
  kill(-pid, SIGKILL);
  int estado = 0;
  while (waitpid(pid, &estado, 0) < 0 && errno == EINTR) {
  }
  resultado.fim = ResultadoProcesso::Fim::tempo_esgotado;
  return resultado;
}

}  // namespace vorelian::sistema
