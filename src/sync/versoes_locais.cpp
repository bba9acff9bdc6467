// The versions this machine last published or received (see versoes_locais.h).
// The file: [[<id>, <versao>, <documento>, <revisao>, <origem>], ...], one
// entry per id (entries of three, from before revisions, read with none),
// read in one sweep however many experiments there are.
#include "sync/versoes_locais.h"

#include <filesystem>
#include <iostream>
#include <mutex>
#include <optional>
#include <system_error>
#include <utility>

#include "comum/arquivo.h"
#include "comum/danificado.h"
#include "comum/json.h"
#include "comum/resumo.h"
#include "comum/trava_entre_processos.h"
#include "fundacao/base.h"
#include "sync/indice.h"

namespace vorelian::sync {

namespace {

// Every read-change-write of the file in this process, and the entries last
// parsed with the bytes they came from. Another program of the installation
// may rewrite the file within one stamp of time and to the same size, so
// what proves it unchanged is its bytes, read again under the lock: a pass
// every few minutes then parses only a file that changed.
struct Lidas {
  std::filesystem::path caminho;
  std::string bytes;
  std::map<std::string, VersaoLocal> entradas;
};
struct Estado {
  std::mutex trava;
  std::optional<Lidas> lidas;  // under the lock
};
Estado& estado() {
  static auto* e = new Estado;  // outlives detached passes at exit
  return *e;
}
std::mutex& trava() { return estado().trava; }
std::optional<Lidas>& lidas() { return estado().lidas; }

std::filesystem::path caminho() { return caminho_versoes_locais(); }

// The file's entries; a damaged file is kept aside first and counts as
// empty, or nullopt when it could not be kept (nothing may replace it then).
// Under the lock.
std::optional<std::map<std::string, VersaoLocal>> ler_arquivo() {
  std::string bytes;
  comum::LeituraJson leitura{comum::EstadoLeitura::ok, nullptr, {}};
  try {
    bytes = comum::ler_arquivo_regular(caminho());
  } catch (const std::system_error& e) {
    if (comum::erro_ausente(e)) return std::map<std::string, VersaoLocal>{};
    leitura = {comum::EstadoLeitura::danificado, nullptr, e.what()};
  }
  std::optional<Lidas>& ultimas = lidas();
  if (leitura.estado == comum::EstadoLeitura::ok) {
    if (ultimas && ultimas->caminho == caminho() && ultimas->bytes == bytes) return ultimas->entradas;
    leitura = comum::analisar_arquivo_json(bytes);
  }
  std::map<std::string, VersaoLocal> entradas;
  bool legivel = leitura.estado == comum::EstadoLeitura::ok && leitura.valor.is_array();
  if (legivel) {
    for (const Json& e : leitura.valor) {
      legivel = e.is_array() && (e.size() == 3 || e.size() == 5);
      for (std::size_t i = 0; legivel && i < e.size(); ++i) legivel = e[i].is_string();
      if (!legivel) break;
      VersaoLocal& v = entradas[e[0].get<std::string>()];
      v = {e[1].get<std::string>(), e[2].get<std::string>()};
      if (e.size() == 5) {
        v.revisao = e[3].get<std::string>();
        v.origem = e[4].get<std::string>();
      }
    }
  }
  if (legivel) {
    ultimas = Lidas{caminho(), std::move(bytes), entradas};
    return entradas;
  }
  if (!comum::guardar_danificado(
          caminho(), leitura.erro.empty() ? "not a list of entries" : leitura.erro))
    return std::nullopt;
  return std::map<std::string, VersaoLocal>{};
}

// Writes `entradas` over the entries of the file (only those it lacks, with
// `so_ausentes`).
void gravar(const std::map<std::string, VersaoLocal>& entradas, bool so_ausentes) {
  if (entradas.empty()) return;
  try {
    std::lock_guard bloqueio(trava());
    const comum::TravaEntreProcessos entre_processos(caminho().string() + ".trava");
    std::optional<std::map<std::string, VersaoLocal>> todas = ler_arquivo();
    if (!todas) return;
    for (const auto& [id, v] : entradas)
      if (!id.empty() && (!so_ausentes || !todas->contains(id))) (*todas)[id] = v;
    Json arquivo = Json::array();
    for (const auto& [id, v] : *todas)
      arquivo.push_back({id, v.versao, v.documento, v.revisao, v.origem});
    comum::escrever_atomico(caminho(), comum::json_linha_ascii(arquivo));
  } catch (const std::exception& e) {
    std::cerr << "Vorelian: " << caminho().string() << " could not be written: " << e.what()
              << '\n';
  }
}

}  // namespace

std::string resumo_documento(const Json& registro) {
  Json conteudo = registro;
  if (conteudo.is_object()) {
    conteudo.erase("disponivel");
    conteudo.erase("_excluido_em");
  }
  return comum::sha256_hex(comum::json_linha_ascii(conteudo));
}

std::map<std::string, VersaoLocal> ler_versoes_locais() {
  return ler_versoes_locais_legiveis().value_or(std::map<std::string, VersaoLocal>{});
}

std::optional<std::map<std::string, VersaoLocal>> ler_versoes_locais_legiveis() {
  std::lock_guard bloqueio(trava());
  return ler_arquivo();
}

std::optional<VersaoLocal> ler_versao_local(const std::string& id) {
  std::lock_guard bloqueio(trava());
  std::map<std::string, VersaoLocal> entradas =
      ler_arquivo().value_or(std::map<std::string, VersaoLocal>{});
  const auto e = entradas.find(id);
  if (e == entradas.end()) return std::nullopt;
  return std::move(e->second);
}

void gravar_versao_local(const std::string& id, const std::string& versao, const Json& registro,
                         const std::string& revisao, const std::string& origem) {
  gravar_versoes_locais(
      {{id,
        {versao, registro.is_null() ? std::string() : resumo_documento(registro), revisao, origem}}});
}

bool mesma_versao(const VersaoLocal& v, const Json& linha) {
  return mesma_versao(v, campo_texto(linha, "revisao"), campo_texto(linha, "sha256"));
}

bool mesma_versao(const VersaoLocal& v, std::string_view revisao, std::string_view sha256) {
  if (!revisao.empty() && !v.revisao.empty()) return revisao == v.revisao;
  return v.versao == sha256;
}

std::filesystem::path caminho_versoes_locais() {
  return PASTA_DADOS() / "versoes_laboratorio.json";
}

std::optional<std::string> falha_versoes_locais() {
  if (ler_versoes_locais_legiveis()) return std::nullopt;
  return caminho().string();
}

void gravar_versoes_locais(const std::map<std::string, VersaoLocal>& entradas) {
  gravar(entradas, false);
}

void gravar_versoes_ausentes(const std::map<std::string, VersaoLocal>& entradas) {
  gravar(entradas, true);
}

bool alterado_desde_versao(const Json& registro, const std::optional<VersaoLocal>& entrada,
                           const std::string& publicado_em) {
  if (entrada) return entrada->documento.empty() || entrada->documento != resumo_documento(registro);
  return !mesmo_instante(campo_texto(registro, "modificado_em"), publicado_em);
}

}  // namespace vorelian::sync
