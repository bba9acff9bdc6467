// Installation identity: the identity file and the machine fingerprint.
#include "fundacao/instalacao.h"

#include <array>
#include <chrono>

#include "comum/arquivo.h"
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

constexpr std::chrono::seconds LIMITE_CONSULTA{5};

// Texts that manufacturers leave in serial-number fields; matched exactly.
constexpr std::array<std::string_view, 5> MARCADORES_VAZIOS = {
    "To Be Filled By O.E.M.", "Default string", "None", "Not Applicable", "N/A"};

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
  if (!saida || !comum::utf8_valido(*saida)) return "";
  std::string parte;
  size_t inicio = 0;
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

}  // namespace

fs::path caminho_instalacao() {
  return PASTA_DADOS() / "instalacao.json";
}

std::string obter_fingerprint(const std::vector<sistema::ConsultaHardware>& consultas) {
  std::vector<std::string> partes;
  bool alguma = false;
  for (const auto& consulta : consultas) {
    partes.push_back(parte_da_consulta(consulta));
    alguma = alguma || !partes.back().empty();
  }
  if (!alguma) partes = {sistema::nome_host(), sistema::nome_usuario()};
  std::string juntas;
  for (size_t i = 0; i < partes.size(); ++i) juntas += (i ? ":" : "") + partes[i];
  return comum::sha256_hex(juntas);
}

std::string obter_fingerprint() {
  static const std::string desta_maquina = obter_fingerprint(sistema::consultas_hardware());
  return desta_maquina;
}

ordered_json carregar_instalacao(const std::string& fingerprint) {
  ordered_json arquivo = comum::ler_json_ou(caminho_instalacao(), ordered_json::object());
  if (!arquivo.is_object()) arquivo = ordered_json::object();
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

bool atualizar_instituicao_no_cache(std::string_view nova_inst) {
  try {
    const fs::path caminho = caminho_instalacao();
    comum::LeituraJson leitura = comum::ler_json(caminho);
    ordered_json arquivo = ordered_json::object();
    if (leitura.estado == comum::EstadoLeitura::ausente) {
      fs::create_directories(caminho.parent_path());
    } else if (leitura.estado == comum::EstadoLeitura::ok && leitura.valor.is_object()) {
      arquivo = std::move(leitura.valor);
    } else {
      return false;  // unreadable or not an object: keep it for a person to look at
    }
    arquivo["instituicao"] = std::string(nova_inst);
    comum::escrever_atomico(caminho, comum::json_indentado(arquivo));
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

std::string grupo(const ordered_json& instalacao) {
  for (const char* chave : {"instituicao", "fingerprint"}) {
    auto valor = instalacao.find(chave);
    if (valor != instalacao.end() && valor->is_string() && !valor->get<std::string>().empty())
      return valor->get<std::string>();
  }
  return "";
}

}  // namespace vorelian
