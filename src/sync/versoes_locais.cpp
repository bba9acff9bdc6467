// The versions this machine last published or received (see versoes_locais.h).
// The file: {<id>: {"versao": <sha256>, "documento": <digest>}, ...}.
#include "sync/versoes_locais.h"

#include <filesystem>
#include <iostream>
#include <mutex>
#include <system_error>

#include "comum/arquivo.h"
#include "comum/json.h"
#include "comum/resumo.h"
#include "fundacao/base.h"
#include "sync/indice.h"

namespace vorelian::sync {

namespace {

std::mutex trava_arquivo;

std::filesystem::path caminho() {
  return PASTA_DADOS() / "versoes_laboratorio.json";
}

// The file's object; a damaged file is moved aside first. Under the lock.
Json ler_arquivo() {
  const comum::LeituraJson leitura = comum::ler_json(caminho());
  if (leitura.estado == comum::EstadoLeitura::ok && leitura.valor.is_object()) return leitura.valor;
  if (leitura.estado != comum::EstadoLeitura::ausente) {
    std::filesystem::path aside = caminho();
    aside += ".danificado";
    std::error_code erro;
    std::filesystem::rename(caminho(), aside, erro);
    std::cerr << "Vorelian: " << caminho().string() << " could not be read ("
              << (leitura.erro.empty() ? "not an object" : leitura.erro) << "); kept as "
              << aside.string() << '\n';
  }
  return Json::object();
}

VersaoLocal entrada_de(const Json& valor) {
  return {campo_texto(valor, "versao"), campo_texto(valor, "documento")};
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
  std::map<std::string, VersaoLocal> versoes;
  std::lock_guard bloqueio(trava_arquivo);
  const Json arquivo = ler_arquivo();
  for (const auto& [id, valor] : arquivo.items())
    if (valor.is_object()) versoes.emplace(id, entrada_de(valor));
  return versoes;
}

std::optional<VersaoLocal> ler_versao_local(const std::string& id) {
  std::lock_guard bloqueio(trava_arquivo);
  const Json arquivo = ler_arquivo();
  const auto valor = arquivo.find(id);
  if (valor == arquivo.end() || !valor->is_object()) return std::nullopt;
  return entrada_de(*valor);
}

void gravar_versao_local(const std::string& id, const std::string& versao, const Json& registro) {
  if (id.empty()) return;
  try {
    std::lock_guard bloqueio(trava_arquivo);
    Json arquivo = ler_arquivo();
    arquivo[id] = {{"versao", versao},
                   {"documento", registro.is_null() ? std::string() : resumo_documento(registro)}};
    comum::escrever_atomico(caminho(), comum::json_linha_ascii(arquivo));
  } catch (const std::exception& e) {
    std::cerr << "Vorelian: " << caminho().string() << " could not be written: " << e.what()
              << '\n';
  }
}

bool alterado_desde_versao(const Json& registro, const std::optional<VersaoLocal>& entrada,
                           const std::string& publicado_em) {
  if (entrada) return entrada->documento.empty() || entrada->documento != resumo_documento(registro);
  return !mesmo_instante(campo_texto(registro, "modificado_em"), publicado_em);
}

}  // namespace vorelian::sync
