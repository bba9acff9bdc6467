// The history of finished sessions on the hosted backend: one record per
// session that is not a pre-test, sent through the procedure
// `registrar_historico`, and the records of a period read back from the
// table `historico_experimentos` for the history screen.
//
// Sending never holds up the end of a session and never reports a failure:
// the record is queued in the data folder first and goes out on a detached
// thread; one that cannot reach the backend stays queued, in order, and goes
// with the next send (the next session's end, or the next program start).
// Listing blocks and reports failures, so callers run it on a worker and show
// the message.
#pragma once

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "plataforma/http/backend.h"

namespace vorelian::dados {

using Json = nlohmann::ordered_json;
using RelogioParede = std::chrono::system_clock;

// One finished session as the session ending hands it over. Empty texts and
// zero numbers are sent as the defaults of payload_historico.
struct RegistroHistorico {
  std::string instituicao{};
  std::string machine_id{};
  std::string hostname{};
  std::int64_t numero_maquina = 1;
  std::string experimento_nome{};
  std::string ambiente{};  // "aula" or "pesquisa"
  std::string sujeito{};   // the pseudonym
  RelogioParede::time_point iniciado_em{};
  RelogioParede::time_point finalizado_em{};
  std::int64_t total_respostas = 0;
  std::int64_t total_erros = 0;
  std::int64_t total_reforcos = 0;
  std::int64_t fase_final = 1;  // 1-based
  std::int64_t total_fases = 1;
  bool concluido = false;
};

// The procedure's sixteen `p_` arguments in their fixed order: empty texts
// become "" ("aula" for the environment), a zero machine number, final phase
// or phase count becomes 1, `p_duracao_segundos` (the whole seconds between
// the two times, truncated toward zero) follows `p_finalizado_em`, and the
// times are ISO 8601 UTC texts.
Json payload_historico(const RegistroHistorico& registro);

// Query keys and values, in order.
using Parametros = std::vector<std::pair<std::string, std::string>>;

// One REST call below "/rest/v1/" with the key headers, JSON content type and
// a 10 s time-out. nullopt without a request when no backend is configured;
// the parsed body otherwise, an empty object for an empty body. Throws
// http::ErroHttp on a connection failure, a time-out, a status outside
// 200-299 or a body that is not JSON.
std::optional<Json> req(const http::ConfigBackend& backend, const std::string& metodo,
                        const std::string& caminho, const std::optional<Json>& dados = {},
                        const Parametros& params = {});

// The records not yet sent: "historico_pendente.jsonl" in the data folder
// `pasta_dados`, one payload per line, oldest first.
std::filesystem::path arquivo_pendentes(const std::filesystem::path& pasta_dados);
// The most records it keeps; the oldest go first beyond that.
inline constexpr std::size_t LIMITE_PENDENTES = 500;

// Queues the record's payload in `pasta_dados` and starts
// tentar_envio_pendentes; returns at once. Does nothing without a backend;
// every failure is swallowed (a folder that cannot take the queue loses the
// record).
void registrar(const http::ConfigBackend& backend, const RegistroHistorico& registro,
               const std::filesystem::path& pasta_dados);

// Posts the records queued as it starts (one read of the queue), in order,
// one request each, and removes each one the backend stored. The first that
// fails to reach it (no connection, the time-out, any status but 400, 413
// and 422) stops the send: it and those after it wait for the next one. A
// record the backend refuses as such (400, 413, 422) would block the rest
// for ever: it is set aside as a damaged line is (comum::FilaArquivo::
// afastar), with a line on the standard error stream, and the next one is
// sent. A damaged line of the queue is skipped, and set aside as the
// records after it are removed (comum::FilaArquivo::limpar). Sends never overlap. Blocks: worker
// threads only. Never throws.
void enviar_pendentes(const http::ConfigBackend& backend, const std::filesystem::path& pasta_dados);

// enviar_pendentes on a detached thread; nothing without a backend.
void tentar_envio_pendentes(const http::ConfigBackend& backend,
                            const std::filesystem::path& pasta_dados);

struct FiltroHistorico {
  std::string instituicao{};  // empty: no institution filter
  std::string machine_id{};   // used only when `instituicao` is empty
  std::string ambiente{};     // empty: every environment
  std::int64_t dias = 30;     // records started within this many days of now
  std::int64_t limite = 300;
};

// The query string `listar` sends at `agora`.
Parametros parametros_listar(const FiltroHistorico& filtro, RelogioParede::time_point agora);

// The records matching `filtro`, newest first: a JSON array of objects, empty
// without a backend. Read as every backend table is (http::ler_linhas), so a
// malformed answer is a failure, never an empty history. Blocks up to 10 s;
// throws http::ErroResposta when the backend refused or answered anything but
// rows, http::ErroHttp when no answer came.
Json listar(const http::ConfigBackend& backend, const FiltroHistorico& filtro);

// How many finished sessions of this machine wait in the queue of
// `pasta_dados` to be sent. Reads the file; never throws.
std::size_t contar_pendentes(const std::filesystem::path& pasta_dados);

}  // namespace vorelian::dados
