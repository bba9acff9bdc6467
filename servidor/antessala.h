// The waiting room of the stand-in's connections: one thread watches every
// open connection (epoll) and gathers what each sends until a request's
// line and headers, and a small body, are all in, or its deadline passes.
// Only then does the connection go on to be served. Thousands of idle or
// slow clients so hold no thread and a few kilobytes each, and a normal
// client is served as soon as its request is in.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

namespace vorelian::servidor {

// An open connection and what it sent that no request has taken yet.
struct Conexao {
  int sock = -1;
  std::string recebidos;
  size_t atendidas = 0;  // requests answered on it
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

  struct Prazos {
    std::chrono::milliseconds ocioso;  // for a request's first byte
    std::chrono::milliseconds pedido;  // for the whole request, from its first byte
  };
  using Entrega = std::function<void(Conexao, Pedido)>;

  // `entregar` is called on the room's thread with each connection whose
  // request is in or refused (never incompleto); the room no longer owns it.
  Antessala(Prazos prazos, size_t cabeca_maxima, Entrega entregar);
  ~Antessala();
  Antessala(const Antessala&) = delete;
  Antessala& operator=(const Antessala&) = delete;

  // Takes a connection to watch, from any thread; closed at once when the
  // room is full or stopped.
  void receber(Conexao conexao);

  // Closes every connection it holds; later ones are closed as they come.
  void parar();

 private:
  struct Vigiada {
    Conexao conexao;
    std::chrono::steady_clock::time_point prazo;
  };

  void laco();
  void admitir(Conexao conexao);
  void ler(int sock);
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

  // The room's thread only.
  std::unordered_map<int, Vigiada> vigiadas_;
  std::chrono::steady_clock::time_point ultima_varredura_{};
  std::thread thread_;
};

}  // namespace vorelian::servidor
