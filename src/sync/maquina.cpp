#include "sync/maquina.h"

#include <filesystem>
#include <optional>

#include "base.h"
#include "comum/arquivo.h"
#include "comum/json.h"
#include "comum/uuid.h"
#include "plataforma/sistema/usuario.h"

namespace vorelian::sync {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

constexpr const char* ARQUIVO_ID = "maquina_id.json";

// The non-empty `machine_id` text stored in `caminho`, if any. Unreadable or
// damaged files and values that are not text count as none.
std::optional<std::string> ler_id(const fs::path& caminho) {
  const comum::LeituraJson leitura = comum::ler_json(caminho);
  if (leitura.estado != comum::EstadoLeitura::ok || !leitura.valor.is_object()) return {};
  const auto it = leitura.valor.find("machine_id");
  if (it == leitura.valor.end() || !it->is_string()) return {};
  std::string id = it->get<std::string>();
  if (id.empty()) return {};
  return id;
}

// Writes the per-user identifier file (the folder is made as needed).
// Throws when it cannot.
void gravar_id(const std::string& id) {
  comum::escrever_atomico(sistema::pasta_usuario() / ARQUIVO_ID,
                          comum::json_linha_ascii(Json{{"machine_id", id}}));
}

}  // namespace

std::string obter_machine_id() {
  try {
    if (auto id = ler_id(sistema::pasta_usuario() / ARQUIVO_ID)) return *id;
  } catch (...) {
  }
  try {
    if (auto legado = ler_id(PASTA_DADOS() / ARQUIVO_ID)) {
      gravar_id(*legado);
      return *legado;
    }
  } catch (...) {
  }
  std::string novo = comum::uuid4();
  try {
    gravar_id(novo);
  } catch (...) {
  }
  return novo;
}

void registrar_ativa(const std::string&) {}

}  // namespace vorelian::sync
