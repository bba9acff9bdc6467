// Installation identity: the identity file and the machine fingerprint.
#include "fundacao/instalacao.h"

#include <array>
#include <chrono>
#include <mutex>

#include "comum/arquivo.h"
#include "comum/danificado.h"
#include "comum/json.h"
#include "comum/python.h"
#include "comum/resumo.h"
#include "fundacao/base.h"
#include "plataforma/sistema/hardware.h"
#include "plataforma/sistema/maquina.h"
#include "plataforma/sistema/usuario.h"

namespace vorelian {

namespace fs = std::filesystem;
using nlohmann::ordered_json;

namespace {

// Handed to each query separately. They run one after another, so the waits can add up: three slow
// ones may take 15 seconds.
constexpr std::chrono::seconds LIMITE_CONSULTA{5};

// Texts that manufacturers leave in serial-number fields; matched exactly.
constexpr std::array<std::string_view, 5> MARCADORES_VAZIOS = {
    "To Be Filled By O.E.M.", "Default string", "None", "Not Applicable", "N/A"};

// Only a line consisting wholly of the column title is dropped; a title followed by a value on the
// same line would be kept.
bool eh_cabecalho(std::string_view linha) {
  const std::string minuscula = comum::py_lower(linha);
  return minuscula == "serialnumber" || minuscula == "processorid";
}

bool eh_marcador_vazio(std::string_view linha) {
  for (std::string_view marcador : MARCADORES_VAZIOS)
    if (linha == marcador) return true;
  return false;
}

// One query's part of the fingerprint: its meaningful lines joined with "|";
// "" when the query failed or said nothing.
std::string parte_da_consulta(const sistema::ConsultaHardware& consulta) {
  const std::optional<std::string> saida = consulta(LIMITE_CONSULTA);
  // Output that is not valid UTF-8 is discarded whole, just like a failed query.
  if (!saida || !comum::utf8_valido(*saida)) return "";
  std::string parte;
  size_t inicio = 0;
  // Each "\r" or "\n" ends a piece, and the empty ones are skipped. "SerialNumber\r\nABC\r\n"
  // yields the title, blanks and "ABC", so the part is "ABC". The loop ends because the last piece
  // sets `inicio` to size + 1.
  while (inicio <= saida->size()) {
    size_t fim = saida->find_first_of("\r\n", inicio);
    if (fim == std::string::npos) fim = saida->size();
    const std::string linha =
        comum::py_strip(std::string_view(*saida).substr(inicio, fim - inicio));
    inicio = fim + 1;
    if (linha.empty() || eh_cabecalho(linha) || eh_marcador_vazio(linha)) continue;
    if (!parte.empty()) parte += '|';
    parte += linha;
  }
  return parte;
}

// The identity file as it reads: an object, or nothing (missing). Anything
// else is damage, kept aside before the file may be written again; the
// returned flag says whether it could be.
struct LeituraIdentidade {
  // Empty with `danificado` false means the file is missing; empty with it true means damage.
  // Writers must tell these apart, since only the second holds content that could be lost.
  std::optional<ordered_json> objeto;
  bool danificado = false;
  bool guardado = false;
};

LeituraIdentidade ler_identidade() {
  const fs::path caminho = caminho_instalacao();
  comum::LeituraJson leitura = comum::ler_json(caminho);
  if (leitura.estado == comum::EstadoLeitura::ausente) return {};
  if (leitura.estado == comum::EstadoLeitura::ok && leitura.valor.is_object())
    return {std::move(leitura.valor)};
  // Valid JSON of another kind counts as damage too, and needs a reason of its own because the
  // reading itself succeeded.
  const std::string motivo =
      leitura.estado == comum::EstadoLeitura::ok ? "not a JSON object" : leitura.erro;
  return {std::nullopt, true, comum::guardar_danificado(caminho, motivo).has_value()};
}

// The record shared by all threads; hold `trava` for every access. `registro` stays an object,
// which the lookups and the assignment by key rely on.
struct EmVigor {
  std::mutex trava;
  ordered_json registro = ordered_json::object();
};

EmVigor& em_vigor() {
  static auto* e = new EmVigor;  // detached workers may still ask at exit
  return *e;
}

}  // namespace

fs::path caminho_instalacao() {
  return PASTA_DADOS() / "instalacao.json";
}

// Empty parts keep their place: "A" and "" give "A:", while "" and "A" give ":A". Changing the
// order, the separators or the ignored texts changes the hash, and with it the machine's identity.
std::string obter_fingerprint(const std::vector<sistema::ConsultaHardware>& consultas) {
  std::vector<std::string> partes;
  bool alguma = false;
  for (const auto& consulta : consultas) {
    partes.push_back(parte_da_consulta(consulta));
    alguma = alguma || !partes.back().empty();
  }
  // Reached also when the list of queries is empty. One useful answer is enough to keep the host
  // and user names out of the hash.
  if (!alguma) partes = {sistema::nome_host(), sistema::nome_usuario()};
  std::string juntas;
  for (size_t i = 0; i < partes.size(); ++i) juntas += (i ? ":" : "") + partes[i];
  return comum::sha256_hex(juntas);
}

// The queries run once per process, on the first call; even a result from the fallback names is
// kept until exit.
std::string obter_fingerprint() {
  static const std::string desta_maquina = obter_fingerprint(sistema::consultas_hardware());
  return desta_maquina;
}

// The fingerprint comes from the caller, and one stored in the file is ignored. Null counts as
// absent, other values pass with their type unchecked, and further members are left out.
ordered_json carregar_instalacao(const std::string& fingerprint) {
  const ordered_json arquivo = ler_identidade().objeto.value_or(ordered_json::object());
  auto membro = [&](const char* chave, ordered_json padrao) {
    auto valor = arquivo.find(chave);
    return (valor == arquivo.end() || valor->is_null()) ? padrao : *valor;
  };
  ordered_json registro = ordered_json::object();
  registro["instituicao"] = membro("instituicao", "");
  registro["fingerprint"] = fingerprint;
  registro["numero_maquina"] = membro("numero_maquina", 1);
  return registro;
}

// Changes the file only, not the record in force, and reports failure by its result instead of
// throwing. Other members of a readable file survive.
bool atualizar_instituicao_no_cache(std::string_view nova_inst) {
  try {
    const fs::path caminho = caminho_instalacao();
    LeituraIdentidade leitura = ler_identidade();
    // A damaged file is replaced only once a copy of it is kept.
    if (leitura.danificado && !leitura.guardado) return false;
    if (!leitura.objeto && !leitura.danificado) fs::create_directories(caminho.parent_path());
    // After damage this starts from an empty object, so the new file holds only the institution.
    ordered_json arquivo = leitura.objeto.value_or(ordered_json::object());
    arquivo["instituicao"] = std::string(nova_inst);
    comum::escrever_atomico(caminho, comum::json_indentado(arquivo));
    return true;
  } catch (const std::exception&) {
    return false;
  }
}


void definir_instalacao(ordered_json registro) {
  std::lock_guard trava(em_vigor().trava);
  em_vigor().registro = registro.is_object() ? std::move(registro) : ordered_json::object();
}

// Returns a copy, so callers read it without holding the lock.
ordered_json instalacao_em_vigor() {
  std::lock_guard trava(em_vigor().trava);
  return em_vigor().registro;
}

std::string grupo_da_instalacao() {
  return grupo(instalacao_em_vigor());
}

// Takes no lock itself: instalacao_em_vigor does, and locking the same std::mutex twice in one
// thread is not allowed.
std::string instituicao_em_vigor() {
  const ordered_json registro = instalacao_em_vigor();
  const auto valor = registro.find("instituicao");
  return valor != registro.end() && valor->is_string() ? valor->get<std::string>() : "";
}

// Changes memory only; the file keeps the old name until atualizar_instituicao_no_cache is called.
void definir_instituicao_em_vigor(const std::string& nome) {
  std::lock_guard trava(em_vigor().trava);
  em_vigor().registro["instituicao"] = nome;
}

// Once an institution is in force, a damaged copy is no longer reported, even if it still exists.
std::optional<fs::path> instalacao_danificada() {
  if (!instituicao_em_vigor().empty()) return std::nullopt;
  return comum::copia_danificada(caminho_instalacao());
}

// The order of the keys is the priority: an empty institution with fingerprint "ab12" gives
// "ab12". Values that are not text are passed over.
std::string grupo(const ordered_json& instalacao) {
  for (const char* chave : {"instituicao", "fingerprint"}) {
    auto valor = instalacao.find(chave);
    if (valor != instalacao.end() && valor->is_string() && !valor->get<std::string>().empty())
      return valor->get<std::string>();
  }
  return "";
}

}  // namespace vorelian
