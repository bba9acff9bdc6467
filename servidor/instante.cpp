#include "servidor/instante.h"

#include <chrono>

namespace vorelian::servidor {

namespace {

// Reads exactly `n` digits at `pos`, advancing it.
std::optional<int> digitos(std::string_view t, size_t& pos, size_t n) {
  if (pos + n > t.size()) return std::nullopt;
  int valor = 0;
  for (size_t i = 0; i < n; ++i) {
    char c = t[pos + i];
    if (c < '0' || c > '9') return std::nullopt;
    valor = valor * 10 + (c - '0');
  }
  pos += n;
  return valor;
}

bool consumir(std::string_view t, size_t& pos, char c) {
  if (pos < t.size() && t[pos] == c) {
    ++pos;
    return true;
  }
  return false;
}

}  // namespace

std::optional<std::int64_t> ler_instante(std::string_view t) {
  using namespace std::chrono;
  size_t pos = 0;
  auto ano = digitos(t, pos, 4);
  if (!ano || !consumir(t, pos, '-')) return std::nullopt;
  auto mes = digitos(t, pos, 2);
  if (!mes || !consumir(t, pos, '-')) return std::nullopt;
  auto dia = digitos(t, pos, 2);
  if (!dia) return std::nullopt;
  year_month_day data{year(*ano), month(static_cast<unsigned>(*mes)),
                      day(static_cast<unsigned>(*dia))};
  if (!data.ok()) return std::nullopt;
  std::int64_t micros = duration_cast<microseconds>(sys_days(data).time_since_epoch()).count();
  if (pos == t.size()) return micros;

  if (!consumir(t, pos, 'T') && !consumir(t, pos, ' ')) return std::nullopt;
  auto hora = digitos(t, pos, 2);
  if (!hora || *hora > 23 || !consumir(t, pos, ':')) return std::nullopt;
  auto minuto = digitos(t, pos, 2);
  if (!minuto || *minuto > 59) return std::nullopt;
  int segundo = 0;
  std::int64_t fracao = 0;
  if (consumir(t, pos, ':')) {
    auto s = digitos(t, pos, 2);
    if (!s || *s > 60) return std::nullopt;
    segundo = *s;
    if (consumir(t, pos, '.')) {
      int casas = 0;
      while (pos < t.size() && t[pos] >= '0' && t[pos] <= '9') {
        if (++casas > 6) return std::nullopt;
        fracao = fracao * 10 + (t[pos++] - '0');
      }
      if (casas == 0) return std::nullopt;
      for (; casas < 6; ++casas) fracao *= 10;
    }
  }
  micros += ((*hora * 60LL + *minuto) * 60 + segundo) * 1'000'000 + fracao;

  if (pos == t.size() || (consumir(t, pos, 'Z') && pos == t.size())) return micros;
  int sinal = 0;
  if (consumir(t, pos, '+'))
    sinal = 1;
  else if (consumir(t, pos, '-'))
    sinal = -1;
  if (sinal == 0) return std::nullopt;
  auto zona_h = digitos(t, pos, 2);
  if (!zona_h) return std::nullopt;
  consumir(t, pos, ':');
  auto zona_m = digitos(t, pos, 2);
  if (!zona_m || pos != t.size()) return std::nullopt;
  return micros - sinal * ((*zona_h * 60LL + *zona_m) * 60 * 1'000'000);
}

}  // namespace vorelian::servidor
