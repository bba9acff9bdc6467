// The HTTP library's server with a deadline for reading each request. The
// library's own read time-out bounds each single wait for bytes, so a client
// that sends its headers a byte every few seconds holds a worker for as long
// as it likes, and a handful of such clients starve a pool. Here each
// connection has a thread of its own, and the request line, headers and
// body of every request must all arrive within one deadline, counted from
// the request's first byte; a connection that misses it is closed. The line
// and headers together are capped, a body over its route's cap is refused
// unread, and the memory a large request took is handed back to the system
// after it.
#pragma once

#include <httplib.h>

#include <chrono>
#include <cstddef>
#include <functional>

namespace vorelian::servidor {

class ServidorHttp : public httplib::Server {
 public:
  // Connections served at once, each on a thread of its own, so that a slow
  // client holds only its own; further connections wait their turn.
  static constexpr size_t CONEXOES_SIMULTANEAS = 256;
  // Most bytes a request's line and headers may take together; a request
  // over it is answered 431 and its connection closed.
  static constexpr size_t CABECA_MAXIMA = 32 * 1024;

  // `prazo_leitura`: how long the whole of one request may take to arrive.
  explicit ServidorHttp(std::chrono::milliseconds prazo_leitura);

  // Largest body each request may carry, from its line and headers. A
  // request whose Content-Length is over it is answered 413 before its body
  // is read (before "100 Continue" when the client asks for one), and its
  // connection is closed, as is a body sent without a length (chunked); one
  // whose Content-Length headers differ or are not a number gets 400 the
  // same way. `maior` is the largest of all, the library's own cap.
  void limitar_corpo(std::function<size_t(const httplib::Request&)> limite, size_t maior);

 private:
  // Serves the requests of one connection (keep-alive included) and closes it.
  bool process_and_close_socket(socket_t sock) override;

  std::chrono::milliseconds prazo_leitura_;
  std::function<size_t(const httplib::Request&)> limite_corpo_;
};

}  // namespace vorelian::servidor
