// The HTTP library's server with a deadline for reading each request. The
// library's own read time-out bounds each single wait for bytes, so a client
// that sends its headers a byte every few seconds would hold a thread for as
// long as it likes. Here no connection holds a thread while its request
// arrives: one thread gathers every connection's request line and headers
// (and a small body) and closes a connection that misses its deadline,
// counted from the request's first byte; a pool of workers serves the
// requests that are in, reading a larger body under the same deadline; such
// requests hold only a share of the workers, and one beyond it takes the
// place of the slowest body or is answered 503 and closed, so a request that
// is in never waits for a slow body. A worker leaves what of its answer the
// client does not read at once, and what a refused request still sends, to
// the room. The
// line and headers together are capped, a request whose line ends would be
// read apart by other parsers is refused, a body over its route's cap is
// refused unread, and the memory a large request took is handed back to
// the system after it.
#pragma once

#include <httplib.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>

namespace vorelian::servidor {

struct Conexao;
struct CorpoEmCurso;
enum class Pedido;

class ServidorHttp : public httplib::Server {
 public:
  // Most bytes a request's line and headers may take together; a request
  // over it is answered 431 and its connection closed.
  static constexpr size_t CABECA_MAXIMA = 32 * 1024;

  // `prazo_leitura`: how long the whole of one request may take to arrive.
  explicit ServidorHttp(std::chrono::milliseconds prazo_leitura);
  ~ServidorHttp() override;

  // Largest body each request may carry, from its line and headers. A
  // request whose Content-Length is over it is answered 413 before its body
  // is read (before "100 Continue" when the client asks for one), and its
  // connection is closed, as is a body sent without a length (chunked); one
  // whose Content-Length headers differ or are not a number gets 400 the
  // same way. `maior` is the largest of all, the library's own cap.
  void limitar_corpo(std::function<size_t(const httplib::Request&)> limite, size_t maior);

 private:
  struct Conexoes;  // the waiting room and the workers, while listening

  // Takes an accepted connection into the waiting room.
  bool process_and_close_socket(socket_t sock) override;
  // Answers the request that is in on `conexao` (or its refusal), on a
  // worker; `corpo` follows the reading of a body still to arrive. The
  // connection goes back to the room with what of the answer is unsent.
  void servir(Conexao conexao, Pedido pedido, CorpoEmCurso* corpo);

  std::chrono::milliseconds prazo_leitura_;
  std::function<size_t(const httplib::Request&)> limite_corpo_;
  std::unique_ptr<Conexoes> conexoes_;
};

}  // namespace vorelian::servidor
