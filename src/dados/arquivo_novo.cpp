#include "dados/arquivo_novo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>

namespace vorelian::dados {

namespace {

[[noreturn]] void falhar(int erro, const std::filesystem::path& caminho) {
  throw std::system_error(erro, std::generic_category(), caminho.string());
}

// Writes all of `dados` to `fd`; 0 or the errno of the failure.
int escrever_tudo(int fd, std::string_view dados) {
  for (size_t feito = 0; feito < dados.size();) {
    const ssize_t n = write(fd, dados.data() + feito, dados.size() - feito);
    if (n < 0 && errno != EINTR) return errno;
    if (n > 0) feito += static_cast<size_t>(n);
  }
  return 0;
}

// The common path: `preencher` writes the content to the hidden temporary
// file and answers 0 or an errno.
template <typename Preencher>
bool criar_com(const std::filesystem::path& destino, Preencher preencher) {
  std::string temporario = (destino.parent_path() / ".vorelian-novo-XXXXXX").string();
  const int fd = mkstemp(temporario.data());
  if (fd < 0) falhar(errno, destino);
  int erro = 0;
  if (fchmod(fd, 0644) != 0) erro = errno;  // mkstemp makes it private
  if (erro == 0) erro = preencher(fd);
  if (erro == 0 && fsync(fd) != 0) erro = errno;
  if (close(fd) != 0 && erro == 0) erro = errno;
  // link() fails with EEXIST on any existing name, symbolic links included.
  if (erro == 0 && link(temporario.c_str(), destino.c_str()) != 0) erro = errno;
  unlink(temporario.c_str());
  if (erro == EEXIST) return false;
  if (erro != 0) falhar(erro, destino);
  return true;
}

}  // namespace

bool criar_arquivo_novo(const std::filesystem::path& destino, std::string_view conteudo) {
  return criar_com(destino, [&](int fd) { return escrever_tudo(fd, conteudo); });
}

bool copiar_para_arquivo_novo(const std::filesystem::path& destino,
                              const std::filesystem::path& origem) {
  const int entrada = open(origem.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (entrada < 0) falhar(errno, origem);
  const bool criado = [&] {
    try {
      return criar_com(destino, [&](int fd) {
        char bloco[64 * 1024];
        for (;;) {
          const ssize_t n = read(entrada, bloco, sizeof bloco);
          if (n < 0 && errno == EINTR) continue;
          if (n < 0) return errno;
          if (n == 0) return 0;
          if (int erro = escrever_tudo(fd, std::string_view(bloco, static_cast<size_t>(n))))
            return erro;
        }
      });
    } catch (...) {
      close(entrada);
      throw;
    }
  }();
  close(entrada);
  return criado;
}

}  // namespace vorelian::dados
