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

}  // namespace

bool criar_arquivo_novo(const std::filesystem::path& destino, std::string_view conteudo) {
  std::string temporario = (destino.parent_path() / ".vorelian-novo-XXXXXX").string();
  const int fd = mkstemp(temporario.data());
  if (fd < 0) falhar(errno, destino);
  int erro = 0;
  if (fchmod(fd, 0644) != 0) erro = errno;  // mkstemp makes it private
  for (size_t feito = 0; erro == 0 && feito < conteudo.size();) {
    const ssize_t n = write(fd, conteudo.data() + feito, conteudo.size() - feito);
    if (n < 0 && errno != EINTR) erro = errno;
    if (n > 0) feito += static_cast<size_t>(n);
  }
  if (erro == 0 && fsync(fd) != 0) erro = errno;
  if (close(fd) != 0 && erro == 0) erro = errno;
  // link() fails with EEXIST on any existing name, symbolic links included.
  if (erro == 0 && link(temporario.c_str(), destino.c_str()) != 0) erro = errno;
  unlink(temporario.c_str());
  if (erro == EEXIST) return false;
  if (erro != 0) falhar(erro, destino);
  return true;
}

}  // namespace vorelian::dados
