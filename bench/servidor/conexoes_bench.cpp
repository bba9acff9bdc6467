// The stand-in under slow connections: a normal client's answer time (p99
// over its requests, each on a connection of its own) while 2,000 other
// connections each trickle a request a byte at a time, beside the same
// client on the idle stand-in in the same run, printed as their ratio. The
// slow connections are kept at their number (one cut at the read deadline
// opens again), all on loopback; the run ends by itself, within half a minute.
//
// Usage: bench_conexoes [slow connections] [requests]   (default 2000 200)
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "servidor/servidor.h"

using Relogio = std::chrono::steady_clock;
using namespace std::chrono_literals;

namespace {

constexpr const char* CHAVE = "anonima";
constexpr auto ESPERA_RESPOSTA = 30s;  // a normal request that takes longer counts as this

// A connected loopback socket, or -1 when none could be made within 2 s.
int conectar(int porta) {
  const int sock = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
  if (sock < 0) return -1;
  sockaddr_in endereco{};
  endereco.sin_family = AF_INET;
  endereco.sin_port = htons(static_cast<uint16_t>(porta));
  endereco.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  int erro = ::connect(sock, reinterpret_cast<sockaddr*>(&endereco), sizeof endereco) == 0
                 ? 0
                 : errno;
  if (erro == EINPROGRESS) {
    pollfd espera{sock, POLLOUT, 0};
    socklen_t tamanho = sizeof erro;
    erro = ::poll(&espera, 1, 2000) == 1 &&
                   ::getsockopt(sock, SOL_SOCKET, SO_ERROR, &erro, &tamanho) == 0
               ? erro
               : ETIMEDOUT;
  }
  if (erro != 0) {
    ::close(sock);
    return -1;
  }
  return sock;
}

// One normal request on a connection of its own: seconds from connecting
// to the end of the answer (ESPERA_RESPOSTA when it does not come).
double um_pedido(int porta) {
  const auto inicio = Relogio::now();
  const auto ate = inicio + ESPERA_RESPOSTA;
  const int sock = conectar(porta);
  if (sock < 0) return std::chrono::duration<double>(ESPERA_RESPOSTA).count();
  const std::string pedido = std::string("GET /rest/v1/config_sistema?select=id HTTP/1.1\r\n") +
                             "Host: 127.0.0.1\r\napikey: " + CHAVE +
                             "\r\nAuthorization: Bearer " + CHAVE +
                             "\r\nConnection: close\r\n\r\n";
  ::send(sock, pedido.data(), pedido.size(), MSG_NOSIGNAL);
  char bloco[4096];
  bool fim = false;
  while (!fim && Relogio::now() < ate) {
    pollfd espera{sock, POLLIN, 0};
    if (::poll(&espera, 1, 100) <= 0) continue;
    fim = ::recv(sock, bloco, sizeof bloco, 0) <= 0;
  }
  ::close(sock);
  return std::chrono::duration<double>(std::min(Relogio::now(), ate) - inicio).count();
}

double p99(std::vector<double> tempos) {
  std::sort(tempos.begin(), tempos.end());
  return tempos[std::min(tempos.size() - 1, tempos.size() * 99 / 100)];
}

// `pedidos` requests 30 ms apart, so that they span the slow connections'
// read deadline (5 s) and the reopening after it.
std::vector<double> medir(int porta, int pedidos) {
  std::vector<double> tempos;
  for (int i = 0; i < pedidos; ++i) {
    tempos.push_back(um_pedido(porta));
    std::this_thread::sleep_for(30ms);
  }
  return tempos;
}

// `quantas` connections, each opened with a request's first line and then
// sent one header byte every 500 ms; one the server closes opens again.
class Lentas {
 public:
  Lentas(int porta, int quantas) : porta_(porta), socks_(quantas, -1) {
    for (int& sock : socks_) sock = abrir();
    thread_ = std::thread([this] { gotejar(); });
  }
  ~Lentas() {
    parar_ = true;
    thread_.join();
    for (const int sock : socks_)
      if (sock >= 0) ::close(sock);
  }
  int abertas() const {
    return static_cast<int>(std::count_if(socks_.begin(), socks_.end(), [](int s) { return s >= 0; }));
  }
  int reabertas() const { return reabertas_; }

 private:
  int abrir() {
    const int sock = conectar(porta_);
    const std::string inicio = "GET /rest/v1/config_sistema HTTP/1.1\r\nHost: x\r\n";
    if (sock >= 0 && ::send(sock, inicio.data(), inicio.size(), MSG_NOSIGNAL) < 0) {
      ::close(sock);
      return -1;
    }
    return sock;
  }
  void gotejar() {
    while (!parar_) {
      for (int& sock : socks_) {
        if (parar_) return;
        if (sock >= 0 && ::send(sock, "X", 1, MSG_NOSIGNAL | MSG_DONTWAIT) >= 0) continue;
        if (sock >= 0) ::close(sock);
        sock = abrir();
        ++reabertas_;
      }
      for (int i = 0; i < 5 && !parar_; ++i) std::this_thread::sleep_for(100ms);
    }
  }

  const int porta_;
  std::vector<int> socks_;
  std::atomic<bool> parar_ = false;
  std::atomic<int> reabertas_ = 0;
  std::thread thread_;
};

}  // namespace

int main(int argc, char** argv) {
  const int lentas = argc > 1 ? std::atoi(argv[1]) : 2000;
  const int pedidos = argc > 2 ? std::atoi(argv[2]) : 200;
  if (lentas <= 0 || lentas > 10000 || pedidos <= 0) {
    std::fprintf(stderr, "usage: bench_conexoes [slow connections <= 10000] [requests]\n");
    return 2;
  }
  // Both ends of every connection are in this process.
  rlimit limite{};
  ::getrlimit(RLIMIT_NOFILE, &limite);
  const rlim_t preciso = 2 * static_cast<rlim_t>(lentas) + 256;
  if (limite.rlim_cur < preciso) {
    limite.rlim_cur = std::min(limite.rlim_max, preciso);
    ::setrlimit(RLIMIT_NOFILE, &limite);
  }
  if (limite.rlim_cur < preciso) {
    std::fprintf(stderr, "open files limited to %llu, %llu needed\n",
                 static_cast<unsigned long long>(limite.rlim_cur),
                 static_cast<unsigned long long>(preciso));
    return 1;
  }

  vorelian::servidor::Servidor servidor({.chave_anonima = CHAVE, .chave_servico = "servico"});
  const int porta = servidor.iniciar();
  medir(porta, 10);  // warm-up
  const double ocioso = p99(medir(porta, pedidos));

  double carregado = 0;
  int abertas = 0, reabertas = 0;
  {
    Lentas lentos(porta, lentas);
    abertas = lentos.abertas();
    carregado = p99(medir(porta, pedidos));
    reabertas = lentos.reabertas();
  }
  std::printf("slow connections: %d open of %d (%d reopened after a cut)\n", abertas, lentas,
              reabertas);
  std::printf("normal client p99, idle stand-in: %.2f ms\n", ocioso * 1000);
  std::printf("normal client p99, under slow connections: %.2f ms\n", carregado * 1000);
  std::printf("ratio: %.2f\n", carregado / ocioso);
  return 0;
}
