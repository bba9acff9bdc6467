// The installation's instance lock (see instancia.h). flock(2) changes a
// lock's kind by dropping it and taking the new one, so a failed try for the
// exclusive kind can leave none: the shared one is taken again at once.
#include "atualizacao/instancia.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>

namespace vorelian::atualizacao::instancia {

namespace {

namespace fs = std::filesystem;

struct Estado {
  std::mutex trava;
  int fd = -1;  // open on the lock file while there is a hold
  fs::path pasta;
  Posse posse = Posse::nenhuma;
};

Estado& estado() {
  static Estado* e = new Estado;  // never destroyed: the hold lasts until the process ends
  return *e;
}

int travar(int fd, int operacao) {
  int r;
  do r = ::flock(fd, operacao);
  while (r != 0 && errno == EINTR);
  return r;
}

void largar(Estado& e) {
  if (e.fd >= 0) ::close(e.fd);
  e.fd = -1;
  e.pasta.clear();
  e.posse = Posse::nenhuma;
}

// Opens the lock file (made when missing); -1 when it can be neither.
int abrir(const fs::path& instalacao) {
  const fs::path arquivo = instalacao / ARQUIVO_INSTANCIA;
  int fd = ::open(arquivo.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) fd = ::open(arquivo.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  return fd;
}

// Takes a hold on `instalacao`; exclusive only when `exclusiva_se_puder`
// and no one else holds it.
Posse tomar(Estado& e, const fs::path& instalacao, bool exclusiva_se_puder) {
  largar(e);
  const int fd = abrir(instalacao);
  if (fd < 0) return Posse::nenhuma;
  Posse posse = Posse::compartilhada;
  if (exclusiva_se_puder && travar(fd, LOCK_EX | LOCK_NB) == 0)
    posse = Posse::exclusiva;
  else if (travar(fd, LOCK_SH) != 0) {
    ::close(fd);
    return Posse::nenhuma;
  }
  e.fd = fd;
  e.pasta = instalacao;
  e.posse = posse;
  return posse;
}

}  // namespace

Posse entrar(const fs::path& instalacao) {
  Estado& e = estado();
  std::lock_guard bloqueio(e.trava);
  return tomar(e, instalacao, true);
}

void compartilhar() {
  Estado& e = estado();
  std::lock_guard bloqueio(e.trava);
  if (e.posse != Posse::exclusiva) return;
  if (travar(e.fd, LOCK_SH) == 0)
    e.posse = Posse::compartilhada;
  else
    largar(e);
}

Posse garantir(const fs::path& instalacao) {
  Estado& e = estado();
  std::lock_guard bloqueio(e.trava);
  if (e.posse != Posse::nenhuma && e.pasta == instalacao) return e.posse;
  return tomar(e, instalacao, false);
}

bool outras_instancias() {
  Estado& e = estado();
  std::lock_guard bloqueio(e.trava);
  if (e.posse == Posse::nenhuma) return false;
  if (e.posse == Posse::exclusiva) return false;
  if (travar(e.fd, LOCK_EX | LOCK_NB) == 0) {
    travar(e.fd, LOCK_SH);  // back to shared: others may come
    return false;
  }
  // The failed change may have dropped the shared lock.
  if (travar(e.fd, LOCK_SH | LOCK_NB) != 0 && travar(e.fd, LOCK_SH) != 0) largar(e);
  return true;
}

void sair() {
  Estado& e = estado();
  std::lock_guard bloqueio(e.trava);
  largar(e);
}

}  // namespace vorelian::atualizacao::instancia
