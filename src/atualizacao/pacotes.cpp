// The content-package catalogue check over the backend helper.
#include "atualizacao/pacotes.h"

#include <chrono>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include "atualizacao/destacado.h"
#include "atualizacao/instalados.h"
#include "fundacao/config_backend.h"
#include "plataforma/http/linhas.h"

namespace vorelian::atualizacao::pacotes {

using nlohmann::ordered_json;

namespace {

constexpr std::chrono::seconds PRAZO_CATALOGO{6};
constexpr const char* CONSULTA =
    "pacotes_conteudo?ativo=eq.true&select=id,nome,descricao,url,tipo,versao,ambiente&order=id";

// The rows offered. Throws on every failure.
std::vector<Pacote> consultar(const http::ConfigBackend& backend) {
  if (backend.chave.empty()) throw http::ErroHttp("backend key not configured");
  http::ChamadaBackend chamada;
  chamada.caminho = CONSULTA;
  chamada.prazo = http::Prazo::total(PRAZO_CATALOGO);
  const ordered_json linhas = http::ler_linhas(backend, chamada);
  const std::set<std::string> instalados = ler_instalados();
  std::optional<std::set<std::string>> presentes;  // read once a row needs it
  std::vector<Pacote> novos;
  for (const ordered_json& linha : linhas) {
    const std::string c = chave(linha);
    if (instalados.contains(c)) continue;
    if (!presentes) presentes = chaves_presentes();
    if (!presentes->contains(c)) {
      novos.push_back(linha);
    } else {
      try {
        gravar_instalado(c);  // not offered again, even once its experiments are gone
      } catch (const std::exception&) {
        // Still not offered now; the next check records it.
      }
    }
  }
  return novos;
}

std::vector<Pacote> catalogo() {
  try {
    return consultar(config_backend());
  } catch (...) {
    return {};
  }
}

}  // namespace

void verificar_async(RetornoCatalogo callback) {
  rodar_destacado(std::move(callback), &catalogo, std::vector<Pacote>{}, "content-package");
}

}  // namespace vorelian::atualizacao::pacotes
