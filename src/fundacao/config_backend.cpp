// Installation settings, read once under a lock so that background workers
// may ask for them first.
#include "fundacao/config_backend.h"

#include <nlohmann/json.hpp>

#include <mutex>
#include <optional>

#include "comum/json.h"
#include "fundacao/base.h"

namespace vorelian {

namespace {

// Never destroyed, like the installation folder: a detached worker may read
// the settings while the process exits.
std::mutex& trava = *new std::mutex;
std::optional<nlohmann::ordered_json>& lidas =
    *new std::optional<nlohmann::ordered_json>;  // guarded by `trava`; empty until the first use

}  // namespace

std::filesystem::path caminho_configuracao_instalacao() {
  return PASTA_BASE() / "configuracao_instalacao.json";
}

std::string configuracao_instalacao(std::string_view chave) {
  std::lock_guard bloqueio(trava);
  if (!lidas) {
    lidas = comum::ler_json_ou(caminho_configuracao_instalacao(), nlohmann::ordered_json::object());
    if (!lidas->is_object()) lidas = nlohmann::ordered_json::object();
  }
  auto valor = lidas->find(std::string(chave));
  return (valor != lidas->end() && valor->is_string()) ? valor->get<std::string>() : "";
}

std::string SUPABASE_URL() {
  // Paths are appended as "/rest/v1/...": a closing slash would double it.
  std::string url = configuracao_instalacao("supabase_url");
  while (!url.empty() && url.back() == '/') url.pop_back();
  return url;
}

std::string SUPABASE_KEY() {
  return configuracao_instalacao("supabase_key");
}

http::ConfigBackend config_backend() {
  return {SUPABASE_URL(), SUPABASE_KEY()};
}

void recarregar_configuracao_instalacao() {
  std::lock_guard bloqueio(trava);
  lidas.reset();
}

}  // namespace vorelian
