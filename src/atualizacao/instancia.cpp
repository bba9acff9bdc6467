// The installation's instance lock (see instancia.h). flock(2) changes a
// lock's kind by dropping it and taking the new one, so a failed try for the
// exclusive kind can leave none: the shared one is taken again at once.
#include "atualizacao/instancia.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <thread>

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

// Who may open the lock file: who may write the installation folder.
mode_t modo_da_trava(const fs::path& instalacao) {
  struct stat pasta {};
  mode_t modo = 0600;
  if (::stat(instalacao.c_str(), &pasta) != 0) return modo;
  if (pasta.st_mode & S_IWGRP) modo |= 0060;
  if (pasta.st_mode & S_IWOTH) modo |= 0006;
  return modo;
}

// Opens the lock file (made when missing) for writing; -1 when it cannot
// be, or is no regular file. One this process owns gets the folder's mode
// (an older program made it readable by everyone).
int abrir(const fs::path& instalacao) {
  const fs::path arquivo = instalacao / ARQUIVO_INSTANCIA;
  const mode_t modo = modo_da_trava(instalacao);
  const int fd =
      ::open(arquivo.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, modo);
  if (fd < 0) return -1;
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return -1;
  }
  if (info.st_uid == ::geteuid() && (info.st_mode & 07777) != modo) ::fchmod(fd, modo);
  return fd;
}

// The shared lock on `fd`, waiting up to `espera` for an exclusive holder.
bool compartilhar_em(int fd, std::chrono::milliseconds espera) {
  const auto fim = std::chrono::steady_clock::now() + espera;
  for (;;) {
    if (travar(fd, LOCK_SH | LOCK_NB) == 0) return true;
    if (errno != EWOULDBLOCK || std::chrono::steady_clock::now() >= fim) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

// Takes a hold on `instalacao`; exclusive only when `exclusiva_se_puder`
// and no one else holds it.
Posse tomar(Estado& e, const fs::path& instalacao, bool exclusiva_se_puder,
            std::chrono::milliseconds espera) {
  largar(e);
  const int fd = abrir(instalacao);
  if (fd < 0) return Posse::nenhuma;
  Posse posse = Posse::compartilhada;
  if (exclusiva_se_puder && travar(fd, LOCK_EX | LOCK_NB) == 0) {
    posse = Posse::exclusiva;
  } else if (!compartilhar_em(fd, espera)) {
    const bool ocupada = errno == EWOULDBLOCK;
    ::close(fd);
    return ocupada ? Posse::ocupada : Posse::nenhuma;
  }
  e.fd = fd;
  e.pasta = instalacao;
  e.posse = posse;
  return posse;
}

}  // namespace

Posse entrar(const fs::path& instalacao, std::chrono::milliseconds espera) {
  Estado& e = estado();
  std::lock_guard bloqueio(e.trava);
  return tomar(e, instalacao, true, espera);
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
  if (e.fd >= 0 && e.pasta == instalacao) return e.posse;
  return tomar(e, instalacao, false, ESPERA_EXCLUSIVA);
}

bool outras_instancias() {
  Estado& e = estado();
  std::lock_guard bloqueio(e.trava);
  if (e.posse != Posse::compartilhada) return false;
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
