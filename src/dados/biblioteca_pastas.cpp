// Library folder rules over POSIX calls, so that a move can refuse to replace
// (the common no-replace rename) and a copy across file systems is on disk
// before its source goes (see biblioteca_pastas.h).
#include "dados/biblioteca_pastas.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>
#include <utility>

#include "comum/arquivo.h"
#include "comum/python.h"
#include "comum/utf8.h"

namespace vorelian::dados {

namespace fs = std::filesystem;

namespace {

// Bounds the search in usar_nome_livre: n runs from 0 to 9999, so the last name tried for "foto" +
// ".png" is "foto_9999.png". Without it, a `tentar` that kept answering false would loop until n
// overflowed.
constexpr int LIMITE_NOMES = 10'000;

// The error number arrives by value, so building the path text cannot change the code that is
// reported, even when the caller passes errno.
[[noreturn]] void falhar(int erro, const fs::path& caminho) {
  throw std::system_error(erro, std::generic_category(), caminho.string());
}

bool utf8_valido(std::string_view texto) {
  // The loop has no increment of its own: decodificar_utf8 moves i past each character it accepts.
  // An empty text is valid.
  for (size_t i = 0; i < texto.size();) {
    if (!comum::decodificar_utf8(texto, i)) return false;
  }
  return true;
}

// The names of the entries of `pasta` that are valid UTF-8, in the order the
// system lists them, each with its entry. Throws filesystem_error when the
// folder cannot be read.
std::vector<std::pair<std::string, fs::directory_entry>> entradas(const fs::path& pasta) {
  std::vector<std::pair<std::string, fs::directory_entry>> lista;
  // Both opening the folder and stepping through it can throw; listar_arquivos turns that into
  // nullopt, listar_subpastas into the root alone.
  for (const fs::directory_entry& e : fs::directory_iterator(pasta)) {
    std::string nome = e.path().filename().string();
    if (utf8_valido(nome)) lista.emplace_back(std::move(nome), e);
  }
  return lista;
}

// Closes a descriptor on every path out.
class Descritor {
 public:
  // Takes ownership of `fd`. A negative value is accepted, so the result of open or mkstemp goes
  // straight in and is tested afterwards through fd().
  explicit Descritor(int fd) : fd_(fd) {}
  ~Descritor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descritor(const Descritor&) = delete;
  Descritor& operator=(const Descritor&) = delete;
  int fd() const { return fd_; }
  // Closes early so that the caller sees an error of close, which the destructor would drop. The
  // field becomes -1 even on failure, otherwise the destructor would close the same number again,
  // perhaps by then another open file.
  int fechar() {
    const int r = ::close(fd_);
    fd_ = -1;
    return r;
  }

 private:
  int fd_;
};

// Copies all of `de` into `para` and flushes it; returns 0 or the errno.
int copiar_conteudo(int de, int para) {
  char bloco[1 << 16];
  for (;;) {
    const ssize_t lido = ::read(de, bloco, sizeof bloco);
    if (lido < 0 && errno == EINTR) continue;
    if (lido < 0) return errno;
    if (lido == 0) break;
    // One write may take only part of the block: with 65536 bytes read and 40000 accepted, the
    // next round writes the other 25536 from offset 40000.
    for (ssize_t feito = 0; feito < lido;) {
      const ssize_t n = ::write(para, bloco + feito, static_cast<size_t>(lido - feito));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return errno;
      feito += n;
    }
  }
  // mover_copiando deletes the source after the copy, so the data must have reached the disk
  // before success is reported.
  return ::fsync(para) == 0 ? 0 : errno;
}

// Moves `origem` into `pasta` under the first free name among
// nome_numerado(base, extensao, 0), 1, 2...
fs::path mover_para_nome_livre(const fs::path& origem, const fs::path& pasta,
                               std::string_view base, std::string_view extensao) {
  // The move itself is the test for a free name. Checking first and moving later would leave a gap
  // in which another process could take the name.
  const std::string nome = usar_nome_livre(base, extensao, [&](const std::string& candidato) {
    return mover_sem_substituir(origem, pasta / candidato);
  });
  return pasta / nome;
}

}  // namespace

bool tem_extensao(std::string_view nome, std::span<const std::string_view> extensoes) {
  // Only the name is lowered, hence the rule that `extensoes` come in lower case: "FOTO.PNG"
  // matches ".png" but nothing matches ".PNG". An empty `extensoes` matches no file.
  const std::string baixo = comum::py_lower(nome);
  return std::any_of(extensoes.begin(), extensoes.end(),
                     [&](std::string_view ext) { return baixo.ends_with(ext); });
}

std::optional<std::vector<std::string>> listar_arquivos(
    const fs::path& pasta, std::span<const std::string_view> extensoes) {
  std::vector<std::string> nomes;
  try {
    for (auto& [nome, entrada] : entradas(pasta)) {
      if (tem_extensao(nome, extensoes) && entrada.is_regular_file()) nomes.push_back(nome);
    }
  } catch (const fs::filesystem_error&) {
    return std::nullopt;
  }
  // Comparing UTF-8 bytes gives code point order, so capitals come before small letters: "B.png"
  // precedes "a.png".
  std::sort(nomes.begin(), nomes.end());
  return nomes;
}

std::vector<std::string> listar_subpastas(const fs::path& raiz, std::string_view lixeira) {
  // The root is placed before the sort and stays outside it, and this one-element list is also the
  // answer when the root cannot be read.
  std::vector<std::string> pastas{""};
  std::vector<std::pair<std::string, fs::directory_entry>> lista;
  try {
    lista = entradas(raiz);
  } catch (const fs::filesystem_error&) {
    return pastas;
  }
  std::vector<std::pair<std::string, std::string>> ordenadas;  // (lower case, name)
  for (auto& [nome, entrada] : lista) {
    std::error_code erro;
    // The error_code form answers false for an entry that cannot be examined, so one bad entry
    // does not end the listing.
    if (nome != lixeira && entrada.is_directory(erro)) {
      ordenadas.emplace_back(comum::py_lower(nome), nome);
    }
  }
  // "Zebra", "azul", "Beta" come out as azul, Beta, Zebra. Stability is what keeps "Azul" and
  // "azul" in the system's order, since their keys are equal.
  std::stable_sort(ordenadas.begin(), ordenadas.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  for (auto& par : ordenadas) pastas.push_back(std::move(par.second));
  return pastas;
}

bool nome_de_pasta_valido(std::string_view nome) {
  // The length 4 is given explicitly because the set ends in a NUL; measured as a C string it
  // would stop there and NUL would be let through.
  return !nome.empty() && nome != "." && nome != ".." &&
         nome.find_first_of(std::string_view("/\\:\0", 4)) == std::string_view::npos;
}

std::string nome_numerado(std::string_view base, std::string_view extensao, int n) {
  std::string nome(base);
  if (n > 0) nome += "_" + std::to_string(n);
  nome += extensao;
  return nome;
}

std::string usar_nome_livre(std::string_view base, std::string_view extensao,
                            const std::function<bool(const std::string& nome)>& tentar) {
  for (int n = 0; n < LIMITE_NOMES; ++n) {
    std::string nome = nome_numerado(base, extensao, n);
    if (tentar(nome)) return nome;
  }
  throw std::system_error(std::make_error_code(std::errc::file_exists),
                          nome_numerado(base, extensao, 0));
}

bool mover_sem_substituir(const fs::path& origem, const fs::path& destino) {
  // Only EEXIST means "taken" and becomes false; EXDEV switches to copying, and anything else
  // throws. errno has to be read before another call can change it.
  if (comum::renomear_sem_substituir(origem, destino) == 0) return true;
  if (errno == EEXIST) return false;
  if (errno == EXDEV) return mover_copiando(origem, destino);
  falhar(errno, origem);
}

bool copiar_sem_substituir(const fs::path& origem, const fs::path& destino) {
  struct stat info {};
  // lstat does not follow links, so a broken link also counts as taken. This is just an early
  // exit: a name that appears later is caught by the rename below.
  if (::lstat(destino.c_str(), &info) == 0) return false;
  // O_NOFOLLOW makes a symbolic link as source fail, and O_NONBLOCK keeps the open of a FIFO from
  // waiting for a writer before the type check rejects it.
  Descritor de(::open(origem.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
  if (de.fd() < 0) falhar(errno, origem);
  // Asks the open descriptor, not the path, so type, permissions and times belong to the very file
  // that is read.
  if (::fstat(de.fd(), &info) != 0) falhar(errno, origem);
  if (!S_ISREG(info.st_mode)) falhar(EINVAL, origem);

  // The same folder means the same file system, which the final rename needs. mkstemp overwrites
  // the X characters in place, so `temporario` then holds the real name.
  std::string temporario = (destino.parent_path() / ".vorelian-copia-XXXXXX").string();
  Descritor para(::mkstemp(temporario.data()));
  if (para.fd() < 0) falhar(errno, destino);
  // mkstemp creates the file for its owner only, so the source's mode is set explicitly; fchmod is
  // not subject to the umask.
  int erro = ::fchmod(para.fd(), info.st_mode & 07777) == 0 ? 0 : errno;
  if (erro == 0) erro = copiar_conteudo(de.fd(), para.fd());
  const struct timespec tempos[2] = {info.st_atim, info.st_mtim};
  // Set after the content, because each write would renew the modification time.
  if (erro == 0 && ::futimens(para.fd(), tempos) != 0) erro = errno;
  if (para.fechar() != 0 && erro == 0) erro = errno;
  if (erro == 0 && comum::renomear_sem_substituir(temporario, destino) != 0) erro = errno;
  // Runs for EEXIST too, so losing the name to another process leaves no temporary behind. After a
  // successful rename the temporary name no longer exists.
  if (erro != 0) ::unlink(temporario.c_str());
  if (erro == EEXIST) return false;
  if (erro != 0) falhar(erro, destino);
  return true;
}

bool mover_copiando(const fs::path& origem, const fs::path& destino) {
  if (!copiar_sem_substituir(origem, destino)) return false;
  if (::unlink(origem.c_str()) != 0) {
    // Saved first, since the clean-up unlink below may overwrite errno.
    const int erro_origem = errno;
    ::unlink(destino.c_str());  // the source stays; no second copy is left behind
    falhar(erro_origem, origem);
  }
  return true;
}

fs::path mover_numerando(const fs::path& origem, const fs::path& pasta) {
  const auto [base, extensao] = comum::separar_extensao(origem.filename().string());
  return mover_para_nome_livre(origem, pasta, base, extensao);
}

fs::path mover_com_hora(const fs::path& origem, const fs::path& pasta, std::time_t agora) {
  const std::string nome = origem.filename().string();
  if (mover_sem_substituir(origem, pasta / nome)) return pasta / nome;
  const auto [base, extensao] = comum::separar_extensao(nome);
  // With `agora` 1700000000 and "foto.png" taken, the names tried are "foto_1700000000.png", then
  // "foto_1700000000_1.png".
  return mover_para_nome_livre(origem, pasta, base + "_" + std::to_string(agora), extensao);
}

std::vector<std::string> destinos_de_movimento(const fs::path& raiz, std::string_view lixeira,
                                               std::string_view atual) {
  std::vector<std::string> destinos = listar_subpastas(raiz, lixeira);
  std::erase(destinos, atual);
  return destinos;
}

fs::path mover_para_subpasta(const fs::path& raiz, std::string_view subpasta,
                             const fs::path& arquivo) {
  const fs::path pasta = subpasta.empty() ? raiz : raiz / subpasta;
  fs::create_directories(pasta);
  return mover_numerando(arquivo, pasta);
}

fs::path mover_para_lixeira(const fs::path& raiz, std::string_view lixeira, const fs::path& arquivo,
                            std::time_t agora) {
  fs::create_directories(raiz / lixeira);
  return mover_com_hora(arquivo, raiz / lixeira, agora);
}

fs::path restaurar_da_lixeira(const fs::path& raiz, const fs::path& arquivo, std::time_t agora) {
  return mover_com_hora(arquivo, raiz, agora);
}

void apagar_definitivamente(const fs::path& arquivo) {
  std::error_code erro;
  // A missing file sets no error here, so only a real failure reaches the throw. A symbolic link
  // is removed itself, not its target.
  fs::remove(arquivo, erro);
  if (erro) throw fs::filesystem_error("cannot delete", arquivo, erro);
}

}  // namespace vorelian::dados
