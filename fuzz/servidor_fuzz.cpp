// Any bytes as what one client sends the local stand-in of the backend over a
// connection of its own: the stand-in answers with HTTP or hangs up, never
// crashes, and stays up for the next client. Its keys are "a" (anonymous)
// and "s" (service); the seeds hold requests that use them.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "servidor/servidor.h"

using namespace vorelian;

namespace {

int porta = 0;

int conectar() {
  const int sock = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in endereco{};
  endereco.sin_family = AF_INET;
  endereco.sin_port = htons(static_cast<uint16_t>(porta));
  endereco.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(sock, reinterpret_cast<sockaddr*>(&endereco), sizeof endereco) != 0) std::abort();
  return sock;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  static servidor::Servidor servidor({.chave_anonima = "a", .chave_servico = "s"});
  porta = servidor.iniciar();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t tamanho) {
  const int sock = conectar();
  for (size_t feito = 0; feito < tamanho;) {
    const ssize_t n = ::send(sock, bytes + feito, tamanho - feito, MSG_NOSIGNAL);
    if (n <= 0) break;  // hung up on us before the end
    feito += static_cast<size_t>(n);
  }
  ::shutdown(sock, SHUT_WR);
  std::string resposta;
  char bloco[4096];
  ssize_t n;
  while ((n = ::recv(sock, bloco, sizeof bloco, 0)) > 0)
    resposta.append(bloco, static_cast<size_t>(n));
  ::close(sock);
  if (!resposta.empty() && !resposta.starts_with("HTTP/1.1 ")) std::abort();
  return 0;
}
