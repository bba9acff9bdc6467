// History backend client; see historico.h.
#include "dados/historico.h"

#include <iostream>
#include <mutex>
#include <thread>

#include "comum/fila_arquivo.h"
#include "comum/json.h"
#include "comum/tempo.h"
#include "plataforma/http/codificacao.h"
#include "plataforma/http/linhas.h"

namespace vorelian::dados {

namespace fs = std::filesystem;

namespace {

// Both branches give a std::string of their own, so the result does not depend on how long `valor`
// lives.
std::string ou(const std::string& valor, const char* padrao) {
  return valor.empty() ? padrao : valor;
}
// Only an exact zero is replaced; a negative number passes through unchanged.
std::int64_t ou_um(std::int64_t valor) {
  return valor == 0 ? 1 : valor;
}

}  // namespace

Json payload_historico(const RegistroHistorico& r) {
  using std::chrono::duration_cast;
  using std::chrono::seconds;
  // Each inner pair starts with a text, so the braces build a JSON object, and ordered_json keeps
  // the pairs as written here. A session of 90.9 s gives 90; an end before the start gives a
  // negative duration.
  return {
      {"p_instituicao", r.instituicao},
      {"p_machine_id", r.machine_id},
      {"p_hostname", r.hostname},
      {"p_numero_maquina", ou_um(r.numero_maquina)},
      {"p_experimento_nome", r.experimento_nome},
      {"p_ambiente", ou(r.ambiente, "aula")},
      {"p_sujeito", r.sujeito},
      {"p_iniciado_em", comum::iso_utc(r.iniciado_em)},
      {"p_finalizado_em", comum::iso_utc(r.finalizado_em)},
      {"p_duracao_segundos", duration_cast<seconds>(r.finalizado_em - r.iniciado_em).count()},
      {"p_total_respostas", r.total_respostas},
      {"p_total_erros", r.total_erros},
      {"p_total_reforcos", r.total_reforcos},
      {"p_fase_final", ou_um(r.fase_final)},
      {"p_total_fases", ou_um(r.total_fases)},
      {"p_concluido", r.concluido},
  };
}

namespace {

// The request `req` makes.
http::ChamadaBackend chamada_rest(const std::string& metodo, const std::string& caminho,
                                  const std::optional<Json>& dados, const Parametros& params) {
  // The "?" is added only when there are parameters, so a path that already carries a query must
  // come with `params` empty.
  return {
      .metodo = metodo,
      .caminho = params.empty() ? caminho : caminho + "?" + http::montar_consulta(params),
      .cabecalhos = {{"Content-Type", "application/json"}, {"Accept", "application/json"}},
      .corpo = dados ? comum::json_linha_ascii(*dados) : "",
      .prazo = http::Prazo::total(std::chrono::seconds(10)),
  };
}

}  // namespace

std::optional<Json> req(const http::ConfigBackend& backend, const std::string& metodo,
                        const std::string& caminho, const std::optional<Json>& dados,
                        const Parametros& params) {
  if (!backend.configurado()) return std::nullopt;
  const http::Resposta resposta =
      http::chamar_backend(backend, chamada_rest(metodo, caminho, dados, params));
  // Must precede the empty-body test: an error status without a body would otherwise come back as
  // an empty object, like a success.
  http::exigir_sucesso(resposta);
  // An empty text is not valid JSON, so a success without content is answered here instead of
  // being parsed.
  if (resposta.corpo.empty()) return Json::object();
  return http::corpo_json(resposta);
}

fs::path arquivo_pendentes(const fs::path& pasta_dados) {
  return pasta_dados / "historico_pendente.jsonl";
}

void registrar(const http::ConfigBackend& backend, const RegistroHistorico& registro,
               const fs::path& pasta_dados) {
  if (!backend.configurado()) return;
  try {
    // The record is in the queue before the thread starts, so the send begun below can find it in
    // its own read.
    comum::fila_em(arquivo_pendentes(pasta_dados), LIMITE_PENDENTES)
        .registrar(payload_historico(registro));
  } catch (...) {
    return;  // the record could not even be built: lost
  }
  tentar_envio_pendentes(backend, pasta_dados);
}

namespace {

// One lock for the whole process, whatever the data folder.
std::mutex um_envio_por_vez;

// Whether the backend refused the record itself (malformed, too large,
// unprocessable), so that sending it again can never succeed.
bool recusado(long status) {
  return status == 400 || status == 413 || status == 422;
}

}  // namespace

void enviar_pendentes(const http::ConfigBackend& backend, const fs::path& pasta_dados) {
  if (!backend.configurado()) return;
  try {
    // Taken before the queue is read and held until the send ends. A second send waits here and
    // then reads only what is left; reading first, both could post the same records.
    std::lock_guard bloqueio(um_envio_por_vez);
    comum::FilaArquivo& fila = comum::fila_em(arquivo_pendentes(pasta_dados), LIMITE_PENDENTES);
    // Records queued meanwhile wait for the send their own registration starts.
    const comum::FilaArquivo::Leitura lidos = fila.ler_validos();
    // With answers 200, 422 and 503 for three records, the first is removed, the second set aside,
    // and the third ends the send and stays queued. The count i + 1 refers to the snapshot
    // `lidos`, not to what the file still holds.
    for (std::size_t i = 0; i < lidos.registros.size(); ++i) {
      const http::Resposta resposta = http::chamar_backend(
          backend, chamada_rest("POST", "rpc/registrar_historico", lidos.registros[i], {}));
      // Tested before the general failure below, which would also match these statuses and stop
      // the send at this record every time.
      if (recusado(resposta.status)) {
        // Kept aside as a damaged line is: it would hold every later record.
        std::cerr << "Vorelian: history record refused by the backend (status " << resposta.status
                  << ")\n";
        fila.afastar(lidos.primeiros(i + 1));
        continue;
      }
      if (!resposta.sucesso()) return;
      // Removed only after the answer, one record at a time, so an interruption leaves the unsent
      // ones queued.
      fila.limpar(lidos.primeiros(i + 1));
    }
  } catch (const std::exception&) {
    // No connection or the time-out: everything queued waits for the next send.
  }
}

void tentar_envio_pendentes(const http::ConfigBackend& backend, const fs::path& pasta_dados) {
  if (!backend.configurado()) return;
  try {
    // Captured by copy, because the detached thread can outlive the caller's arguments.
    std::thread([backend, pasta_dados] { enviar_pendentes(backend, pasta_dados); }).detach();
  } catch (const std::exception&) {
    // No thread to be had: the records wait for the next send.
  }
}

Parametros parametros_listar(const FiltroHistorico& f, RelogioParede::time_point agora) {
  // Counts back in spans of 24 hours, not calendar days: 30 days are 720 hours before `agora`.
  const auto desde = agora - std::chrono::hours(24) * f.dias;
  Parametros p = {{"select", "*"},
                  {"order", "iniciado_em.desc"},
                  {"limit", std::to_string(f.limite)},
                  {"iniciado_em", "gte." + comum::iso_utc(desde)}};
  // The institution wins when both are given; with both empty, neither filter is sent.
  if (!f.instituicao.empty())
    p.emplace_back("instituicao", "eq." + f.instituicao);
  else if (!f.machine_id.empty())
    p.emplace_back("machine_id", "eq." + f.machine_id);
  if (!f.ambiente.empty()) p.emplace_back("ambiente", "eq." + f.ambiente);
  return p;
}

Json listar(const http::ConfigBackend& backend, const FiltroHistorico& filtro) {
  if (!backend.configurado()) return Json::array();
  Json linhas = http::ler_linhas(
      backend, chamada_rest("GET", "historico_experimentos", std::nullopt,
                            parametros_listar(filtro, RelogioParede::now())));
  // A single row that is not an object rejects the whole answer, so callers can look up fields in
  // each row they get.
  for (const Json& linha : linhas)
    if (!linha.is_object()) throw http::ErroResposta("answer's row is not an object");
  return linhas;
}

std::size_t contar_pendentes(const fs::path& pasta_dados) {
  try {
    // Damaged lines are not counted, as only valid records are read.
    return comum::fila_em(arquivo_pendentes(pasta_dados), LIMITE_PENDENTES)
        .ler_validos()
        .registros.size();
  } catch (const std::exception&) {
    // Zero therefore means either an empty queue or one that could not be read.
    return 0;
  }
}

}  // namespace vorelian::dados
