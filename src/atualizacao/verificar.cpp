// The version check over the backend helper, and the remembered offer, which
// check threads write and the user-interface thread reads under one lock.
#include "atualizacao/verificar.h"

#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "atualizacao/destacado.h"
#include "comum/python.h"
#include "fundacao/config_backend.h"
#include "fundacao/versao.h"
#include "plataforma/http/linhas.h"

namespace vorelian::atualizacao {

using nlohmann::ordered_json;

namespace {

constexpr std::chrono::seconds PRAZO{8};
constexpr const char* CONSULTA =
    "config_sistema?id=eq.1"
    "&select=versao_atual,url_download,descricao_atualizacao,notas_versao,obrigatorio";

std::mutex trava;
Oferta update_info;  // guarded by `trava`

std::vector<std::int64_t> numeros(const ordered_json& versao) {
  const std::vector<std::int64_t> zero{0, 0, 0};
  if (versao.is_null()) return zero;
  const std::string texto = comum::py_strip(comum::py_str(versao));
  std::vector<std::int64_t> partes;
  size_t inicio = 0;
  for (;;) {
    const size_t ponto = texto.find('.', inicio);
    const std::optional<std::int64_t> parte =
        comum::py_int(std::string_view(texto).substr(inicio, ponto - inicio));
    if (!parte) return zero;
    partes.push_back(*parte);
    if (ponto == std::string::npos) return partes;
    inicio = ponto + 1;
  }
}

// The outcome of one exchange with the backend. Throws on every failure.
Oferta consultar(const http::ConfigBackend& backend) {
  const Oferta linha = ler_linha_versao(backend);
  if (linha && versao_maior(linha->value("versao_atual", ordered_json("")), VERSION)) return linha;
  return std::nullopt;
}

// One check: its result, remembered unless the exchange failed.
Oferta verificar() {
  Oferta oferta;
  try {
    oferta = consultar(config_backend());
  } catch (...) {
    return std::nullopt;  // a failed check keeps the offer found before
  }
  std::lock_guard bloqueio(trava);
  update_info = oferta;
  return oferta;
}

}  // namespace

Oferta ler_linha_versao(const http::ConfigBackend& backend) {
  if (backend.chave.empty()) throw http::ErroHttp("backend key not configured");
  http::ChamadaBackend chamada;
  chamada.caminho = CONSULTA;
  chamada.prazo = http::Prazo::total(PRAZO);
  return http::primeira_linha(http::ler_linhas(backend, chamada));
}

void verificar_async(RetornoVerificacao callback) {
  rodar_destacado(std::move(callback), &verificar, Oferta{}, "version-check");
}

Oferta obter_info() {
  std::lock_guard bloqueio(trava);
  return update_info;
}

bool versao_maior(const ordered_json& nova, const ordered_json& atual) {
  return numeros(nova) > numeros(atual);
}

}  // namespace vorelian::atualizacao
