// Connections wait in the waiting room (antessala.h) until a request is in;
// a pool of workers then serves it through a stream of our own that knows the
// request's deadline, and hands the connection back with what of the answer
// the socket did not take at once: the room sends it, then has the
// connection wait for its next request, close, or drop what a refused
// request still sends. Waits are cut into short slices so that a stopping
// server never waits for a client.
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
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <tuple>
#include <utility>

#include "servidor/antessala.h"
#include "servidor/resposta.h"

namespace vorelian::servidor {

namespace {

using Relogio = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr milliseconds FATIA{50};

// A request that read or wrote more than this gives its memory back to the
// system once answered: freed memory otherwise stays with the thread's arena.
constexpr size_t LIDOS_DEVOLVER_MEMORIA = 1 << 20;

// What a refused body's client may still send, read and dropped for this
// long before the connection closes, so that it reads the refusal instead of
// a reset connection.
constexpr milliseconds PRAZO_DESCARTE{1000};

// How long a client may read none of its answer before it is cut off.
constexpr milliseconds PRAZO_ESCRITA{2000};

// An answer's bytes a connection may leave to the room; a worker whose
// answer is larger waits for the client to read the rest.
constexpr size_t POR_ENVIAR_POR_CONEXAO = 32 << 20;

// A body still arriving at less than this rate is dropped when another
// needs its worker. Its rate counts a second of it at this rate before its
// reading began, so that one just begun is judged on what it sends, without
// a grace that strangers reconnecting at once would keep renewed.
constexpr double TAXA_MINIMA = 16 * 1024;  // bytes a second

// Set by the request handlers on the worker serving it: the request's body
// was refused unread, so the connection cannot serve another request.
thread_local bool corpo_recusado = false;

// What one read from the socket takes at most.
constexpr size_t TAMANHO_LEITURA = 16 * 1024;

// Connections the kernel keeps ready for the accepting thread (the system
// caps it further).
constexpr int FILA_DE_ESCUTA = 4096;

// Workers serving requests that are in; the waiting room holds the rest.
constexpr size_t TRABALHADORES = 64;
// Of them, those that may be reading a body that was not in yet.
constexpr size_t TRABALHADORES_COM_CORPO = 16;

// Waits until `sock` is ready for `eventos`. False when `ate` passes first,
// the socket fails or the server stops (`escuta`, its listening socket,
// turns invalid). A socket already ready counts even past `ate`: a thread
// that ran late must not refuse what the client sent in time.
// `cortado`, when given and set, ends the wait as well.
bool esperar(int sock, short eventos, Relogio::time_point ate,
             const std::atomic<socket_t>& escuta,
             const std::atomic<bool>* cortado = nullptr) {
  while (escuta != INVALID_SOCKET && !(cortado && *cortado)) {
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

}  // namespace

// A body still to arrive on a worker: how fast it comes, and whether it was
// dropped to make way for another.
struct CorpoEmCurso {
  std::atomic<size_t> lidos = 0;
  std::atomic<bool> cortado = false;
  bool servido = false;  // a worker reads it; under the workers' lock
  Relogio::time_point inicio;
};

namespace {

// A socket whose reads fail once the current request's deadline has passed,
// or once its body is dropped. Reads are buffered: the library reads header
// lines a byte at a time. Writes go out as far as the socket takes them at
// once; the rest is kept for the waiting room to send.
class FluxoComPrazo : public httplib::Stream {
 public:
  // `recebidos`: what the connection sent that is read before the socket.
  FluxoComPrazo(int sock, milliseconds espera_escrita, const std::atomic<socket_t>& escuta,
                std::string recebidos, CorpoEmCurso* corpo)
      : sock_(sock),
        espera_escrita_(espera_escrita),
        escuta_(escuta),
        buffer_(std::move(recebidos)),
        corpo_(corpo) {}

  void iniciar_prazo(milliseconds prazo) { prazo_ = Relogio::now() + prazo; }

  // What was received and not read, for the connection's next request.
  std::string tomar_restantes() { return buffer_.substr(inicio_); }

  // Bytes taken from the socket since the last call.
  size_t tomar_lidos() { return std::exchange(lidos_, 0); }

  // What was written and the socket did not take yet.
  std::string tomar_por_enviar() { return std::exchange(por_enviar_, {}); }
  // Bytes written in all.
  size_t escritos() const { return escritos_; }

  bool is_readable() const override {
    return inicio_ < buffer_.size() || esperar(sock_, POLLIN, prazo_, escuta_, cortado());
  }
  bool is_writable() const override { return escuta_ != INVALID_SOCKET; }

  ssize_t read(char* destino, size_t tamanho) override {
    if (inicio_ == buffer_.size()) {
      if (!esperar(sock_, POLLIN, prazo_, escuta_, cortado())) return -1;
      buffer_.resize(TAMANHO_LEITURA);
      inicio_ = 0;
      const ssize_t lidos = receber(buffer_.data(), buffer_.size());
      buffer_.resize(lidos > 0 ? static_cast<size_t>(lidos) : 0);
      if (lidos <= 0) return lidos;
    }
    size_t n = std::min(tamanho, buffer_.size() - inicio_);
    std::memcpy(destino, buffer_.data() + inicio_, n);
    inicio_ += n;
    return static_cast<ssize_t>(n);
  }

  ssize_t write(const char* origem, size_t tamanho) override {
    if (escuta_ == INVALID_SOCKET) return -1;
    std::string_view texto(origem, tamanho);
    if (por_enviar_.empty()) {
      const ssize_t n = enviar(texto, MSG_DONTWAIT);
      if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return -1;
      if (n > 0) texto.remove_prefix(static_cast<size_t>(n));
    }
    // Over the connection's share, the worker waits for the client to read.
    while (!texto.empty() && por_enviar_.size() + texto.size() > POR_ENVIAR_POR_CONEXAO) {
      if (!esperar(sock_, POLLOUT, Relogio::now() + espera_escrita_, escuta_)) return -1;
      const ssize_t n = enviar(por_enviar_.empty() ? texto : por_enviar_, MSG_DONTWAIT);
      if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return -1;
      if (n <= 0) continue;
      if (por_enviar_.empty())
        texto.remove_prefix(static_cast<size_t>(n));
      else
        por_enviar_.erase(0, static_cast<size_t>(n));
    }
    por_enviar_.append(texto);
    escritos_ += tamanho;
    return static_cast<ssize_t>(tamanho);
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
    if (n > 0) {
      lidos_ += static_cast<size_t>(n);
      if (corpo_) corpo_->lidos += static_cast<size_t>(n);
    }
    return n;
  }

  ssize_t enviar(std::string_view texto, int opcoes) {
    ssize_t n;
    do {
      n = ::send(sock_, texto.data(), texto.size(), MSG_NOSIGNAL | opcoes);
    } while (n < 0 && errno == EINTR);
    return n;
  }

  const std::atomic<bool>* cortado() const { return corpo_ ? &corpo_->cortado : nullptr; }

  int sock_;
  milliseconds espera_escrita_;
  const std::atomic<socket_t>& escuta_;  // the listening socket; invalid once stopping
  Relogio::time_point prazo_ = Relogio::now();
  std::string buffer_;
  size_t inicio_ = 0;  // buffer_'s first unread byte
  size_t lidos_ = 0;
  std::string por_enviar_;
  size_t escritos_ = 0;
  CorpoEmCurso* corpo_;
};

// The answer to a request refused before the library reads it (it never
// sees such a request): its headers too large, malformed, or a body to read
// while the workers for those are all taken.
std::string resposta_recusa(Pedido pedido) {
  const auto [erro, linha] = [pedido]() -> std::pair<ErroApi, const char*> {
    if (pedido == Pedido::cabeca_excedida)
      return {ErroApi(431, "HTTP",
                      "the request line and headers are over " +
                          std::to_string(ServidorHttp::CABECA_MAXIMA / 1024) + " KiB"),
              "431 Request Header Fields Too Large"};
    if (pedido == Pedido::corpo_por_ler)
      return {ErroApi(503, "HTTP", "too many request bodies are arriving; try again"),
              "503 Service Unavailable"};
    return {ErroApi(400, "HTTP",
                    "malformed request: a bare LF line end, a folded header line or "
                    "blanks before a header's colon"),
            "400 Bad Request"};
  }();
  const Saida saida = saida_erro(erro);
  return std::string("HTTP/1.1 ") + linha + "\r\nContent-Type: " + saida.tipo +
         "\r\nContent-Length: " + std::to_string(saida.corpo.size()) +
         "\r\nConnection: close\r\n\r\n" + saida.corpo;
}

void fechar(int sock) {
  ::shutdown(sock, SHUT_RDWR);
  ::close(sock);
}

// Up to `maximo` threads serving the connections they are handed, started
// as the work needs them and kept until the server stops. Requests whose
// body is still to be read (a client may take the whole read deadline to
// send it) hold at most `com_corpo_maximo` of them, queued ones included;
// one beyond takes the place of the slowest of them, when one comes at less
// than TAXA_MINIMA, or is answered 503 and closed, so that a request that is
// in always finds a free worker and a body arriving at a normal rate is not
// refused for others that trickle.
class Trabalhadores {
 public:
  using Servico = std::function<void(Conexao, Pedido, CorpoEmCurso*)>;
  Trabalhadores(size_t maximo, size_t com_corpo_maximo, Servico servir)
      : maximo_(maximo), com_corpo_maximo_(com_corpo_maximo), servir_(std::move(servir)) {}
  ~Trabalhadores() { parar(); }

  void entregar(Conexao conexao, Pedido pedido) {
    Tarefa tarefa{std::move(conexao), pedido, nullptr};
    {
      std::lock_guard trava(trava_);
      if (parado_) {
        fechar(tarefa.conexao.sock);
        return;
      }
      if (pedido == Pedido::corpo_por_ler) {
        if (com_corpo_.size() >= com_corpo_maximo_ && !cortar_o_mais_lento()) {
          recusar_ocupado(tarefa.conexao.sock);
          return;
        }
        tarefa.corpo = com_corpo_.emplace_back(std::make_shared<CorpoEmCurso>());
      }
      fila_.push_back(std::move(tarefa));
      // Each queued request needs a thread of its own: one already woken
      // for an earlier one does not count.
      if (fila_.size() > disponiveis_ && threads_.size() < maximo_) {
        try {
          threads_.emplace_back([this] { trabalhar(); });
          ++disponiveis_;
        } catch (const std::system_error&) {
          // The threads there are serve it; with none, it is served below.
        }
      }
      if (!threads_.empty()) {
        mudou_.notify_one();
        return;
      }
      tarefa = std::move(fila_.back());
      fila_.pop_back();
    }
    atender(std::move(tarefa));
  }

  void parar() {
    {
      std::lock_guard trava(trava_);
      parado_ = true;
    }
    mudou_.notify_all();
    for (std::thread& t : threads_) t.join();
    threads_.clear();
    for (Tarefa& tarefa : fila_) fechar(tarefa.conexao.sock);
    fila_.clear();
  }

 private:
  struct Tarefa {
    Conexao conexao;
    Pedido pedido;
    std::shared_ptr<CorpoEmCurso> corpo;  // for corpo_por_ler
  };

  void trabalhar() {
    std::unique_lock trava(trava_);
    for (;;) {
      mudou_.wait(trava, [this] { return parado_ || !fila_.empty(); });
      if (parado_) return;
      --disponiveis_;
      Tarefa tarefa = std::move(fila_.front());
      fila_.pop_front();
      trava.unlock();
      atender(std::move(tarefa));
      trava.lock();
      ++disponiveis_;
    }
  }

  void atender(Tarefa tarefa) {
    if (tarefa.corpo) {
      std::lock_guard trava(trava_);
      tarefa.corpo->servido = true;
      tarefa.corpo->inicio = Relogio::now();
    }
    servir_(std::move(tarefa.conexao), tarefa.pedido, tarefa.corpo.get());
    if (!tarefa.corpo) return;
    std::lock_guard trava(trava_);
    std::erase(com_corpo_, tarefa.corpo);
  }

  // Drops the body being read at the lowest rate, when it comes slower
  // than TAXA_MINIMA; whether one was. Under trava_.
  bool cortar_o_mais_lento() {
    const auto agora = Relogio::now();
    auto mais_lento = com_corpo_.end();
    double menor_taxa = TAXA_MINIMA;
    for (auto corpo = com_corpo_.begin(); corpo != com_corpo_.end(); ++corpo) {
      if (!(*corpo)->servido) continue;
      const double segundos = std::chrono::duration<double>(agora - (*corpo)->inicio).count();
      const double taxa =
          (static_cast<double>((*corpo)->lidos) + TAXA_MINIMA) / (segundos + 1.0);
      if (taxa < menor_taxa) {
        menor_taxa = taxa;
        mais_lento = corpo;
      }
    }
    if (mais_lento == com_corpo_.end()) return false;
    (*mais_lento)->cortado = true;  // its worker gives up within a slice
    com_corpo_.erase(mais_lento);
    return true;
  }

  // On the room's thread, so it never waits: the short answer fits an
  // empty send buffer, and what does not go out is dropped with the socket.
  static void recusar_ocupado(int sock) {
    const std::string resposta = resposta_recusa(Pedido::corpo_por_ler);
    ::send(sock, resposta.data(), resposta.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    fechar(sock);
  }

  const size_t maximo_;
  const size_t com_corpo_maximo_;
  const Servico servir_;
  std::mutex trava_;
  std::condition_variable mudou_;
  std::deque<Tarefa> fila_;
  std::vector<std::thread> threads_;
  size_t disponiveis_ = 0;  // threads waiting for work or about to
  // corpo_por_ler requests queued or being served, but those dropped.
  std::vector<std::shared_ptr<CorpoEmCurso>> com_corpo_;
  bool parado_ = false;
};

// The task queue of the library's accept loop: each accepted connection
// goes to the waiting room at once, so the loop never waits; its shutdown
// stops the room and the workers.
class FilaDaEscuta : public httplib::TaskQueue {
 public:
  explicit FilaDaEscuta(std::function<void()> encerrar) : encerrar_(std::move(encerrar)) {}
  void enqueue(std::function<void()> tarefa) override { tarefa(); }
  void shutdown() override { encerrar_(); }

 private:
  std::function<void()> encerrar_;
};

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

struct ServidorHttp::Conexoes {
  Trabalhadores trabalhadores;
  Antessala antessala;

  Conexoes(ServidorHttp& servidor, Antessala::Prazos prazos)
      : trabalhadores(TRABALHADORES, TRABALHADORES_COM_CORPO,
                      [&servidor](Conexao c, Pedido p, CorpoEmCurso* corpo) {
                        servidor.servir(std::move(c), p, corpo);
                      }),
        antessala(prazos, CABECA_MAXIMA, [this](Conexao c, Pedido p) {
          trabalhadores.entregar(std::move(c), p);
        }) {}
  // The room first: what the workers hand back then closes.
  void parar() {
    antessala.parar();
    trabalhadores.parar();
  }
};

ServidorHttp::ServidorHttp(milliseconds prazo_leitura) : prazo_leitura_(prazo_leitura) {
  new_task_queue = [this] {
    // Run as the socket starts listening: the library's queue of a few
    // connections drops those that come faster than its thread accepts them
    // (each then retried a second later), so a burst of strangers would
    // delay a normal client by seconds.
    ::listen(svr_sock_, FILA_DE_ESCUTA);
    conexoes_ = std::make_unique<Conexoes>(
        *this, Antessala::Prazos{.ocioso = std::chrono::seconds(keep_alive_timeout_sec_),
                                 .pedido = prazo_leitura_,
                                 .escrita = PRAZO_ESCRITA,
                                 .descarte = PRAZO_DESCARTE});
    return new FilaDaEscuta([this] { conexoes_->parar(); });
  };
}

ServidorHttp::~ServidorHttp() = default;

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
  Conexao conexao;
  conexao.sock = sock;
  conexoes_->antessala.receber(std::move(conexao));
  return true;
}

void ServidorHttp::servir(Conexao conexao, Pedido pedido, CorpoEmCurso* corpo) {
  if (pedido == Pedido::cabeca_excedida || pedido == Pedido::malformado) {
    conexao.por_enviar = resposta_recusa(pedido);
    conexao.seguinte = Seguinte::descartar;
    conexoes_->antessala.receber(std::move(conexao));
    return;
  }
  const int sock = conexao.sock;
  FluxoComPrazo fluxo(sock, std::chrono::seconds(write_timeout_sec_), svr_sock_,
                      std::move(conexao.recebidos), corpo);
  fluxo.iniciar_prazo(prazo_leitura_);
  const bool ultima = ++conexao.atendidas >= keep_alive_max_count_;
  bool fechada = false;
  corpo_recusado = false;
  const bool atendida = process_request(fluxo, ultima, fechada, nullptr);
  if (fluxo.tomar_lidos() > LIDOS_DEVOLVER_MEMORIA || fluxo.escritos() > LIDOS_DEVOLVER_MEMORIA)
    ::malloc_trim(0);
  conexao.seguinte = corpo_recusado                         ? Seguinte::descartar
                     : !atendida || fechada || ultima       ? Seguinte::fechar
                                                            : Seguinte::pedido;
  conexao.por_enviar = fluxo.tomar_por_enviar();
  if (corpo && corpo->cortado) {
    // Dropped for another body: the library read it as a bad request.
    conexao.por_enviar = resposta_recusa(Pedido::corpo_por_ler);
    conexao.seguinte = Seguinte::descartar;
  }
  if (conexao.seguinte == Seguinte::fechar && conexao.por_enviar.empty()) {
    fechar(sock);
    return;
  }
  // The room sends the rest and, for a kept-alive connection, waits for its
  // next request: none of it holds a worker.
  conexao.recebidos = fluxo.tomar_restantes();
  conexoes_->antessala.receber(std::move(conexao));
}

}  // namespace vorelian::servidor
