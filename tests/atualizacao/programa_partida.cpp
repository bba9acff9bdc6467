// A stand-in for the program in the update tests: its start does what the
// program's start does about updates (partida.h), then it appends to a file
// which version it is, read from the mark the test appended to its own
// executable ("\nversao=<name>\n"), and whether the installation was free
// (" ocupada": another start was updating it; " bloqueada": another process
// held it with nothing due).
// Arguments: the installation folder, the file to append to, and the wait
// for another start's hold in milliseconds.
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>

#include "atualizacao/partida.h"

namespace {

// The text after the last "versao=" near the end of this process's executable.
std::string minha_versao() {
  const int fd = ::open("/proc/self/exe", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return "?";
  char fim[64] = {};
  ::lseek(fd, -static_cast<off_t>(sizeof fim), SEEK_END);
  const ssize_t n = ::read(fd, fim, sizeof fim);
  ::close(fd);
  const std::string texto(fim, n > 0 ? static_cast<size_t>(n) : 0);
  const size_t marca = texto.rfind("versao=");
  if (marca == std::string::npos) return "?";
  const std::string versao = texto.substr(marca + 7);
  return versao.substr(0, versao.find('\n'));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) return 2;
  const auto partida = vorelian::atualizacao::retomar_na_partida(
      argv[1], argv, std::chrono::milliseconds(std::stoi(argv[3])));
  using vorelian::atualizacao::Partida;
  std::ofstream(argv[2], std::ios::app)
      << minha_versao()
      << (partida == Partida::ocupada ? " ocupada" : partida == Partida::bloqueada ? " bloqueada" : "")
      << '\n';
  return partida == Partida::seguir ? 0 : 3;
}
