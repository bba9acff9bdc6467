// Column values in and out of SQLite by the column's type; see valores.h. Stamps
// are filtered through the SQL function instante(), so a filter compares instants.
#include "servidor/valores.h"

#include <charconv>
#include <cmath>

#include "servidor/instante.h"

namespace vorelian::servidor {

namespace {

// Never returns, so a switch case or a non-void function may end in this call without falling
// through or lacking a result.
[[noreturn]] void recusar(const Coluna& coluna, const std::string& valor) {
  throw ErroApi(400, "22P02", "invalid input for column " + coluna.nome + ": " + valor);
}

// The whole text must be one decimal number: "12a" stops before the end, an empty text or " 12"
// finds no digits at the start, and a value beyond 64 bits sets the error code. Each is refused.
std::int64_t inteiro_de_texto(const Coluna& coluna, const std::string& texto) {
  std::int64_t numero = 0;
  auto [fim, erro] = std::from_chars(texto.data(), texto.data() + texto.size(), numero);
  if (erro != std::errc() || fim != texto.data() + texto.size()) recusar(coluna, texto);
  return numero;
}

bool booleano_de_texto(const Coluna& coluna, const std::string& texto) {
  if (texto == "true") return true;
  if (texto == "false") return false;
  recusar(coluna, texto);
}

}  // namespace

// JSON null skips the type switch and is bound as SQL NULL whatever the column's type.
void ligar_valor(Instrucao& instrucao, int i, const Coluna& coluna, const Json& valor) {
  if (valor.is_null()) return instrucao.ligar_nulo(i);
  switch (coluna.tipo) {
    case Tipo::texto:
      return instrucao.ligar(i, valor.is_string() ? valor.get<std::string>() : valor.dump());
    case Tipo::json:
      return instrucao.ligar(i, valor.dump());
    case Tipo::instante:
    case Tipo::data:
      // The parse only validates: the text is stored as it was sent, which is why expressao() has
      // to convert it before comparing.
      if (!valor.is_string() || !ler_instante(valor.get<std::string>())) {
        recusar(coluna, valor.dump());
      }
      return instrucao.ligar(i, valor.get<std::string>());
    case Tipo::inteiro:
      if (valor.is_number_integer()) {
        // The JSON library counts unsigned numbers as integers too, and one above INT64_MAX would
        // turn negative in the signed read below.
        if (valor.is_number_unsigned() && valor.get<std::uint64_t>() > INT64_MAX) {
          recusar(coluna, valor.dump());
        }
        return instrucao.ligar(i, valor.get<std::int64_t>());
      }
      if (valor.is_number_float()) {
        double numero = valor.get<double>();
        // 3.0 is stored as 3, while 3.5 is refused. The bound of 9.0e18 lies under 2^63, about
        // 9.22e18, so the cast below cannot overflow.
        if (std::trunc(numero) != numero || std::fabs(numero) > 9.0e18)
          recusar(coluna, valor.dump());
        return instrucao.ligar(i, static_cast<std::int64_t>(numero));
      }
      if (valor.is_string())
        return instrucao.ligar(i, inteiro_de_texto(coluna, valor.get<std::string>()));
      recusar(coluna, valor.dump());
    case Tipo::booleano:
      if (valor.is_boolean()) return instrucao.ligar(i, std::int64_t{valor.get<bool>()});
      if (valor.is_string())
        return instrucao.ligar(i,
                               std::int64_t{booleano_de_texto(coluna, valor.get<std::string>())});
      recusar(coluna, valor.dump());
  }
}

Json ler_valor(const Instrucao& instrucao, int i, const Coluna& coluna) {
  if (instrucao.nulo(i)) return nullptr;
  switch (coluna.tipo) {
    case Tipo::inteiro:
      return instrucao.inteiro(i);
    case Tipo::booleano:
      return instrucao.inteiro(i) != 0;
    case Tipo::json:
      return Json::parse(instrucao.texto(i), nullptr, false);
    default:
      return instrucao.texto(i);
  }
}

// Must stay paired with ligar_filtro(): for stamps this side yields instante() of the stored text,
// and that side binds a parsed number instead of text.
std::string expressao(const Coluna& coluna) {
  if (coluna.tipo == Tipo::instante || coluna.tipo == Tipo::data) {
    return "instante(" + identificador(coluna.nome) + ")";
  }
  return identificador(coluna.nome);
}

void ligar_filtro(Instrucao& instrucao, int i, const Coluna& coluna, const std::string& valor) {
  switch (coluna.tipo) {
    case Tipo::inteiro:
      return instrucao.ligar(i, inteiro_de_texto(coluna, valor));
    case Tipo::booleano:
      return instrucao.ligar(i, std::int64_t{booleano_de_texto(coluna, valor)});
    case Tipo::instante:
    case Tipo::data:
      if (auto micros = ler_instante(valor)) return instrucao.ligar(i, *micros);
      recusar(coluna, valor);
    // Text and JSON filters compare as plain text, so a JSON column is matched against its stored
    // dump.
    default:
      return instrucao.ligar(i, valor);
  }
}

}  // namespace vorelian::servidor
