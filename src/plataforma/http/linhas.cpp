// The one reading of a backend table's answer that every client module uses,
// so that none of them accepts an answer another would refuse.
#include "plataforma/http/linhas.h"

#include <utility>

#include "comum/json.h"

namespace vorelian::http {

nlohmann::ordered_json corpo_json(const Resposta& resposta) {
  comum::LeituraJson leitura = comum::analisar_json(resposta.corpo);
  if (leitura.estado != comum::EstadoLeitura::ok)
    throw ErroResposta("answer is not JSON: " + leitura.erro);
  return std::move(leitura.valor);
}

nlohmann::ordered_json ler_linhas(const ConfigBackend& config, const ChamadaBackend& chamada) {
  const Resposta resposta = chamar_backend(config, chamada);
  exigir_sucesso(resposta);
  nlohmann::ordered_json linhas = corpo_json(resposta);
  if (!linhas.is_array()) throw ErroResposta("answer is not a JSON list");
  return linhas;
}

std::optional<nlohmann::ordered_json> primeira_linha(nlohmann::ordered_json linhas) {
  if (linhas.empty()) return std::nullopt;
  if (!linhas.front().is_object()) throw ErroResposta("answer's first row is not an object");
  return std::move(linhas.front());
}

}  // namespace vorelian::http
