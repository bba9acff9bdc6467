// A connection's requests are read through a stream of our own that knows the
// current request's deadline; waits are cut into short slices so that a
// stopping server never waits for a client.
#include "servidor/conexao.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <malloc.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <tuple>
#include <utility>

namespace vorelian::servidor {

namespace {

using Relogio = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr milliseconds FATIA{50};

// A request that read more than this gives its memory back to the system
// once answered: freed memory otherwise stays with the thread's arena.
constexpr size_t LIDOS_DEVOLVER_MEMORIA = 1 << 20;

// What a refused body's client may still send, read and dropped for this
// long before the connection closes, so that it reads the refusal instead of
// a reset connection.
constexpr milliseconds PRAZO_DESCARTE{1000};

// Set by the request handlers on the connection's thread: the request's body
// was refused unread, so the connection cannot serve another request.
thread_local bool corpo_recusado = false;

// Each connection on a thread of its own, at most `maximo` at once.
class ThreadPorConexao : public httplib::TaskQueue {
 public:
  explicit ThreadPorConexao(size_t maximo) : maximo_(maximo) {}

  void enqueue(std::function<void()> tarefa) override {
    {
      std::unique_lock trava(estado_);
      mudou_.wait(trava, [this] { return ativas_ < maximo_; });
      ++ativas_;
    }
    try {
      std::thread([this, tarefa] {
        tarefa();
        terminou();
      }).detach();
    } catch (const std::system_error&) {
      // No thread to be had: served here, the others waiting meanwhile.
      tarefa();
      terminou();
    }
  }

  // Waits for every connection's thread to be done with this object.
  void shutdown() override {
    std::unique_lock trava(estado_);
    mudou_.wait(trava, [this] { return ativas_ == 0; });
  }

 private:
  void terminou() {
    std::lock_guard trava(estado_);
    --ativas_;
    mudou_.notify_all();
  }

  const size_t maximo_;
  std::mutex estado_;
  std::condition_variable mudou_;
  size_t ativas_ = 0;
};

// Waits until `sock` is ready for `eventos`. False when `ate` passes first,
// the socket fails or the server stops (`escuta`, its listening socket,
// turns invalid).
bool esperar(int sock, short eventos, Relogio::time_point ate,
             const std::atomic<socket_t>& escuta) {
  while (escuta != INVALID_SOCKET) {
    auto falta = std::chrono::duration_cast<milliseconds>(ate - Relogio::now());
    if (falta.count() <= 0) return false;
    pollfd pedido{sock, eventos, 0};
    int pronto = ::poll(&pedido, 1, static_cast<int>(std::min(falta, FATIA).count()));
    if (pronto > 0) return (pedido.revents & (eventos | POLLHUP | POLLERR)) != 0;
    if (pronto < 0 && errno != EINTR) return false;
  }
  return false;
}

std::pair<std::string, int> endereco(int sock, bool remoto) {
  sockaddr_storage endereco{};
  socklen_t tamanho = sizeof endereco;
  auto* bruto = reinterpret_cast<sockaddr*>(&endereco);
  if ((remoto ? ::getpeername(sock, bruto, &tamanho) : ::getsockname(sock, bruto, &tamanho)) != 0)
    return {"", 0};
  char texto[INET6_ADDRSTRLEN] = "";
  if (endereco.ss_family == AF_INET) {
    auto* v4 = reinterpret_cast<sockaddr_in*>(&endereco);
    ::inet_ntop(AF_INET, &v4->sin_addr, texto, sizeof texto);
    return {texto, ntohs(v4->sin_port)};
  }
  if (endereco.ss_family == AF_INET6) {
    auto* v6 = reinterpret_cast<sockaddr_in6*>(&endereco);
    ::inet_ntop(AF_INET6, &v6->sin6_addr, texto, sizeof texto);
    return {texto, ntohs(v6->sin6_port)};
  }
  return {"", 0};
}

// A socket whose reads fail once the current request's deadline has passed.
// Reads are buffered: the library reads header lines a byte at a time.
class FluxoComPrazo : public httplib::Stream {
 public:
  FluxoComPrazo(int sock, milliseconds espera_escrita, const std::atomic<socket_t>& escuta)
      : sock_(sock), espera_escrita_(espera_escrita), escuta_(escuta) {}

  void iniciar_prazo(milliseconds prazo) { prazo_ = Relogio::now() + prazo; }

  // Bytes taken from the socket since the last call.
  size_t tomar_lidos() { return std::exchange(lidos_, 0); }

  bool is_readable() const override {
    return inicio_ < fim_ || esperar(sock_, POLLIN, prazo_, escuta_);
  }
  bool is_writable() const override {
    return esperar(sock_, POLLOUT, Relogio::now() + espera_escrita_, escuta_);
  }

  ssize_t read(char* destino, size_t tamanho) override {
    if (inicio_ == fim_) {
      if (!esperar(sock_, POLLIN, prazo_, escuta_)) return -1;
      ssize_t lidos;
      do {
        lidos = ::recv(sock_, buffer_, sizeof buffer_, 0);
      } while (lidos < 0 && errno == EINTR);
      if (lidos <= 0) return lidos;
      lidos_ += static_cast<size_t>(lidos);
      inicio_ = 0;
      fim_ = static_cast<size_t>(lidos);
    }
    size_t n = std::min(tamanho, fim_ - inicio_);
    std::memcpy(destino, buffer_ + inicio_, n);
    inicio_ += n;
    return static_cast<ssize_t>(n);
  }

  ssize_t write(const char* origem, size_t tamanho) override {
    if (!is_writable()) return -1;
    ssize_t escritos;
    do {
      escritos = ::send(sock_, origem, tamanho, MSG_NOSIGNAL);
    } while (escritos < 0 && errno == EINTR);
    return escritos;
  }

  void get_remote_ip_and_port(std::string& ip, int& porta) const override {
    std::tie(ip, porta) = endereco(sock_, true);
  }
  void get_local_ip_and_port(std::string& ip, int& porta) const override {
    std::tie(ip, porta) = endereco(sock_, false);
  }
  socket_t socket() const override { return sock_; }

 private:
  int sock_;
  milliseconds espera_escrita_;
  const std::atomic<socket_t>& escuta_;  // the listening socket; invalid once stopping
  Relogio::time_point prazo_ = Relogio::now();
  char buffer_[16 * 1024];
  size_t inicio_ = 0, fim_ = 0;  // the unread bytes of buffer_
  size_t lidos_ = 0;
};

// Reads and drops what the client still sends, until it closes or `prazo`
// passes.
void descartar_entrada(int sock, milliseconds prazo, const std::atomic<socket_t>& escuta) {
  ::shutdown(sock, SHUT_WR);
  const Relogio::time_point ate = Relogio::now() + prazo;
  char lixo[16 * 1024];
  while (esperar(sock, POLLIN, ate, escuta)) {
    if (::recv(sock, lixo, sizeof lixo, 0) <= 0) return;
  }
}

}  // namespace

ServidorHttp::ServidorHttp(milliseconds prazo_leitura) : prazo_leitura_(prazo_leitura) {
  new_task_queue = [] { return new ThreadPorConexao(CONEXOES_SIMULTANEAS); };
}

void ServidorHttp::limitar_corpo(std::function<size_t(const httplib::Request&)> limite,
                                 size_t maior) {
  limite_corpo_ = std::move(limite);
  set_payload_max_length(maior);
  // Both run once the line and headers are read, before any body byte. A
  // body of unannounced length (chunked) is refused: its size would only be
  // known once it had been held.
  const auto excede = [this](const httplib::Request& req) {
    if (req.has_header("Transfer-Encoding")) return true;
    return req.has_header("Content-Length") &&
           req.get_header_value<uint64_t>("Content-Length") > limite_corpo_(req);
  };
  set_expect_100_continue_handler(
      [excede](const httplib::Request& req, httplib::Response& res) {
        if (!excede(req)) return 100;
        corpo_recusado = true;
        res.status = 413;
        return 413;
      });
  set_pre_routing_handler([excede](const httplib::Request& req, httplib::Response& res) {
    if (!excede(req)) return HandlerResponse::Unhandled;
    corpo_recusado = true;
    res.status = 413;
    return HandlerResponse::Handled;
  });
}

bool ServidorHttp::process_and_close_socket(socket_t sock) {
  FluxoComPrazo fluxo(sock, std::chrono::seconds(write_timeout_sec_), svr_sock_);
  bool atendida = false;
  for (size_t restantes = keep_alive_max_count_; restantes > 0; --restantes) {
    // An idle keep-alive connection waits for its next request this long.
    fluxo.iniciar_prazo(std::chrono::seconds(keep_alive_timeout_sec_));
    if (!fluxo.is_readable()) break;
    fluxo.iniciar_prazo(prazo_leitura_);
    bool fechada = false;
    corpo_recusado = false;
    atendida = process_request(fluxo, restantes == 1, fechada, nullptr);
    if (fluxo.tomar_lidos() > LIDOS_DEVOLVER_MEMORIA) ::malloc_trim(0);
    if (corpo_recusado) {
      descartar_entrada(sock, PRAZO_DESCARTE, svr_sock_);
      break;
    }
    if (!atendida || fechada) break;
  }
  ::shutdown(sock, SHUT_RDWR);
  ::close(sock);
  return atendida;
}

}  // namespace vorelian::servidor
