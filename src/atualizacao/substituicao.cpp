// The replacement step: its log, the script's fixed text, and the script
// started with posix_spawn in a session of its own, so that it outlives the
// program. It learns of the program's end from a pipe: the writing end lives
// only in this process, so the script's read sees end of file exactly when
// the process is gone (no process id to poll, none to be reused).
#include "atualizacao/substituicao.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <system_error>
#include <vector>

#include "comum/arquivo.h"

extern char** environ;

namespace vorelian::atualizacao {

namespace {

namespace fs = std::filesystem;

// Paths arrive only as the arguments $1-$3 and are always quoted; options
// end at "--", so no character in a path changes what a command does.
constexpr const char* SCRIPT = R"SH(# Replaces the program files of an installation folder by those of a
# prepared release once the program has ended, then starts the program
# again. Arguments: the log file, the release's folder (inside the
# installation folder) and the installation folder, both absolute. File
# descriptor 3 reaches end of file when the program has ended.
log=$1
nova=$2
pasta=$3
antiga=$nova-anterior
registrar() { printf '[%s] %s\n' "$(date +%H:%M:%S)" "$1" >>"$log"; }
registrar "Script iniciado"
cat <&3 >/dev/null
exec 3<&-
registrar "Programa encerrado, iniciando substituição"
feitos=()
falhou=
while IFS= read -r -d '' rel; do
  rel=${rel#./}
  destino=$pasta/$rel
  if ! mkdir -p -- "$(dirname -- "$destino")" "$(dirname -- "$antiga/$rel")"; then falhou=$rel; break; fi
  # The old file stays reachable through a hard link until the end.
  if [ -e "$destino" ] || [ -L "$destino" ]; then
    if ! ln -- "$destino" "$antiga/$rel"; then falhou=$rel; break; fi
  fi
  if ! mv -f -T -- "$nova/$rel" "$destino"; then falhou=$rel; break; fi
  feitos+=("$rel")
done < <(cd -- "$nova" && find . -type f -print0)
if [ -n "$falhou" ]; then
  registrar "ERRO ao substituir $falhou; desfazendo"
  for ((i = ${#feitos[@]} - 1; i >= 0; i--)); do
    rel=${feitos[i]}
    if [ -e "$antiga/$rel" ]; then
      mv -f -T -- "$antiga/$rel" "$pasta/$rel" || registrar "ERRO ao restaurar $rel"
    else
      rm -f -- "$pasta/$rel" || registrar "ERRO ao remover $rel"
    fi
  done
else
  registrar "substituição OK (${#feitos[@]} arquivos)"
fi
rm -rf -- "$nova" "$antiga"
registrar "Relançando app..."
"$pasta/vorelian" </dev/null >/dev/null 2>&1 &
registrar "Lançamento enviado (PID=$!)"
)SH";

constexpr const char* BASH = "/bin/bash";

// Appends "[HH:MM:SS] msg" lines; a line that cannot be written is lost.
class Log {
 public:
  explicit Log(fs::path caminho) : caminho_(std::move(caminho)) {}
  void operator()(const std::string& msg) const {
    const std::time_t agora = std::time(nullptr);
    std::tm local{};
    char hora[16] = "??:??:??";
    if (::localtime_r(&agora, &local) != nullptr) std::strftime(hora, sizeof hora, "%H:%M:%S", &local);
    const std::string linha = "[" + std::string(hora) + "] " + msg + "\n";
    const int fd = ::open(caminho_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return;
    [[maybe_unused]] const ssize_t escrito = ::write(fd, linha.data(), linha.size());
    ::close(fd);
  }

 private:
  fs::path caminho_;
};

std::string erro_de(int codigo) { return std::generic_category().message(codigo); }

// Starts bash on `script`; returns its process id, or the error number as
// a negative value. `aviso` becomes the script's descriptor 3.
pid_t iniciar_script(const fs::path& script, const fs::path& log, const fs::path& novo,
                     const fs::path& atual, int aviso) {
  posix_spawn_file_actions_t acoes;
  posix_spawnattr_t atributos;
  posix_spawn_file_actions_init(&acoes);
  posix_spawnattr_init(&atributos);
  posix_spawn_file_actions_addopen(&acoes, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&acoes, 1, log.c_str(), O_WRONLY | O_APPEND | O_CREAT, 0600);
  posix_spawn_file_actions_adddup2(&acoes, 1, 2);
  posix_spawn_file_actions_adddup2(&acoes, aviso, 3);
  sigset_t nenhum, padrao;
  sigemptyset(&nenhum);
  sigemptyset(&padrao);
  for (int sinal : {SIGPIPE, SIGINT, SIGTERM, SIGHUP, SIGCHLD}) sigaddset(&padrao, sinal);
  posix_spawnattr_setsigmask(&atributos, &nenhum);
  posix_spawnattr_setsigdefault(&atributos, &padrao);
  posix_spawnattr_setflags(&atributos, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK |
                                           POSIX_SPAWN_SETSIGDEF);
  std::vector<std::string> args = {"bash", script.string(), log.string(), novo.string(),
                                   atual.string()};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  const int r = ::posix_spawn(&pid, BASH, &acoes, &atributos, argv.data(), environ);
  posix_spawn_file_actions_destroy(&acoes);
  posix_spawnattr_destroy(&atributos);
  return r == 0 ? pid : -r;
}

}  // namespace

Substituicao substituir_programa(const VersaoPreparada& novo, const fs::path& instalacao) {
  Substituicao s;
  s.log = novo.temporaria() / "vorelian_update.log";
  const Log log(s.log);

  log("=== Iniciando update Linux ===");
  log("nova versão  = " + novo.pasta().string());
  log("instalação   = " + instalacao.string());
  log("Assinatura verificada");

  const fs::path script = novo.temporaria() / "vorelian_update.sh";
  try {
    comum::escrever_atomico(script, SCRIPT);
    fs::permissions(script, static_cast<fs::perms>(0755));
    log("Script criado: " + script.string());
  } catch (const std::exception& e) {
    s.fim = Substituicao::Fim::erro_script;
    s.erro = e.what();
    log("ERRO ao criar script: " + s.erro);
    return s;
  }

  int tubo[2];
  if (::pipe2(tubo, O_CLOEXEC) != 0) {
    s.fim = Substituicao::Fim::erro_inicio;
    s.erro = erro_de(errno);
    log("ERRO ao lançar bash: " + s.erro);
    return s;
  }
  // Above the standard three and 3 itself, so dup2 always makes a fresh,
  // inheritable copy in the child.
  int leitura = ::fcntl(tubo[0], F_DUPFD_CLOEXEC, 10);
  ::close(tubo[0]);
  const pid_t pid = leitura < 0 ? -errno : iniciar_script(script, s.log, novo.pasta(), instalacao, leitura);
  if (leitura >= 0) ::close(leitura);
  if (pid < 0) {
    ::close(tubo[1]);
    s.fim = Substituicao::Fim::erro_inicio;
    s.erro = erro_de(-pid);
    log("ERRO ao lançar bash: " + s.erro);
    return s;
  }
  novo.entregar();
  s.fim = Substituicao::Fim::iniciada;
  s.pid = pid;
  s.aviso_fim = tubo[1];
  log("bash lançado (PID=" + std::to_string(pid) + ") — encerrando app");
  return s;
}

}  // namespace vorelian::atualizacao
