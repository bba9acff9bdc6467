// The hand-over to the replacement: the mark, the script's fixed text, and
// the script started with posix_spawn in a session of its own, so that it
// outlives the program. It learns of the programs' end from the
// installation's instance lock: flock(1) grants the exclusive hold only
// once every program holding it shared has ended (no process id to poll,
// none to be reused).
#include "atualizacao/substituicao.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <vector>

#include "atualizacao/instancia.h"
#include "atualizacao/registro.h"
#include "atualizacao/troca.h"
#include "atualizacao/versao_programa.h"
#include "comum/arquivo.h"

extern char** environ;

namespace vorelian::atualizacao {

namespace {

namespace fs = std::filesystem;

// Paths arrive only as the arguments $1-$4 and are always quoted, so no
// character in a path changes what a command does.
constexpr const char* SCRIPT =
    R"SH(# Starts the program again once no program of its installation runs; that
# start replaces the program files by the release due in its preparation
# folder. Arguments: the log file, the installation's lock file, the
# program's executable and the due release's journal, all absolute.
log=$1
trava=$2
programa=$3
estado=$4
registrar() { printf '[%s] %s\n' "$(date +%H:%M:%S)" "$1" >>"$log"; }
registrar "Script iniciado"
# Every running program holds the lock shared: the exclusive hold comes
# once the last one has ended.
exec 9<"$trava" || { registrar "ERRO ao abrir a trava da instalação"; exit 1; }
flock -x 9 || { registrar "ERRO ao esperar o fim do programa"; exit 1; }
exec 9<&-
if [ ! -e "$estado" ]; then
  registrar "Outra partida do programa já concluiu a atualização"
  exit 0
fi
registrar "Programa encerrado; relançando app..."
"$programa" </dev/null >>"$log" 2>&1 &
registrar "Lançamento enviado (PID=$!)"
)SH";

constexpr const char* BASH = "/bin/bash";
constexpr const char* NOME_SCRIPT = "substituir.sh";

std::string erro_de(int codigo) { return std::generic_category().message(codigo); }

// Starts bash on `script` with `args`, its output into `saida`; returns its
// process id, or the error number as a negative value.
pid_t iniciar_script(const fs::path& script, const fs::path& saida, std::vector<std::string> args) {
  posix_spawn_file_actions_t acoes;
  posix_spawnattr_t atributos;
  posix_spawn_file_actions_init(&acoes);
  posix_spawnattr_init(&atributos);
  posix_spawn_file_actions_addopen(&acoes, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&acoes, 1, saida.c_str(), O_WRONLY | O_APPEND | O_CREAT, 0600);
  posix_spawn_file_actions_adddup2(&acoes, 1, 2);
  sigset_t nenhum, padrao;
  sigemptyset(&nenhum);
  sigemptyset(&padrao);
  for (int sinal : {SIGPIPE, SIGINT, SIGTERM, SIGHUP, SIGCHLD}) sigaddset(&padrao, sinal);
  posix_spawnattr_setsigmask(&atributos, &nenhum);
  posix_spawnattr_setsigdefault(&atributos, &padrao);
  posix_spawnattr_setflags(&atributos, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK |
                                           POSIX_SPAWN_SETSIGDEF);
  args.insert(args.begin(), {"bash", script.string()});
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
  s.log = log_programa_renovado();
  const Registro log(s.log);
  const fs::path saida = s.log.empty() ? fs::path("/dev/null") : s.log;

  log("=== Iniciando update Linux ===");
  log("nova versão  = " + novo.pasta().string());
  log("instalação   = " + instalacao.string());
  log("Assinatura e versão verificadas");

  // Asked before the release is due and the script runs: asking changes
  // this process's hold for a moment, and may even lose it, which the
  // script must never see while it waits. A lost hold is taken again below.
  const auto segura = [&] {
    const instancia::Posse posse = instancia::garantir(instalacao);
    return posse == instancia::Posse::compartilhada || posse == instancia::Posse::exclusiva;
  };
  const bool outras = segura() && instancia::outras_instancias();
  if (!segura()) {
    s.fim = Substituicao::Fim::erro_inicio;
    s.erro = "the installation folder's instance lock cannot be taken";
    log("ERRO: " + s.erro);
    return s;
  }
  const fs::path script = novo.pasta() / NOME_SCRIPT;
  try {
    comum::escrever_atomico(script, SCRIPT);
    log("Script criado: " + script.string());
    marcar_devida(novo.pasta());
  } catch (const std::system_error& e) {
    s.fim = Substituicao::Fim::erro_script;
    s.erro = e.what();
    s.motivo = motivo_escrita(e.code(), instalacao);
    log("ERRO ao criar script: " + s.erro);
    desmarcar(novo.pasta());
    return s;
  }
  const pid_t pid = iniciar_script(
      script, saida,
      {saida.string(), (instalacao / instancia::ARQUIVO_INSTANCIA).string(),
       (instalacao / EXECUTAVEL_PROGRAMA).string(), (novo.pasta() / ARQUIVO_ESTADO).string()});
  if (pid < 0) {
    desmarcar(novo.pasta());
    s.fim = Substituicao::Fim::erro_inicio;
    s.erro = erro_de(-pid);
    log("ERRO ao lançar bash: " + s.erro);
    return s;
  }
  novo.entregar();
  s.fim = Substituicao::Fim::iniciada;
  s.pid = pid;
  s.outras_instancias = outras;
  log("bash lançado (PID=" + std::to_string(pid) + ") — encerrando app" +
      (s.outras_instancias ? "; aguarda o fim dos outros programas desta instalação" : ""));
  return s;
}

}  // namespace vorelian::atualizacao
