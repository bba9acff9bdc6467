// The HTTP library's server with a deadline for reading each request. The
// library's own read time-out bounds each single wait for bytes, so a client
// that sends its headers a byte every few seconds holds a worker for as long
// as it likes, and a handful of such clients starve the pool. Here the
// request line, headers and body of every request must all arrive within
// one deadline, counted from the request's first byte; a connection that
// misses it is closed.
#pragma once

#include <httplib.h>

#include <chrono>
#include <cstddef>

namespace vorelian::servidor {

class ServidorHttp : public httplib::Server {
 public:
  // Workers serving connections; a fixed number, whatever the machine.
  static constexpr size_t TRABALHADORES = 8;

  // `prazo_leitura`: how long the whole of one request may take to arrive.
  explicit ServidorHttp(std::chrono::milliseconds prazo_leitura);

 private:
  // Serves the requests of one connection (keep-alive included) and closes it.
  bool process_and_close_socket(socket_t sock) override;

  std::chrono::milliseconds prazo_leitura_;
};

}  // namespace vorelian::servidor
