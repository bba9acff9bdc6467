// The installed-package list (see instalados.h).
#include "atualizacao/instalados.h"

#include <mutex>
#include <stdexcept>

#include "comum/arquivo.h"
#include "comum/json.h"
#include "comum/python.h"
#include "dados/gerenciador.h"
#include "fundacao/base.h"

namespace vorelian::atualizacao::pacotes {

using nlohmann::ordered_json;

namespace {

// Turns catalogue rows into text keys and keeps the set of those already installed. The catalogue
// check compares a row's key first with the file's keys, then with those found in the experiment
// store, and records a match from the store in the file. Readers take no lock and rely on the file
// being replaced whole; only the writer locks.
std::mutex trava_instalados;  // every read-add-write of the file

}  // namespace

std::filesystem::path caminho_instalados() {
  return PASTA_DADOS() / "pacotes_instalados.json";
}

std::string chave(const ordered_json& pacote) {
  // The const operator[] below does not check for a missing key, so both must be proved present
  // first.
  if (!pacote.is_object() || !pacote.contains("id") || !pacote.contains("versao")) {
    throw std::invalid_argument("content package without id or versao");
  }
  return comum::py_str(pacote["id"]) + "-v" + comum::py_str(pacote["versao"]);
}

std::set<std::string> ler_instalados() {
  const ordered_json lista = comum::ler_json_ou(caminho_instalados(), nullptr);
  std::set<std::string> chaves;
  // The null fallback fails this test, so an unreadable file ends here as an empty set.
  if (!lista.is_object()) return chaves;
  const auto instalados = lista.find("instalados");
  if (instalados == lista.end() || !instalados->is_array()) return chaves;
  for (const ordered_json& item : *instalados) chaves.insert(comum::py_str(item));
  return chaves;
}

void gravar_instalado(const std::string& chave) {
  std::lock_guard bloqueio(trava_instalados);
  // Runs with the lock held, so ler_instalados must never take this non-recursive mutex itself.
  std::set<std::string> chaves = ler_instalados();
  chaves.insert(chave);
  ordered_json lista = {{"instalados", ordered_json::array()}};
  // The set yields text order, not numeric: "10-v1" comes before "7-v1.2".
  for (const std::string& c : chaves) lista["instalados"].push_back(c);
  comum::escrever_atomico(caminho_instalados(), comum::json_indentado(lista));
}

std::set<std::string> chaves_presentes() {
  std::set<std::string> chaves;
  const dados::Gerenciador loja({.dados = PASTA_DADOS(), .figuras = PASTA_FIGURAS()});
  for (const char* ambiente : {"aula", "pesquisa"}) {
    // One try per environment: a failure in "aula" skips the rest of it, keeps the keys already
    // gathered and still reads "pesquisa".
    try {
      for (const bool lixeira : {false, true})
        for (const ordered_json& e :
             lixeira ? loja.listar_lixeira(ambiente) : loja.listar(ambiente))
          if (const auto chave = e.find("pacote_conteudo"); chave != e.end() && chave->is_string())
            chaves.insert(chave->get<std::string>());
    } catch (const std::exception&) {
      // A damaged list tells nothing of what it holds.
    }
  }
  return chaves;
}

}  // namespace vorelian::atualizacao::pacotes
