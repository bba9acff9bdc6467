// Percent-encodings written out by hand because they must match byte for byte
// what the backend and its filters expect; curl's escaping keeps other sets.
#include "plataforma/http/codificacao.h"

namespace vorelian::http {

namespace {

// Turns text into URL-ready ASCII byte by byte: both encoders pass unreserved bytes through and
// hand the rest to one hex writer, differing only over "/" and the space. Query building joins
// form-encoded pairs, so the "&" and "=" it adds are the only bare ones.
bool nao_reservado(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '.' || c == '-' || c == '~';
}

void por_cento(std::string& saida, unsigned char c) {
  static constexpr char HEX[] = "0123456789ABCDEF";
  saida += '%';
  // The byte must be unsigned, or the index could be negative; 0xC3 picks digits 12 and 3, giving
  // "%C3".
  saida += HEX[c >> 4];
  saida += HEX[c & 0x0F];
}

}  // namespace

std::string codificar_caminho(std::string_view texto) {
  std::string saida;
  saida.reserve(texto.size());
  for (unsigned char c : texto) {
    if (nao_reservado(c) || c == '/') {
      saida += static_cast<char>(c);
    } else {
      por_cento(saida, c);
    }
  }
  return saida;
}

std::string codificar_formulario(std::string_view texto) {
  std::string saida;
  saida.reserve(texto.size());
  for (unsigned char c : texto) {
    if (nao_reservado(c)) {
      saida += static_cast<char>(c);
    } else if (c == ' ') {
      saida += '+';
    } else {
      por_cento(saida, c);
    }
  }
  return saida;
}

std::string montar_consulta(const std::vector<std::pair<std::string, std::string>>& parametros) {
  std::string consulta;
  for (const auto& [chave, valor] : parametros) {
    // Even an empty key and value leave "=", so this is empty only before the first pair.
    if (!consulta.empty()) consulta += '&';
    consulta += codificar_formulario(chave);
    consulta += '=';
    consulta += codificar_formulario(valor);
  }
  return consulta;
}

}  // namespace vorelian::http
