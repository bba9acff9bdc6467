// The laboratory units' requests to the hosted backend: table queries with
// percent-encoded filters, writes with the "Prefer" header of an upsert, a
// plain insert or an update, and object-store calls. Every request carries the
// installation's anonymous key and its own time-out, which bounds connecting
// and each wait for data rather than the whole transfer.
#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>
#include <vector>

#include "plataforma/http/backend.h"

namespace vorelian::sync {

using Json = nlohmann::ordered_json;

// One condition of a table query: column, operator ("eq", "neq", "gte") and
// value, which is percent-encoded from its UTF-8 bytes.
struct Filtro {
  std::string coluna;
  std::string operador;
  std::string valor;
};

// "tabela?c1=eq.v1&c2=gte.v2&select=colunas" ("&select=" only when
// `colunas` is given; no "?" without filters and columns).
std::string consulta_tabela(std::string_view tabela, const std::vector<Filtro>& filtros,
                            std::string_view colunas = {});

// What a write asks of the backend when its key is taken.
enum class Preferencia {
  nenhuma,  // reads and deletes
  mesclar,  // upsert: the row of the same key is replaced
  minima,   // plain insert or update: a taken key is refused with 409
  representacao,  // update answering the rows it changed, so a filter that matched none shows
};

// Every laboratory exchange: slower than this over its whole time-out counts
// as stalled, so a trickling backend cannot hold a synchronisation pass; an
// answer over the cap is refused (stored packages are downloaded under a cap
// of their own).
inline constexpr http::Guarda GUARDA_LAB{.bytes_por_segundo = 512, .limite_corpo = 8u << 20};

struct PedidoLab {
  std::string metodo = "GET";
  http::RaizBackend raiz = http::RaizBackend::rest;
  std::string caminho{};  // below the root, already encoded
  std::string corpo{};
  std::string tipo_corpo = "application/json";
  Preferencia preferencia = Preferencia::nenhuma;
  http::Cabecalhos extras{};  // sent last
  int prazo_segundos = 10;
};

// Whether the installation names a backend; without one no request leaves.
bool backend_lab_configurado();

// Sends the request and returns the answer whatever its status. Throws
// http::ErroHttp without a backend and when no complete answer arrives.
http::Resposta pedir_lab(const PedidoLab& pedido);

// The rows a table query answers. Throws http::ErroHttp on every failure,
// a status outside 200-299 and a body that is not a JSON array included.
Json ler_linhas(const std::string& consulta, int prazo_segundos);

// A write of `corpo` (sent as JSON with non-ASCII escaped) to `caminho`
// below "/rest/v1/". Returns the answer, whatever its status; throws as
// pedir_lab does.
http::Resposta escrever_linha(const std::string& metodo, const std::string& caminho,
                              const Json& corpo, Preferencia preferencia, int prazo_segundos);

}  // namespace vorelian::sync
