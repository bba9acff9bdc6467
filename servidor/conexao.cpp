// A connection's requests are read through a stream of our own that knows the
// current request's deadline; waits are cut into short slices so that a
// stopping server never waits for a client. The stream takes in a request's
// whole line and headers before the HTTP library reads any of it, which is
// where their size is capped: the library itself keeps every header it is
// sent.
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
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <tuple>
#include <utility>

#include "servidor/resposta.h"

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

// The stream's buffer, which holds the whole of a request's line and headers.
constexpr size_t TAMANHO_BUFFER = ServidorHttp::CABECA_MAXIMA;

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
// turns invalid). A socket already ready counts even past `ate`: a thread
// that ran late must not refuse what the client sent in time.
bool esperar(int sock, short eventos, Relogio::time_point ate,
             const std::atomic<socket_t>& escuta) {
  while (escuta != INVALID_SOCKET) {
    const auto falta = std::max(std::chrono::duration_cast<milliseconds>(ate - Relogio::now()),
                                milliseconds(0));
    pollfd pedido{sock, eventos, 0};
    const int pronto = ::poll(&pedido, 1, static_cast<int>(std::min(falta, FATIA).count()));
    if (pronto > 0) return (pedido.revents & (eventos | POLLHUP | POLLERR)) != 0;
    if (pronto < 0 && errno != EINTR) return false;
    if (falta.count() == 0) return false;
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

  enum class Cabeca { completa, excedida, interrompida };

  // Takes in the next request's line and headers, up to the blank line that
  // ends them, before anything of it is read: `excedida` when they do not
  // fit in the buffer, `interrompida` when the client stops sending, closes
  // or misses the deadline first.
  Cabeca ler_cabeca() {
    std::memmove(buffer_, buffer_ + inicio_, fim_ - inicio_);
    fim_ -= inicio_;
    inicio_ = 0;
    size_t examinados = 0;
    for (;;) {
      // The library ends the headers at the first line that is "\r\n" alone.
      const std::string_view lidos(buffer_, fim_);
      if (lidos.find("\n\r\n", examinados < 2 ? 0 : examinados - 2) != std::string_view::npos)
        return Cabeca::completa;
      examinados = fim_;
      if (fim_ == sizeof buffer_) return Cabeca::excedida;
      if (!esperar(sock_, POLLIN, prazo_, escuta_)) return Cabeca::interrompida;
      const ssize_t n = receber(buffer_ + fim_, sizeof buffer_ - fim_);
      if (n <= 0) return Cabeca::interrompida;
      fim_ += static_cast<size_t>(n);
    }
  }

  // Writes all of `texto`; false when the client stops reading first.
  bool escrever_tudo(std::string_view texto) {
    while (!texto.empty()) {
      const ssize_t n = write(texto.data(), texto.size());
      if (n <= 0) return false;
      texto.remove_prefix(static_cast<size_t>(n));
    }
    return true;
  }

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
      const ssize_t lidos = receber(buffer_, sizeof buffer_);
      if (lidos <= 0) return lidos;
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
  // One recv into `destino`, retried when a signal cuts it, counted in lidos_.
  ssize_t receber(char* destino, size_t tamanho) {
    ssize_t n;
    do {
      n = ::recv(sock_, destino, tamanho, 0);
    } while (n < 0 && errno == EINTR);
    if (n > 0) lidos_ += static_cast<size_t>(n);
    return n;
  }

  int sock_;
  milliseconds espera_escrita_;
  const std::atomic<socket_t>& escuta_;  // the listening socket; invalid once stopping
  Relogio::time_point prazo_ = Relogio::now();
  char buffer_[TAMANHO_BUFFER];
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

// The answer to a request whose line and headers are over the cap, written
// here because the library never sees that request.
std::string resposta_cabeca_excedida() {
  const Saida saida =
      saida_erro(ErroApi(431, "HTTP",
                         "the request line and headers are over " +
                             std::to_string(ServidorHttp::CABECA_MAXIMA / 1024) + " KiB"));
  return "HTTP/1.1 431 Request Header Fields Too Large\r\nContent-Type: " + saida.tipo +
         "\r\nContent-Length: " + std::to_string(saida.corpo.size()) +
         "\r\nConnection: close\r\n\r\n" + saida.corpo;
}

// The length a request announces, when it can be trusted: every
// Content-Length header must carry the same plain decimal number, or the
// body's end (and so where a next request starts) is in doubt. nullopt for
// such a request; 0 when there is no header.
std::optional<uint64_t> comprimento_declarado(const httplib::Request& req) {
  const size_t quantos = req.get_header_value_count("Content-Length");
  if (quantos == 0) return 0;
  const std::string primeiro = req.get_header_value("Content-Length", 0);
  for (size_t i = 1; i < quantos; ++i)
    if (req.get_header_value("Content-Length", i) != primeiro) return std::nullopt;
  const bool decimal =
      !primeiro.empty() && primeiro.size() <= 19 &&
      std::all_of(primeiro.begin(), primeiro.end(), [](char c) { return c >= '0' && c <= '9'; });
  if (!decimal) return std::nullopt;
  return std::stoull(primeiro);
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
  // known once it had been held. 0 lets the request through.
  const auto recusa = [this](const httplib::Request& req) {
    const std::optional<uint64_t> comprimento = comprimento_declarado(req);
    if (!comprimento) return 400;
    if (req.has_header("Transfer-Encoding") || *comprimento > limite_corpo_(req)) return 413;
    return 0;
  };
  set_expect_100_continue_handler([recusa](const httplib::Request& req, httplib::Response& res) {
    const int status = recusa(req);
    if (status == 0) return 100;
    corpo_recusado = true;
    res.status = status;
    return status;
  });
  set_pre_routing_handler([recusa](const httplib::Request& req, httplib::Response& res) {
    const int status = recusa(req);
    if (status == 0) return HandlerResponse::Unhandled;
    corpo_recusado = true;
    res.status = status;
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
    const FluxoComPrazo::Cabeca cabeca = fluxo.ler_cabeca();
    if (cabeca == FluxoComPrazo::Cabeca::interrompida) break;
    if (cabeca == FluxoComPrazo::Cabeca::excedida) {
      fluxo.escrever_tudo(resposta_cabeca_excedida());
      descartar_entrada(sock, PRAZO_DESCARTE, svr_sock_);
      break;
    }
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
