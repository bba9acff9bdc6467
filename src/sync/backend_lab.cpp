// Laboratory requests over the backend helper of the HTTP layer (see
// backend_lab.h). The settings come from the installation, read once.
#include "sync/backend_lab.h"

#include <chrono>
#include <utility>

#include "comum/json.h"
#include "fundacao/config_backend.h"
#include "plataforma/http/codificacao.h"
#include "plataforma/http/linhas.h"

namespace vorelian::sync {

// Only the filter values are encoded; the table, columns and operators go in as given, so they
// must already be fit for a URL. Table "t" with the filter {"nome", "eq", "é"} and columns "id"
// gives "t?nome=eq.%C3%A9&select=id".
std::string consulta_tabela(std::string_view tabela, const std::vector<Filtro>& filtros,
                            std::string_view colunas) {
  std::string consulta(tabela);
  // Stays '?' until a filter is written, so a query with columns but no filters still starts its
  // parameters properly: "t?select=id".
  char separador = '?';
  for (const Filtro& f : filtros) {
    consulta += separador;
    consulta += f.coluna + "=" + f.operador + "." + http::codificar_caminho(f.valor);
    separador = '&';
  }
  if (!colunas.empty()) {
    consulta += separador;
    consulta += "select=";
    consulta += colunas;
  }
  return consulta;
}

bool backend_lab_configurado() { return config_backend().configurado(); }

namespace {

// The call `pedido` describes, under the laboratory's guard.
http::ChamadaBackend chamada_lab(const PedidoLab& pedido) {
  http::Cabecalhos cabecalhos = {{"Content-Type", pedido.tipo_corpo}};
  // With nenhuma no branch matches and no Prefer header is sent. Both mesclar and minima ask for
  // an answer without rows; a caller that must see what it changed needs representacao.
  if (pedido.preferencia == Preferencia::mesclar)
    cabecalhos.emplace_back("Prefer", "resolution=merge-duplicates,return=minimal");
  else if (pedido.preferencia == Preferencia::minima)
    cabecalhos.emplace_back("Prefer", "return=minimal");
  else if (pedido.preferencia == Preferencia::representacao)
    cabecalhos.emplace_back("Prefer", "return=representation");
  // Extras are appended, not merged: one that repeats a name set above becomes a second entry and
  // does not replace the first.
  cabecalhos.insert(cabecalhos.end(), pedido.extras.begin(), pedido.extras.end());
  return {.metodo = pedido.metodo,
          .raiz = pedido.raiz,
          .caminho = pedido.caminho,
          .cabecalhos = std::move(cabecalhos),
          .corpo = pedido.corpo,
          .prazo = http::Prazo::por_leitura(std::chrono::seconds(pedido.prazo_segundos)),
          .guarda = GUARDA_LAB};
}

}  // namespace

http::Resposta pedir_lab(const PedidoLab& pedido) {
  return http::chamar_backend(config_backend(), chamada_lab(pedido));
}

// Hands the call to http::ler_linhas instead of pedir_lab, so a bad status is thrown rather than
// returned. The fields left out keep PedidoLab's defaults: a GET below the rest root.
Json ler_linhas(const std::string& consulta, int prazo_segundos) {
  return http::ler_linhas(config_backend(),
                          chamada_lab({.caminho = consulta, .prazo_segundos = prazo_segundos}));
}

// Nothing ties the method to the preference, so the caller must pass a pair that belongs together.
http::Resposta escrever_linha(const std::string& metodo, const std::string& caminho,
                              const Json& corpo, Preferencia preferencia, int prazo_segundos) {
  return pedir_lab({.metodo = metodo,
                    .caminho = caminho,
                    .corpo = comum::json_linha_ascii(corpo),
                    .preferencia = preferencia,
                    .prazo_segundos = prazo_segundos});
}

}  // namespace vorelian::sync
