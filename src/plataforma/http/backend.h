// Requests to the hosted backend: its REST root ("/rest/v1/": tables, and
// "rpc/" plus a procedure) and its object store ("/storage/v1/object/"), each
// carrying the installation's anonymous key as `apikey` and as a bearer token.
// The settings are given by the caller (the shell reads them once at start).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "plataforma/http/cliente.h"

namespace vorelian::http {

struct ConfigBackend {
  std::string url;    // scheme and host, no trailing "/"; empty means no backend
  std::string chave;  // the anonymous key

  bool configurado() const { return !url.empty(); }
};

enum class RaizBackend { rest, objetos };

// The largest answer a backend call reads unless it asks for another cap: a
// table's rows or a procedure's answer are far smaller, and a hostile or
// broken backend cannot fill memory.
inline constexpr std::uint64_t LIMITE_RESPOSTA_BACKEND = 8u << 20;

struct ChamadaBackend {
  std::string metodo = "GET";
  RaizBackend raiz = RaizBackend::rest;
  // Below the root, already encoded: "tabela?col=eq.v", "rpc/nome", "bucket/a/b.vorx".
  std::string caminho{};
  // Sent after the two key headers; one of the same name replaces a key header.
  Cabecalhos cabecalhos{};
  std::string corpo{};
  Prazo prazo = Prazo::total(std::chrono::seconds(10));
  Guarda guarda{.limite_corpo = LIMITE_RESPOSTA_BACKEND};
};

// The root address plus `caminho`.
std::string url_backend(const ConfigBackend& config, RaizBackend raiz, std::string_view caminho);

// `apikey` and `Authorization: Bearer`, then `extras` (replacing by name).
Cabecalhos cabecalhos_backend(const ConfigBackend& config, const Cabecalhos& extras = {});

// Sends the call and returns the answer whatever its status. Throws ErroHttp
// without any request when the backend address is empty, and on every failure
// of enviar(). Redirects are not followed, so the key only ever goes to the
// configured address; a redirect answer is a status outside 200-299.
Resposta chamar_backend(const ConfigBackend& config, const ChamadaBackend& chamada);

}  // namespace vorelian::http
