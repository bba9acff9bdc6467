// Atomic rewrites and whole-file reads over POSIX calls, so that every
// failure carries its errno (see arquivo.h).
#include "comum/arquivo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <random>
#include <system_error>
#include <utility>

namespace vorelian::comum {

FalhaArquivo::FalhaArquivo(int erro, const std::string& acao, std::filesystem::path caminho)
    : std::system_error(erro, std::generic_category(), acao + " \"" + caminho.string() + "\""),
      caminho_(std::move(caminho)) {}

namespace {

[[noreturn]] void falhar(const char* acao, const std::filesystem::path& caminho, int erro) {
  throw FalhaArquivo(erro, acao, caminho);
}

// Whether a file without a name can later be given one here: that goes
// through the descriptor's entry in /proc.
bool nomes_por_proc() {
  static const bool ha = ::access("/proc/self/fd", X_OK) == 0;
  return ha;
}

// Closes the descriptor and removes the temporary unless the rename happened.
class Temporario {
 public:
  struct SemNome {};

  // The temporary is named after `base` (the destination itself unless its
  // name is too long to take a suffix).
  explicit Temporario(const std::filesystem::path& destino,
                      const std::filesystem::path& base = {}, mode_t modo = 0666) {
    abrir_com_nome(destino, base, modo);
  }

  // A file without a name in the destination's folder where the file system
  // makes one: a process killed while writing it leaves nothing behind.
  // Elsewhere a named temporary, as above.
  Temporario(const std::filesystem::path& destino, const std::filesystem::path& base, SemNome) {
    const std::filesystem::path pasta = destino.has_parent_path() ? destino.parent_path() : ".";
    if (nomes_por_proc()) fd_ = ::open(pasta.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (fd_ < 0) abrir_com_nome(destino, base, 0666);
  }
  ~Temporario() {
    if (fd_ >= 0) ::close(fd_);
    if (!renomeado_ && !caminho_.empty()) ::unlink(caminho_.c_str());
  }
  Temporario(const Temporario&) = delete;
  Temporario& operator=(const Temporario&) = delete;

  int fd() const { return fd_; }
  bool sem_nome() const { return caminho_.empty(); }
  const std::filesystem::path& caminho() const { return caminho_; }
  // Closes the descriptor; returns false with errno set if the close failed.
  bool fechar() {
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0;
  }
  void marcar_renomeado() { renomeado_ = true; }

 private:
  void abrir_com_nome(const std::filesystem::path& destino, const std::filesystem::path& base,
                      mode_t modo) {
    std::random_device aleatorio;
    for (int tentativa = 0; tentativa < 100; ++tentativa) {
      caminho_ = base.empty() ? destino : base;
      caminho_ += ".tmp" + std::to_string(aleatorio());
      fd_ = ::open(caminho_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, modo);
      if (fd_ >= 0 || errno != EEXIST) break;
    }
    if (fd_ < 0) falhar("cannot create a temporary file beside", destino, errno);
  }

  std::filesystem::path caminho_;  // empty for a file without a name
  int fd_ = -1;
  bool renomeado_ = false;
};

// Writes all of `conteudo` into the temporary.
void escrever_tudo(Temporario& temp, const std::filesystem::path& caminho,
                   std::string_view conteudo) {
  for (size_t feito = 0; feito < conteudo.size();) {
    const ssize_t n = ::write(temp.fd(), conteudo.data() + feito, conteudo.size() - feito);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) falhar("cannot write", caminho, errno);
    feito += static_cast<size_t>(n);
  }
}

// Flushes the temporary to disk.
void concluir(Temporario& temp, const std::filesystem::path& caminho) {
  if (::fsync(temp.fd()) != 0) falhar("cannot flush", caminho, errno);
}

void fechar(Temporario& temp, const std::filesystem::path& caminho) {
  if (!temp.fechar()) falhar("cannot write", caminho, errno);
}

void preencher(Temporario& temp, const std::filesystem::path& caminho, std::string_view conteudo) {
  escrever_tudo(temp, caminho, conteudo);
  concluir(temp, caminho);
}

// Makes a rename in the folder of `caminho` durable; the data is already safe,
// so a failure here is not reported.
void sincronizar_pasta(const std::filesystem::path& caminho) {
  const std::filesystem::path pasta = caminho.has_parent_path() ? caminho.parent_path() : ".";
  const int fd_pasta = ::open(pasta.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd_pasta >= 0) {
    ::fsync(fd_pasta);
    ::close(fd_pasta);
  }
}

// Gives the file without a name `temp` the name `caminho`, failing with
// EEXIST when the name is taken.
int nomear(const Temporario& temp, const std::filesystem::path& caminho) {
  const std::string proprio = "/proc/self/fd/" + std::to_string(temp.fd());
  return ::linkat(AT_FDCWD, proprio.c_str(), AT_FDCWD, caminho.c_str(), AT_SYMLINK_FOLLOW);
}

// Fills the temporary and renames it over `caminho`.
void substituir(Temporario& temp, const std::filesystem::path& caminho, std::string_view conteudo) {
  preencher(temp, caminho, conteudo);
  fechar(temp, caminho);
  if (::rename(temp.caminho().c_str(), caminho.c_str()) != 0)
    falhar("cannot replace", caminho, errno);
  temp.marcar_renomeado();
  sincronizar_pasta(caminho);
}

// Makes `caminho` from the temporary that `preencher` fills and flushes;
// false, leaving nothing behind, when the name is taken. The name comes only
// once the content is whole.
template <class Preencher>
bool criar_com(const std::filesystem::path& caminho, Preencher preencher) {
  // A short temporary name: the new file's own name may be near the limit.
  Temporario temp(caminho, caminho.parent_path() / ".novo", Temporario::SemNome{});
  preencher(temp);
  if (temp.sem_nome()) {
    if (nomear(temp, caminho) != 0) {
      if (errno == EEXIST) return false;
      falhar("cannot create", caminho, errno);
    }
    (void)temp.fechar();  // flushed and named: the file is whole whatever close says
    sincronizar_pasta(caminho);
    return true;
  }
  fechar(temp, caminho);
  if (renomear_sem_substituir(temp.caminho(), caminho) != 0) {
    if (errno == EEXIST) return false;
    falhar("cannot create", caminho, errno);
  }
  temp.marcar_renomeado();
  sincronizar_pasta(caminho);
  return true;
}

}  // namespace

void escrever_atomico(const std::filesystem::path& caminho, std::string_view conteudo) {
  struct stat antigo;
  const bool existe = ::stat(caminho.c_str(), &antigo) == 0;
  // The rename would replace a file that may not be written: refuse, as an
  // in-place rewrite would. No write bit at all counts for the administrator
  // too, who may write anything.
  if (existe && S_ISREG(antigo.st_mode)) {
    if ((antigo.st_mode & 0222) == 0) falhar("cannot write the read-only file", caminho, EACCES);
    if (::faccessat(AT_FDCWD, caminho.c_str(), W_OK, AT_EACCESS) != 0)
      falhar("cannot write", caminho, errno);
  }
  Temporario temp(caminho);
  // A rewrite keeps the old file's permissions.
  if (existe) ::fchmod(temp.fd(), antigo.st_mode & 07777);
  substituir(temp, caminho, conteudo);
}

void escrever_atomico_privado(const std::filesystem::path& caminho, std::string_view conteudo) {
  Temporario temp(caminho, {}, 0600);
  substituir(temp, caminho, conteudo);
}

bool criar_novo(const std::filesystem::path& caminho, std::string_view conteudo) {
  return criar_com(caminho, [&](Temporario& temp) { preencher(temp, caminho, conteudo); });
}

bool copiar_novo(const std::filesystem::path& caminho, const std::filesystem::path& origem) {
  const int entrada = ::open(origem.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (entrada < 0) falhar("cannot open", origem, errno);
  struct Fechar {
    int fd;
    ~Fechar() { ::close(fd); }
  } fechar{entrada};
  return criar_com(caminho, [&](Temporario& temp) {
    char bloco[65536];
    for (;;) {
      const ssize_t n = ::read(entrada, bloco, sizeof bloco);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) falhar("cannot read", origem, errno);
      if (n == 0) break;
      escrever_tudo(temp, caminho, std::string_view(bloco, static_cast<size_t>(n)));
    }
    concluir(temp, caminho);
  });
}

namespace {

// The name `para` taken by an empty file of our own, then `de` renamed over
// it: for file systems that have neither the no-replace rename nor hard links.
int renomear_sobre_reserva(const std::filesystem::path& de, const std::filesystem::path& para) {
  const int reserva =
      ::open(para.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (reserva < 0) return -1;
  ::close(reserva);
  if (::rename(de.c_str(), para.c_str()) == 0) return 0;
  const int erro = errno;
  ::unlink(para.c_str());
  errno = erro;
  return -1;
}

// The answers of a file system that lacks the no-replace rename, or hard links.
bool sem_suporte(int erro) {
  return erro == EINVAL || erro == ENOSYS || erro == ENOTSUP || erro == EOPNOTSUPP;
}

}  // namespace

int renomear_sem_substituir(const std::filesystem::path& de, const std::filesystem::path& para) {
  if (::renameat2(AT_FDCWD, de.c_str(), AT_FDCWD, para.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (!sem_suporte(errno)) return -1;
  if (::link(de.c_str(), para.c_str()) == 0) {
    ::unlink(de.c_str());
    return 0;
  }
  // The FAT family answers a link with EPERM.
  if (!sem_suporte(errno) && errno != EPERM) return -1;
  return renomear_sobre_reserva(de, para);
}

namespace {

// Everything `fd` still holds, at most `limite` bytes; closes it.
std::string ler_ate(int fd, const std::filesystem::path& caminho, std::uint64_t limite) {
  std::string conteudo;
  char bloco[65536];
  for (;;) {
    const ssize_t n = ::read(fd, bloco, sizeof bloco);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int erro = errno;
      ::close(fd);
      falhar("cannot read", caminho, erro);
    }
    if (n == 0) break;
    conteudo.append(bloco, static_cast<size_t>(n));
    if (conteudo.size() > limite) {
      ::close(fd);
      falhar("too large", caminho, EFBIG);
    }
  }
  ::close(fd);
  return conteudo;
}

}  // namespace

std::string ler_arquivo(const std::filesystem::path& caminho) {
  const int fd = ::open(caminho.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) falhar("cannot open", caminho, errno);
  return ler_ate(fd, caminho, UINT64_MAX);
}

std::string ler_arquivo_regular(const std::filesystem::path& caminho, std::uint64_t limite) {
  const int fd = ::open(caminho.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) falhar("cannot open", caminho, errno);
  struct stat info {};
  const bool lido = ::fstat(fd, &info) == 0;
  if (!lido || !S_ISREG(info.st_mode)) {
    const int erro = lido ? EINVAL : errno;
    ::close(fd);
    falhar("not a regular file", caminho, erro);
  }
  if (static_cast<std::uint64_t>(info.st_size) > limite) {
    ::close(fd);
    falhar("too large", caminho, EFBIG);
  }
  return ler_ate(fd, caminho, limite);  // it may grow while it is read
}

bool erro_ausente(const std::system_error& erro) {
  return erro.code() == std::errc::no_such_file_or_directory;
}

}  // namespace vorelian::comum
