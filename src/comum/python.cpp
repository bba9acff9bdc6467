// Python-compatible value rules (see python.h).
#include "comum/python.h"

#include "comum/utf8.h"

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <stdexcept>

namespace vorelian::comum {

namespace {

// str.isprintable for one code point: everything but the control, format,
// surrogate, private-use, unassigned and separator categories (space excepted).
bool imprimivel(char32_t c) {
  if (c == U' ') return true;
  switch (u_charType(static_cast<UChar32>(c))) {
    case U_CONTROL_CHAR:
    case U_FORMAT_CHAR:
    case U_SURROGATE:
    case U_PRIVATE_USE_CHAR:
    case U_UNASSIGNED:
    case U_LINE_SEPARATOR:
    case U_PARAGRAPH_SEPARATOR:
    case U_SPACE_SEPARATOR:
      return false;
    default:
      return true;
  }
}

std::string repr_texto(std::string_view s) {
  const bool tem_simples = s.find('\'') != std::string_view::npos;
  const bool tem_dupla = s.find('"') != std::string_view::npos;
  const char aspa = tem_simples && !tem_dupla ? '"' : '\'';
  std::string saida(1, aspa);
  for (size_t i = 0; i < s.size();) {
    const char32_t c = proximo_codigo(s, i);
    char escape[16];
    if (c == static_cast<char32_t>(aspa) || c == U'\\') {
      saida += '\\';
      saida += static_cast<char>(c);
    } else if (c == U'\t') {
      saida += "\\t";
    } else if (c == U'\n') {
      saida += "\\n";
    } else if (c == U'\r') {
      saida += "\\r";
    } else if (c < 0x7F ? c < 0x20 : !imprimivel(c)) {
      const char* forma = c <= 0xFF ? "\\x%02x" : c <= 0xFFFF ? "\\u%04x" : "\\U%08x";
      std::snprintf(escape, sizeof escape, forma, static_cast<unsigned>(c));
      saida += escape;
    } else {
      anexar_utf8(saida, c);
    }
  }
  saida += aspa;
  return saida;
}

std::string str_ou_repr(const nlohmann::ordered_json& v, bool repr) {
  using T = nlohmann::ordered_json::value_t;
  switch (v.type()) {
    case T::null:
      return "None";
    case T::boolean:
      return v.get<bool>() ? "True" : "False";
    case T::number_integer:
      return std::to_string(v.get<int64_t>());
    case T::number_unsigned:
      return std::to_string(v.get<uint64_t>());
    case T::number_float:
      return py_float_repr(v.get<double>());
    case T::string:
      return repr ? repr_texto(v.get_ref<const std::string&>()) : v.get<std::string>();
    case T::array: {
      std::string s = "[";
      for (size_t i = 0; i < v.size(); ++i) {
        if (i) s += ", ";
        s += str_ou_repr(v[i], true);
      }
      return s + "]";
    }
    case T::object: {
      std::string s = "{";
      bool primeiro = true;
      for (const auto& [chave, valor] : v.items()) {
        if (!primeiro) s += ", ";
        primeiro = false;
        s += repr_texto(chave) + ": " + str_ou_repr(valor, true);
      }
      return s + "}";
    }
    default:
      throw std::invalid_argument("value has no Python form");
  }
}

// Byte offsets of the first and one-past-last code points that are not
// white space by the rule `espaco`.
std::pair<size_t, size_t> limites_sem_espaco(std::string_view s,
                                             bool (*espaco)(char32_t) = py_isspace) {
  size_t inicio = 0;
  while (inicio < s.size()) {
    size_t i = inicio;
    if (!espaco(proximo_codigo(s, i))) break;
    inicio = i;
  }
  size_t fim = inicio;
  for (size_t i = inicio; i < s.size();) {
    if (!espaco(proximo_codigo(s, i))) fim = i;
  }
  return {inicio, fim};
}

// White space around a number for int(): the ASCII set is only " \t\n\v\f\r"
// (not the \x1c..\x1f separators str.isspace accepts); beyond ASCII it is py_isspace.
bool espaco_de_numero(char32_t c) {
  return c < 0x80 ? (c == U' ' || (c >= U'\t' && c <= U'\r')) : py_isspace(c);
}

// Byte offset just past the first n code points (or the size).
size_t deslocamento(std::string_view s, size_t n) {
  size_t i = 0;
  for (; i < s.size() && n > 0; --n) proximo_codigo(s, i);
  return i;
}

std::string preenchimento_para(std::string_view texto, size_t largura, char32_t c) {
  std::string p;
  for (size_t n = py_len(texto); n < largura; ++n) anexar_utf8(p, c);
  return p;
}

bool separador_de_caminho(char c) {
  return c == '/' || c == '\\';
}

}  // namespace

std::string py_str(const nlohmann::ordered_json& valor) {
  return str_ou_repr(valor, false);
}

std::string py_repr(const nlohmann::ordered_json& valor) {
  return str_ou_repr(valor, true);
}

std::string py_float_repr(double x) {
  if (std::isnan(x)) return "nan";
  if (std::isinf(x)) return x > 0 ? "inf" : "-inf";
  // Shortest round-trip digits, then laid out as Python does.
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific);
  const std::string_view cientifico(buf, static_cast<size_t>(r.ptr - buf));
  const size_t e = cientifico.find('e');
  std::string_view mantissa = cientifico.substr(0, e);
  std::string sinal;
  if (mantissa.front() == '-') {
    sinal = "-";
    mantissa.remove_prefix(1);
  }
  std::string digitos(1, mantissa[0]);
  if (mantissa.size() > 2) digitos += mantissa.substr(2);
  int expoente = 0;
  const std::string_view exp_txt = cientifico.substr(e + 1);
  std::from_chars(exp_txt.data() + (exp_txt[0] == '+'), exp_txt.data() + exp_txt.size(), expoente);
  const int ponto = expoente + 1;  // digits before the decimal point
  const int n = static_cast<int>(digitos.size());
  if (ponto <= -4 || ponto > 16) {
    std::string s = sinal + digitos.substr(0, 1);
    if (n > 1) s += "." + digitos.substr(1);
    char exp_buf[16];
    std::snprintf(exp_buf, sizeof exp_buf, "e%c%02d", expoente < 0 ? '-' : '+', std::abs(expoente));
    return s + exp_buf;
  }
  if (ponto <= 0) return sinal + "0." + std::string(-ponto, '0') + digitos;
  if (ponto >= n) return sinal + digitos + std::string(ponto - n, '0') + ".0";
  return sinal + digitos.substr(0, ponto) + "." + digitos.substr(ponto);
}

bool py_verdadeiro(const nlohmann::ordered_json& valor) {
  using T = nlohmann::ordered_json::value_t;
  switch (valor.type()) {
    case T::null:
      return false;
    case T::boolean:
      return valor.get<bool>();
    case T::number_integer:
      return valor.get<int64_t>() != 0;
    case T::number_unsigned:
      return valor.get<uint64_t>() != 0;
    case T::number_float:
      return valor.get<double>() != 0.0;
    case T::string:  // nlohmann's empty() is false for every string
      return !valor.get_ref<const std::string&>().empty();
    case T::binary:
      return !valor.get_binary().empty();
    case T::array:
    case T::object:
      return !valor.empty();
    default:
      return false;
  }
}

std::optional<int64_t> py_int(std::string_view texto) {
  const auto [inicio, fim] = limites_sem_espaco(texto, espaco_de_numero);
  std::string_view s = texto.substr(inicio, fim - inicio);
  bool negativo = false;
  if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
    negativo = s[0] == '-';
    s.remove_prefix(1);
  }
  if (s.empty()) return std::nullopt;
  // Accumulate as a negative number so that INT64_MIN fits.
  int64_t valor = 0;
  constexpr int64_t minimo = std::numeric_limits<int64_t>::min();
  for (size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (c == '_') {
      if (i == 0 || i + 1 == s.size() || s[i - 1] == '_') return std::nullopt;
      continue;
    }
    if (c < '0' || c > '9') return std::nullopt;
    const int d = c - '0';
    if (valor < (minimo + d) / 10) return std::nullopt;
    valor = valor * 10 - d;
  }
  if (negativo) return valor;
  if (valor == minimo) return std::nullopt;
  return -valor;
}

int64_t div_piso(int64_t a, int64_t b) {
  if (b == 0) throw std::domain_error("integer division by zero");
  if (a == std::numeric_limits<int64_t>::min() && b == -1)
    throw std::overflow_error("integer division overflows");
  int64_t q = a / b;
  if (a % b != 0 && ((a < 0) != (b < 0))) --q;
  return q;
}

int64_t mod_piso(int64_t a, int64_t b) {
  if (b == 0) throw std::domain_error("integer modulo by zero");
  if (b == -1) return 0;
  int64_t r = a % b;
  if (r != 0 && ((r < 0) != (b < 0))) r += b;
  return r;
}

namespace {

// The float quotient and remainder exactly as the reference implementation
// derives them from fmod, signs of zero included.
std::pair<double, double> divmod_real(double a, double b) {
  if (b == 0.0) throw std::domain_error("float division by zero");
  double mod = std::fmod(a, b);
  double div = (a - mod) / b;
  if (mod != 0.0) {
    if ((b < 0) != (mod < 0)) {
      mod += b;
      div -= 1.0;
    }
  } else {
    mod = std::copysign(0.0, b);
  }
  double piso;
  if (div != 0.0) {
    piso = std::floor(div);
    if (div - piso > 0.5) piso += 1.0;
  } else {
    piso = std::copysign(0.0, a / b);
  }
  return {piso, mod};
}

}  // namespace

double div_piso(double a, double b) {
  return divmod_real(a, b).first;
}

double mod_piso(double a, double b) {
  return divmod_real(a, b).second;
}

std::string formatar_fixo(double x, int casas) {
  if (casas < 0) throw std::invalid_argument("negative number of decimals");
  if (std::isnan(x)) return "nan";
  if (std::isinf(x)) return x > 0 ? "inf" : "-inf";
  // glibc prints the exact binary value and rounds exact halves to even,
  // which is the reference rule.
  const int tamanho = std::snprintf(nullptr, 0, "%.*f", casas, x);
  std::string s(static_cast<size_t>(tamanho) + 1, '\0');
  std::snprintf(s.data(), s.size(), "%.*f", casas, x);
  s.pop_back();
  return s;
}

double py_round(double x, int casas) {
  if (casas < 0) throw std::invalid_argument("negative number of decimals");
  if (!std::isfinite(x) || casas > 400) return x;
  return std::strtod(formatar_fixo(x, casas).c_str(), nullptr);
}

int64_t py_round_int(double x) {
  if (!std::isfinite(x)) throw std::domain_error("cannot round inf or nan to an integer");
  const double r = std::nearbyint(x);  // default rounding mode: halves to even
  if (r < -0x1p63 || r >= 0x1p63) throw std::overflow_error("rounded value outside int64");
  return static_cast<int64_t>(r);
}

bool py_isspace(char32_t c) {
  switch (c) {
    case 0x09:
    case 0x0A:
    case 0x0B:
    case 0x0C:
    case 0x0D:
    case 0x1C:
    case 0x1D:
    case 0x1E:
    case 0x1F:
    case 0x20:
    case 0x85:
    case 0xA0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000:
      return true;
    default:
      return c >= 0x2000 && c <= 0x200A;
  }
}

std::string py_strip(std::string_view texto) {
  const auto [inicio, fim] = limites_sem_espaco(texto);
  return std::string(texto.substr(inicio, fim - inicio));
}

std::string py_lstrip(std::string_view texto) {
  return std::string(texto.substr(limites_sem_espaco(texto).first));
}

std::string py_rstrip(std::string_view texto) {
  size_t fim = 0;
  for (size_t i = 0; i < texto.size();) {
    if (!py_isspace(proximo_codigo(texto, i))) fim = i;
  }
  return std::string(texto.substr(0, fim));
}

std::string py_lower(std::string_view texto) {
  icu::UnicodeString u = icu::UnicodeString::fromUTF8(
      icu::StringPiece(texto.data(), static_cast<int32_t>(texto.size())));
  u.toLower(icu::Locale::getRoot());
  std::string saida;
  u.toUTF8String(saida);
  return saida;
}

std::string py_upper(std::string_view texto) {
  icu::UnicodeString u = icu::UnicodeString::fromUTF8(
      icu::StringPiece(texto.data(), static_cast<int32_t>(texto.size())));
  u.toUpper(icu::Locale::getRoot());
  std::string saida;
  u.toUTF8String(saida);
  return saida;
}

std::vector<std::string> py_splitlines(std::string_view texto) {
  std::vector<std::string> linhas;
  size_t inicio = 0;
  for (size_t i = 0; i < texto.size();) {
    const size_t antes = i;
    const char32_t c = proximo_codigo(texto, i);
    switch (c) {
      case U'\r':
        if (i < texto.size() && texto[i] == '\n') ++i;
        [[fallthrough]];
      case U'\n':
      case U'\v':
      case U'\f':
      case 0x1C:
      case 0x1D:
      case 0x1E:
      case 0x85:
      case 0x2028:
      case 0x2029:
        linhas.emplace_back(texto.substr(inicio, antes - inicio));
        inicio = i;
        break;
      default:
        break;
    }
  }
  if (inicio < texto.size()) linhas.emplace_back(texto.substr(inicio));
  return linhas;
}

size_t py_len(std::string_view texto) {
  size_t n = 0;
  for (size_t i = 0; i < texto.size(); ++n) proximo_codigo(texto, i);
  return n;
}

std::string py_cortar(std::string_view texto, size_t n) {
  return std::string(texto.substr(0, deslocamento(texto, n)));
}

std::string py_ljust(std::string_view texto, size_t largura, char32_t preenchimento) {
  return std::string(texto) + preenchimento_para(texto, largura, preenchimento);
}

std::string py_rjust(std::string_view texto, size_t largura, char32_t preenchimento) {
  return preenchimento_para(texto, largura, preenchimento) + std::string(texto);
}

std::u32string para_u32(std::string_view texto) {
  std::u32string saida;
  for (size_t i = 0; i < texto.size();) saida += proximo_codigo(texto, i);
  return saida;
}

std::string para_utf8(std::u32string_view texto) {
  std::string saida;
  for (char32_t c : texto) anexar_utf8(saida, c);
  return saida;
}

std::string nome_base(std::string_view caminho) {
  size_t i = caminho.size();
  while (i > 0 && !separador_de_caminho(caminho[i - 1])) --i;
  return std::string(caminho.substr(i));
}

std::pair<std::string, std::string> separar_extensao(std::string_view caminho) {
  const size_t base = caminho.size() - nome_base(caminho).size();
  const size_t ponto = caminho.rfind('.');
  if (ponto != std::string_view::npos && ponto > base &&
      caminho.substr(base, ponto - base).find_first_not_of('.') != std::string_view::npos) {
    return {std::string(caminho.substr(0, ponto)), std::string(caminho.substr(ponto))};
  }
  return {std::string(caminho), ""};
}

}  // namespace vorelian::comum
