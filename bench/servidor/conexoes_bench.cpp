// The stand-in under strangers' slow connections: a normal client's answer
// time (p99 over its package uploads, each on a connection of its own) while
// 40 other clients trickle bodies (a byte every 250 ms, reconnecting when
// cut), and while 5,000 other connections each sent one byte (reopened when
// cut), beside the same client on the idle stand-in in the same run. Prints
// each ratio to the idle p99 and the uploads refused; fails when a ratio
// passes 20 or any upload is refused. All on loopback; the run ends by
// itself, within a minute.
//
// Usage: bench_conexoes [one-byte connections] [uploads]   (default 5000 200)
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
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "servidor/servidor.h"

using Relogio = std::chrono::steady_clock;
using namespace std::chrono_literals;

namespace {

constexpr const char* CHAVE = "anonima";
constexpr auto ESPERA_RESPOSTA = 30s;  // an upload that takes longer counts as this
constexpr size_t PACOTE = 64 * 1024;   // a small package: its body is read by a worker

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

// Sends `texto` whole on a non-blocking socket before `ate`.
bool enviar_tudo(int sock, const std::string& texto, Relogio::time_point ate) {
  for (size_t enviados = 0; enviados < texto.size();) {
    const ssize_t n =
        ::send(sock, texto.data() + enviados, texto.size() - enviados, MSG_NOSIGNAL);
    if (n > 0) {
      enviados += static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return false;
    pollfd espera{sock, POLLOUT, 0};
    if (Relogio::now() >= ate || ::poll(&espera, 1, 100) < 0) return false;
  }
  return true;
}

std::string cabeca_envio(const std::string& objeto, size_t tamanho) {
  return "POST /storage/v1/object/experimentos-lab/g/" + objeto + " HTTP/1.1\r\n" +
         "Host: 127.0.0.1\r\napikey: " + CHAVE + "\r\nAuthorization: Bearer " + CHAVE +
         "\r\nContent-Type: application/octet-stream\r\nx-upsert: true\r\nContent-Length: " +
         std::to_string(tamanho) + "\r\n";
}

struct Medida {
  double segundos;
  bool aceito;  // answered 200
};

// One package upload on a connection of its own: seconds from connecting to
// the end of the answer (ESPERA_RESPOSTA when it does not come).
Medida um_envio(int porta) {
  static const std::string pedido =
      cabeca_envio("normal.bin", PACOTE) + "Connection: close\r\n\r\n" + std::string(PACOTE, 'p');
  const auto inicio = Relogio::now();
  const auto ate = inicio + ESPERA_RESPOSTA;
  const int sock = conectar(porta);
  if (sock < 0) return {std::chrono::duration<double>(ESPERA_RESPOSTA).count(), false};
  std::string resposta;
  if (enviar_tudo(sock, pedido, ate)) {
    char bloco[4096];
    for (bool fim = false; !fim && Relogio::now() < ate;) {
      pollfd espera{sock, POLLIN, 0};
      if (::poll(&espera, 1, 100) <= 0) continue;
      const ssize_t n = ::recv(sock, bloco, sizeof bloco, 0);
      if (n > 0) resposta.append(bloco, static_cast<size_t>(n));
      fim = n <= 0;
    }
  }
  ::close(sock);
  return {std::chrono::duration<double>(std::min(Relogio::now(), ate) - inicio).count(),
          resposta.starts_with("HTTP/1.1 200")};
}

struct Resultado {
  double p99;
  int recusados;
};

// `pedidos` uploads 30 ms apart.
Resultado medir(int porta, int pedidos) {
  std::vector<double> tempos;
  int recusados = 0;
  for (int i = 0; i < pedidos; ++i) {
    const Medida medida = um_envio(porta);
    tempos.push_back(medida.segundos);
    if (!medida.aceito) ++recusados;
    std::this_thread::sleep_for(30ms);
  }
  std::sort(tempos.begin(), tempos.end());
  return {tempos[std::min(tempos.size() - 1, tempos.size() * 99 / 100)], recusados};
}

// `quantas` connections opened with `inicio` and kept at their number from
// one thread: every `pausa`, `manter` is called on each (false: it was cut)
// and a cut one opens again.
class Estranhos {
 public:
  Estranhos(int porta, int quantas, std::string inicio, std::chrono::milliseconds pausa,
            std::function<bool(int)> manter)
      : porta_(porta), inicio_(std::move(inicio)), socks_(quantas, -1), manter_(std::move(manter)) {
    for (int& sock : socks_) sock = abrir();
    thread_ = std::thread([this, pausa] {
      while (!parar_) {
        for (int& sock : socks_) {
          if (parar_) return;
          if (sock >= 0 && manter_(sock)) continue;
          if (sock >= 0) ::close(sock);
          sock = abrir();
          ++reabertas_;
        }
        for (auto dormido = 0ms; dormido < pausa && !parar_; dormido += 50ms)
          std::this_thread::sleep_for(50ms);
      }
    });
  }
  ~Estranhos() {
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
    if (sock >= 0 && ::send(sock, inicio_.data(), inicio_.size(), MSG_NOSIGNAL) < 0) {
      ::close(sock);
      return -1;
    }
    return sock;
  }

  const int porta_;
  const std::string inicio_;
  std::vector<int> socks_;
  const std::function<bool(int)> manter_;
  std::atomic<bool> parar_ = false;
  std::atomic<int> reabertas_ = 0;
  std::thread thread_;
};

// Sends one more byte of the body.
bool gotejar(int sock) { return ::send(sock, "x", 1, MSG_NOSIGNAL | MSG_DONTWAIT) == 1; }

// Still open: the server neither closed it nor answered.
bool ainda_aberta(int sock) {
  char lixo;
  const ssize_t n = ::recv(sock, &lixo, 1, MSG_DONTWAIT | MSG_PEEK);
  return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
}

bool relatar(const char* carga, const Resultado& idle, const Resultado& sob, const Estranhos& e) {
  const double razao = sob.p99 / idle.p99;
  std::printf("%s: %d open, %d reopened after a cut\n", carga, e.abertas(), e.reabertas());
  std::printf("  normal upload p99 %.2f ms, ratio to idle %.2f, refused %d\n", sob.p99 * 1000,
              razao, sob.recusados);
  return razao <= 20 && sob.recusados == 0;
}

}  // namespace

int main(int argc, char** argv) {
  const int lentas = argc > 1 ? std::atoi(argv[1]) : 5000;
  const int pedidos = argc > 2 ? std::atoi(argv[2]) : 200;
  if (lentas <= 0 || lentas > 10000 || pedidos <= 0) {
    std::fprintf(stderr, "usage: bench_conexoes [one-byte connections <= 10000] [uploads]\n");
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
  const Resultado idle = medir(porta, pedidos);
  std::printf("normal upload p99, idle stand-in: %.2f ms, refused %d\n", idle.p99 * 1000,
              idle.recusados);
  bool bom = idle.recusados == 0;
  {
    Estranhos corpos(porta, 40, cabeca_envio("lento.bin", 1 << 20) + "\r\n", 250ms, gotejar);
    bom = relatar("40 trickling bodies", idle, medir(porta, pedidos), corpos) && bom;
  }
  {
    Estranhos um_byte(porta, lentas, "G", 500ms, ainda_aberta);
    char titulo[64];
    std::snprintf(titulo, sizeof titulo, "%d one-byte connections", lentas);
    bom = relatar(titulo, idle, medir(porta, pedidos), um_byte) && bom;
  }
  if (!bom) std::printf("FAILED: a ratio passed 20 or an upload was refused\n");
  return bom ? 0 : 1;
}
