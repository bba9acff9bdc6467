// HTTPS client over libcurl: one blocking request per call, with the request's
// own headers, body and time-out, answering the status, headers and body of the
// final response. Certificate checks are always on, redirects are followed only
// to http and https, and nothing is ever written to standard error (requests
// carry the backend key). Safe to use from any thread at the same time. The
// first request loads libcurl (with the program module that calls it); when
// that module cannot be loaded, every request throws ErroHttp saying why.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vorelian::http {

// Header name and value, in the order they are sent or arrived.
using Cabecalhos = std::vector<std::pair<std::string, std::string>>;

// A failed exchange: no connection, a time-out, a refused redirect, a body cut
// short, or (from exigir_sucesso) a status outside 200-299. what() is the
// client's own description of the failure.
class ErroHttp : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// An answer that came whole but is not the one asked for: a status outside
// 200-299, or a body its reader refuses. Every other ErroHttp means that no
// answer came (no connection, the time-out, a transfer cut short).
class ErroResposta : public ErroHttp {
 public:
  using ErroHttp::ErroHttp;
};

// A body longer than the request's `guarda.limite_corpo`.
class ErroCorpoGrande : public ErroHttp {
 public:
  using ErroHttp::ErroHttp;
};

// How long a request may last.
struct Prazo {
  // The whole exchange, from connecting to the last byte.
  static Prazo total(std::chrono::milliseconds limite) { return {limite, false}; }
  // Connecting, and then each wait for data: a slow but steady transfer is
  // never cut off, a stalled one is (granularity of one second).
  static Prazo por_leitura(std::chrono::milliseconds limite) { return {limite, true}; }

  std::chrono::milliseconds limite;  // always > 0
  bool por_leitura_apenas;
};

// Guards against a peer that trickles or floods its answer.
struct Guarda {
  // With Prazo::por_leitura, slower than this for the whole limit counts as
  // stalled.
  long bytes_por_segundo = 1;
  // When not 0, a body (announced or received, in memory or on disk, of any
  // status) longer than this many bytes stops the exchange with
  // ErroCorpoGrande, so that a hostile server cannot fill memory or disk.
  std::uint64_t limite_corpo = 0;
};

struct Requisicao {
  std::string metodo = "GET";  // GET, POST, PUT, PATCH, DELETE
  std::string url{};
  Cabecalhos cabecalhos{};
  std::string corpo{};  // empty sends no body (POST, PUT and PATCH send an empty one)
  Prazo prazo = Prazo::total(std::chrono::seconds(10));
  bool seguir_redirecionamentos = true;
  Guarda guarda{};
  // When set, the exchange stops within about a second of it turning true,
  // even while no data arrives, and throws ErroHttp.
  const std::atomic<bool>* cancelado = nullptr;
};

struct Resposta {
  long status = 0;
  std::string motivo;       // reason phrase of the status line ("Not Found"), may be empty
  Cabecalhos cabecalhos{};  // of the final response only
  std::string corpo;        // empty after a successful download (the body went to the file)

  bool sucesso() const { return status >= 200 && status <= 299; }
  // First header of that name, compared without regard to case.
  std::optional<std::string> cabecalho(std::string_view nome) const;
};

// The value of the first header named `nome`, compared without regard to case.
std::optional<std::string> valor_cabecalho(const Cabecalhos& cabecalhos, std::string_view nome);

// Sets `nome` to `valor`: replaces the first header of that name (compared
// without regard to case) or appends a new one.
void definir_cabecalho(Cabecalhos& cabecalhos, std::string_view nome, std::string valor);

// Called after each piece of a download is written: bytes so far, and the
// announced Content-Length (0 when the answer has none).
using Progresso = std::function<void(std::uint64_t recebidos, std::uint64_t total)>;

// Sends the request and reads the whole answer. Any status is returned as it
// is; throws ErroHttp when no complete answer arrives in time.
Resposta enviar(const Requisicao& requisicao);

// Sends the request and streams a successful body into `destino` (created or
// truncated, never through a symbolic link, mode 0600). The file is created
// only once a status of 200-299 has arrived; another status returns with its
// body in memory and no file touched. Throws ErroHttp (or std::system_error
// when writing fails) and removes the file when the transfer breaks off or the
// body is shorter than its Content-Length. An exception from `progresso`
// aborts the download the same way and is passed on.
Resposta baixar(const Requisicao& requisicao, const std::filesystem::path& destino,
                const Progresso& progresso = {});

// Throws ErroResposta("HTTP <status> <reason>") unless the status is 200-299.
void exigir_sucesso(const Resposta& resposta);

}  // namespace vorelian::http
