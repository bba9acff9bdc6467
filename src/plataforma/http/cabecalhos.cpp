// Header look-ups and the status check, shared by the layer and the HTTP
// module (each has a copy; none keeps state).
#include <algorithm>
#include <cctype>

#include "plataforma/http/cliente.h"

namespace vorelian::http {

namespace {

// Reads and edits header lists held as plain vectors of pairs, where a linear scan with one
// case-blind comparison decides which entry a name means. Lookup and replacement both stop at the
// first match, so a later duplicate is neither read nor changed.
bool mesmo_nome(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) ==
           std::tolower(static_cast<unsigned char>(y));
  });
}

}  // namespace

void definir_cabecalho(Cabecalhos& cabecalhos, std::string_view nome, std::string valor) {
  for (auto& [n, v] : cabecalhos) {
    if (mesmo_nome(n, nome)) {
      // Only the value changes: setting "APIKEY" over "apikey" keeps the old spelling and
      // position.
      v = std::move(valor);
      return;
    }
  }
  cabecalhos.emplace_back(std::string(nome), std::move(valor));
}

std::optional<std::string> valor_cabecalho(const Cabecalhos& cabecalhos, std::string_view nome) {
  for (const auto& [n, v] : cabecalhos) {
    if (mesmo_nome(n, nome)) return v;
  }
  return std::nullopt;
}

std::optional<std::string> Resposta::cabecalho(std::string_view nome) const {
  return valor_cabecalho(cabecalhos, nome);
}

void exigir_sucesso(const Resposta& resposta) {
  if (resposta.sucesso()) return;
  std::string texto = "HTTP " + std::to_string(resposta.status);
  // HTTP/2 has no reason phrase; the text is then "HTTP 404", without a trailing blank.
  if (!resposta.motivo.empty()) texto += " " + resposta.motivo;
  throw ErroResposta(texto);
}

}  // namespace vorelian::http
