// Usage-event records and the two usage-data keys of config.json, read and
// written through the installation's settings file (fundacao/configuracao).
#include "analytics/coletor.h"

#include <chrono>
#include <exception>
#include <utility>

#include "analytics/fila.h"
#include "comum/python.h"
#include "comum/tempo.h"
#include "fundacao/configuracao.h"
#include "fundacao/instalacao.h"
#include "fundacao/versao.h"

namespace vorelian::analytics::coletor {

using nlohmann::ordered_json;

namespace {

bool chave_verdadeira(const char* chave, bool ausente) {
  const ordered_json cfg = ler_config();
  const auto valor = cfg.find(chave);
  return valor == cfg.end() ? ausente : comum::py_verdadeiro(*valor);
}

void guardar(const char* chave, bool valor) {
  try {
    alterar_config(chave, valor, CriarPasta::nao);
  } catch (const std::exception&) {
    // The choice simply is not stored; the caller has nothing to do about it.
  }
}

}  // namespace

bool analytics_ativo() {
  return chave_verdadeira("analytics", true);
}

void definir_ativo(bool ativo) {
  guardar("analytics", ativo);
}

bool consent_mostrado() {
  return chave_verdadeira("analytics_consent_shown", false);
}

void marcar_consent_mostrado() {
  guardar("analytics_consent_shown", true);
}

std::string tag_anonima(const std::function<std::string()>& obter) {
  try {
    return comum::py_cortar(obter(), 8);
  } catch (...) {
    return "desconhecido";
  }
}

std::string fingerprint_anonimo() {
  static const std::string tag = tag_anonima([] { return obter_fingerprint(); });
  return tag;
}

void registrar(std::string_view evento, ordered_json dados) {
  try {
    if (!analytics_ativo()) return;
    ordered_json registro = ordered_json::object();
    registro["evento"] = std::string(evento);
    registro["versao"] = std::string(VERSION);
    registro["fingerprint"] = fingerprint_anonimo();
    registro["timestamp_utc"] = comum::iso_utc_sem_zona(std::chrono::system_clock::now());
    registro["dados"] = dados.is_null() ? ordered_json::object() : std::move(dados);
    fila::registrar(registro);
  } catch (const std::exception&) {
    // Recording never interrupts its caller.
  }
}

}  // namespace vorelian::analytics::coletor
