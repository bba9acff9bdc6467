// Readers of stored phase-record values; see valores.h.
#include "sessao/valores.h"

#include <cmath>
#include <limits>

#include "comum/python.h"

namespace vorelian::sessao {

using comum::py_int;
using comum::py_str;
using comum::py_strip;

// Reads loosely typed JSON into strings and 64-bit integers, reporting absence as a null pointer
// or an empty optional. Lookups go through campo, whose pointer aims into the record itself and is
// good only while that record lives unchanged. The criterion and truncating readers both end in
// inteiro_estrito, which decides what counts as a whole number.
const Json* campo(const Json& registro, std::string_view chave) {
  if (!registro.is_object()) return nullptr;
  auto it = registro.find(chave);
  return it == registro.end() ? nullptr : &*it;
}

std::string texto_campo(const Json& registro, std::string_view chave, std::string_view padrao) {
  const Json* v = campo(registro, chave);
  return v ? py_str(*v) : std::string(padrao);
}

std::optional<std::int64_t> inteiro_estrito(const Json& valor) {
  // Tested first because is_number_integer is also true for unsigned values, and a direct read
  // above the int64 maximum would wrap negative.
  if (valor.is_number_unsigned()) {
    auto u = valor.get<std::uint64_t>();
    if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return {};
    return static_cast<std::int64_t>(u);
  }
  if (valor.is_number_integer()) return valor.get<std::int64_t>();
  if (valor.is_string()) return py_int(valor.get_ref<const std::string&>());
  return {};
}

std::optional<std::int64_t> inteiro_truncado(const Json& valor) {
  if (valor.is_number_float()) {
    // 2.9 gives 2 and -2.9 gives -2.
    double d = std::trunc(valor.get<double>());
    // 2^63 is exactly representable; anything at or beyond it does not fit.
    if (!std::isfinite(d) || d >= 9223372036854775808.0 || d < -9223372036854775808.0) return {};
    return static_cast<std::int64_t>(d);
  }
  return inteiro_estrito(valor);
}

std::optional<std::int64_t> criterio(const Json& fase, std::string_view chave) {
  const Json* v = campo(fase, chave);
  if (!v || py_strip(py_str(*v)).empty()) return {};
  return inteiro_estrito(*v);
}

std::int64_t multiplicar_saturado(std::int64_t a, std::int64_t b) {
  std::int64_t r;
  if (!__builtin_mul_overflow(a, b, &r)) return r;
  // An overflowing product has no zero factor, so the signs alone choose the limit.
  return (a < 0) != (b < 0) ? std::numeric_limits<std::int64_t>::min()
                            : std::numeric_limits<std::int64_t>::max();
}

std::int64_t somar_saturado(std::int64_t a, std::int64_t b) {
  std::int64_t r;
  if (!__builtin_add_overflow(a, b, &r)) return r;
  // A sum overflows only when both signs agree, so looking at b is enough.
  return b < 0 ? std::numeric_limits<std::int64_t>::min() : std::numeric_limits<std::int64_t>::max();
}

}  // namespace vorelian::sessao
