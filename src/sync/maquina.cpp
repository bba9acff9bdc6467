// Machine identifier file and presence rows (see maquina.h).
#include "sync/maquina.h"

#include <ctime>
#include <filesystem>
#include <optional>

#include "comum/arquivo.h"
#include "comum/json.h"
#include "comum/tempo.h"
#include "comum/uuid.h"
#include "fundacao/base.h"
#include "plataforma/sistema/maquina.h"
#include "plataforma/sistema/usuario.h"
#include "sync/backend_lab.h"

namespace vorelian::sync {
namespace {

namespace fs = std::filesystem;

// The same file name is looked up in both the per-user folder and the older data folder; only the
// per-user one is ever written here.
constexpr const char* ARQUIVO_ID = "maquina_id.json";
constexpr const char* TABELA_PRESENCA = "maquinas_ativas";
constexpr int PRAZO_PRESENCA_S = 8;

// A missing, null or non-text field reads as empty instead of throwing, so one odd row does not
// make listar_ativas discard the whole list.
std::string texto_ou_vazio(const Json& linha, const char* chave) {
  const auto it = linha.find(chave);
  return it != linha.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// The non-empty `machine_id` text stored in `caminho`, if any. Unreadable or
// damaged files and values that are not text count as none.
std::optional<std::string> ler_id(const fs::path& caminho) {
  const comum::LeituraJson leitura = comum::ler_json(caminho);
  // The object check comes before the lookup, so a file holding valid JSON of another shape, such
  // as an array, counts as having no identifier.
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

// Each source has its own try block, so a failure in one falls through to the next. Nothing is
// cached: every call reads the file again, and while no identifier can be stored, two calls return
// different UUIDs.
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

void registrar_ativa(const std::string& grupo) {
  try {
    if (grupo.empty() || !backend_lab_configurado()) return;
    const Json linha = {{"fingerprint", grupo},
                        {"machine_id", obter_machine_id()},
                        {"ultimo_acesso", comum::formatar_local(std::chrono::system_clock::now(),
                                                                "%Y-%m-%d")},
                        {"hostname", sistema::nome_host()}};
    // The response is not looked at, so a refusal by the backend passes as silently as a thrown
    // failure.
    escrever_linha("POST", TABELA_PRESENCA, linha, Preferencia::mesclar, PRAZO_PRESENCA_S);
  } catch (const std::exception&) {
    // Tried again at the next start.
  }
}

void retirar_ativa(const std::string& grupo) {
  try {
    if (grupo.empty() || !backend_lab_configurado()) return;
    // Both filters are needed: without `machine_id` the request would delete the presence rows of
    // the whole group.
    pedir_lab({.metodo = "DELETE",
               .caminho = consulta_tabela(TABELA_PRESENCA, {{"fingerprint", "eq", grupo},
                                                            {"machine_id", "eq", obter_machine_id()}}),
               .prazo_segundos = PRAZO_PRESENCA_S});
  } catch (const std::exception&) {
    // Left there; it ages out of the active machines.
  }
}

std::vector<MaquinaAtiva> listar_ativas(const std::string& grupo) {
  std::vector<MaquinaAtiva> ativas;
  try {
    if (grupo.empty() || !backend_lab_configurado()) return ativas;
    // The backend does the date filtering, and "gte" keeps a machine last seen exactly on the
    // cutoff day.
    const Json linhas = ler_linhas(
        consulta_tabela(TABELA_PRESENCA,
                        {{"fingerprint", "eq", grupo},
                         {"ultimo_acesso", "gte", data_corte_ativas(std::chrono::system_clock::now())}},
                        "machine_id,hostname"),
        PRAZO_PRESENCA_S);
    for (const Json& linha : linhas) {
      if (!linha.is_object()) continue;
      ativas.push_back({texto_ou_vazio(linha, "machine_id"), texto_ou_vazio(linha, "hostname")});
    }
  } catch (const std::exception&) {
    // A failure partway through drops the rows already collected, so callers get the complete
    // answer or an empty list.
    ativas.clear();
  }
  return ativas;
}

std::string data_corte_ativas(std::chrono::system_clock::time_point agora) {
  const std::time_t t = std::chrono::system_clock::to_time_t(agora);
  std::tm dia{};
  localtime_r(&t, &dia);
  // Midday, so that a change of summer time never moves the date.
  dia.tm_hour = 12;
  dia.tm_min = dia.tm_sec = 0;
  // The day may go far below 1, and mktime normalises it: for 10 June 2024 it becomes -140, which
  // resolves to 12 January 2024.
  dia.tm_mday -= DIAS_INATIVO;
  // The target date may lie across a clock change from today, so mktime works out whether summer
  // time applies there instead of reusing today's flag.
  dia.tm_isdst = -1;
  return comum::formatar_local(std::chrono::system_clock::from_time_t(std::mktime(&dia)),
                               "%Y-%m-%d");
}

}  // namespace vorelian::sync
