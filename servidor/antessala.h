// The waiting room of the stand-in's connections: one thread watches every
// open connection (epoll) and gathers what each sends until a request's
// line and headers, and a small body, are all in, or its deadline passes.
// Only then does the connection go on to be served. Thousands of idle or
// slow clients so hold no thread and a few kilobytes each, and a normal
// client is served as soon as its request is in. The room also sends what
// an answer's worker could not hand the socket at once, and reads and drops
// what a refused request still sends, so that a client that reads slowly or
// keeps sending holds no worker either. When the room is full, its oldest
// connection makes way for a new one.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <list>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

namespace vorelian::servidor {

// What a connection does once its answer is out.
enum class Seguinte {
  pedido,     // waits for its next request
  fechar,     // closes
  descartar,  // reads and drops what the client still sends, briefly, then closes
};

// An open connection, what it sent that no request has taken yet and what
// of its answer is still to go out.
struct Conexao {
  int sock = -1;
  std::string recebidos;
  size_t atendidas = 0;  // requests answered on it
  std::string por_enviar;
  Seguinte seguinte = Seguinte::pedido;
};

// What the bytes a connection sent amount to.
enum class Pedido {
  incompleto,       // more must arrive
  completo,         // line and headers in, and a small declared body
  corpo_por_ler,    // line and headers in; whoever serves it reads the body
  cabeca_excedida,  // line and headers over the cap
  malformado,       // read one way here and another by other parsers
};

// `recebidos`, from a request's first byte: completo once its line and
// headers are in, and a body of up to `corpo_recolhido` bytes that
// Content-Length declares; corpo_por_ler once line and headers are in when
// the body is larger, sent in chunks or after "100 Continue"; cabeca_excedida
// when line and headers take more than `cabeca_maxima` bytes; malformado for
// a line ended by a bare LF, a folded header line or a header name followed
// by blanks before its colon.
Pedido avaliar_pedido(std::string_view recebidos, size_t cabeca_maxima, size_t corpo_recolhido);

class Antessala {
 public:
  static constexpr size_t CONEXOES_MAXIMAS = 4096;
  static constexpr size_t CORPO_RECOLHIDO = 16 * 1024;
  // Answers' bytes the room holds for every connection together; over it,
  // the slowest reader's connection is closed.
  static constexpr size_t POR_ENVIAR_MAXIMO = 64 << 20;
  // Descriptors kept apart from the watched connections: the workers'
  // connections, the listening socket, the database and the like.
  static constexpr size_t DESCRITORES_RESERVADOS = 256;

  struct Prazos {
    std::chrono::milliseconds ocioso;   // for a request's first byte
    std::chrono::milliseconds pedido;   // for the whole request, from its first byte
    std::chrono::milliseconds escrita;  // for a client to read some of its answer
    std::chrono::milliseconds descarte;  // for what a refused request still sends
  };
  using Entrega = std::function<void(Conexao, Pedido)>;

  // `entregar` is called on the room's thread with each connection whose
  // request is in or refused (never incompleto); the room no longer owns it.
  Antessala(Prazos prazos, size_t cabeca_maxima, Entrega entregar);
  ~Antessala();
  Antessala(const Antessala&) = delete;
  Antessala& operator=(const Antessala&) = delete;

  // Takes a connection to watch, from any thread; closed at once when the
  // room is stopped.
  void receber(Conexao conexao);

  // How many connections it watches at most: CONEXOES_MAXIMAS, or fewer
  // when the process's limit of open files leaves no room for them.
  size_t conexoes_maximas() const { return conexoes_maximas_; }

  // Closes every connection it holds; later ones are closed as they come.
  void parar();

 private:
  struct Vigiada {
    Conexao conexao;
    std::chrono::steady_clock::time_point prazo;
    std::list<int>::iterator na_ordem;  // in ordem_
    size_t enviados = 0;                // of conexao.por_enviar
    std::chrono::steady_clock::time_point desde;  // of its answer's sending
  };

  void laco();
  void admitir(Conexao conexao);
  void ler(int sock);
  void escrever(int sock);
  void descartar(int sock);
  // Watches `sock` for what comes next once its answer is out.
  void seguir(int sock);
  // Closes the slowest readers but `poupada` while the room holds too much.
  void conter_por_enviar(int poupada);
  // Hands the connection on when its request is in or refused; whether it did.
  bool avaliar(int sock);
  void fechar(int sock);
  void vencer_prazos();

  const Prazos prazos_;
  const size_t cabeca_maxima_;
  const Entrega entregar_;
  int epoll_ = -1;
  int despertar_ = -1;  // an eventfd: new arrivals, or stop

  std::mutex trava_;  // guards the two below
  std::vector<Conexao> chegadas_;
  bool parada_ = false;

  const size_t conexoes_maximas_;

  // The room's thread only.
  std::unordered_map<int, Vigiada> vigiadas_;
  std::list<int> ordem_;  // the watched connections, oldest first
  size_t por_enviar_ = 0;  // answers' bytes held, all connections together
  std::chrono::steady_clock::time_point ultima_varredura_{};
  std::thread thread_;
};

}  // namespace vorelian::servidor
