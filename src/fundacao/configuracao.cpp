// Settings file reading and writing over the shared JSON and atomic-write
// rules, so that a reader on another thread never meets a half-written file.
// Every write and read-modify-write holds a lock in this process and one on
// a lock file beside the settings (flock), so that two programs of one
// installation never lose each other's changes.
#include "fundacao/configuracao.h"

#include <mutex>
#include <stdexcept>
#include <string>
#include <utility>

#include "comum/arquivo.h"
#include "comum/danificado.h"
#include "comum/json.h"
#include "comum/trava_entre_processos.h"
#include "fundacao/base.h"

namespace vorelian {

namespace fs = std::filesystem;

fs::path caminho_config() {
  return PASTA_DADOS() / "config.json";
}

namespace {

// The file as it reads; a damaged one is kept aside first, so that the
// defaults that stand in for it never replace settings nobody can get back.
comum::LeituraJson ler_arquivo_config() {
  comum::LeituraJson lido = comum::ler_json(caminho_config());
  if (lido.estado == comum::EstadoLeitura::danificado)
    comum::guardar_danificado(caminho_config(), lido.erro);
  return lido;
}

}  // namespace

nlohmann::ordered_json ler_config() {
  comum::LeituraJson lido = ler_arquivo_config();
  if (lido.estado == comum::EstadoLeitura::ok && lido.valor.is_object())
    return std::move(lido.valor);
  return nlohmann::ordered_json::object();
}

namespace {

// Held across every write and read-modify-write of the file in this process.
// Never destroyed: a detached worker may still write at exit.
std::mutex& trava_config() {
  static auto* trava = new std::mutex;
  return *trava;
}

// The hold on the lock file beside the settings.
comum::TravaEntreProcessos trava_entre_processos() {
  return comum::TravaEntreProcessos(PASTA_DADOS() / "config.json.trava");
}

// A file holding valid JSON other than an object was put there by hand or by
// another program, not damaged by us: it is left as it is, not replaced. A
// damaged one is replaced only once it is kept aside.
void recusar_valor_alheio(const fs::path& caminho) {
  const comum::LeituraJson lido = comum::ler_json(caminho);
  if (lido.estado == comum::EstadoLeitura::ok && !lido.valor.is_object())
    throw std::runtime_error("\"" + caminho.string() + "\" holds JSON that is not an object");
  if (lido.estado == comum::EstadoLeitura::danificado && fs::is_regular_file(caminho) &&
      !comum::guardar_danificado(caminho, lido.erro))
    throw std::runtime_error("\"" + caminho.string() + "\" cannot be read nor kept aside");
}

void escrever_config(const nlohmann::ordered_json& cfg, CriarPasta criar) {
  if (!cfg.is_object()) throw std::invalid_argument("the settings must be a JSON object");
  const fs::path caminho = caminho_config();
  if (criar == CriarPasta::sim) fs::create_directories(caminho.parent_path());
  recusar_valor_alheio(caminho);
  comum::escrever_atomico(caminho, comum::json_indentado(cfg));
}

}  // namespace

void salvar_config(const nlohmann::ordered_json& cfg) {
  std::lock_guard bloqueio(trava_config());
  fs::create_directories(caminho_config().parent_path());
  const comum::TravaEntreProcessos entre_processos = trava_entre_processos();
  escrever_config(cfg, CriarPasta::sim);
}

void atualizar_config(const std::function<bool(nlohmann::ordered_json&)>& mudar, CriarPasta criar) {
  std::lock_guard bloqueio(trava_config());
  if (criar == CriarPasta::sim) fs::create_directories(caminho_config().parent_path());
  const comum::TravaEntreProcessos entre_processos = trava_entre_processos();
  nlohmann::ordered_json cfg = ler_config();
  if (mudar(cfg)) escrever_config(cfg, criar);
}

void alterar_config(std::string_view chave, nlohmann::ordered_json valor, CriarPasta criar) {
  atualizar_config(
      [&](nlohmann::ordered_json& cfg) {
        cfg[std::string(chave)] = std::move(valor);
        return true;
      },
      criar);
}

}  // namespace vorelian
