// Time texts (see tempo.h). Calendar arithmetic uses <chrono>'s civil
// calendar, so it is independent of the process's time zone; only
// formatar_local reads the zone.
#include "comum/tempo.h"

#include <cstdio>
#include <ctime>
#include <vector>

namespace vorelian::comum {

namespace chr = std::chrono;

namespace {

std::string iso(chr::system_clock::time_point instante, bool com_zona) {
  // Rounds towards the past, where a plain cast would round towards 1970. One microsecond before
  // 1970 gives the day 1969-12-31 and 23:59:59.999999, so the time of day is never negative.
  const auto us = chr::floor<chr::microseconds>(instante);
  const auto dia = chr::floor<chr::days>(us);
  const chr::year_month_day data{dia};
  const chr::hh_mm_ss hora{us - dia};
  char buf[64];
  int n = std::snprintf(buf, sizeof buf, "%04d-%02u-%02uT%02d:%02d:%02d",
                        static_cast<int>(data.year()), static_cast<unsigned>(data.month()),
                        static_cast<unsigned>(data.day()), static_cast<int>(hora.hours().count()),
                        static_cast<int>(hora.minutes().count()),
                        static_cast<int>(hora.seconds().count()));
  // The subseconds count microseconds, as `us` does; six padded digits keep 1234 as ".001234".
  if (hora.subseconds().count() != 0)
    n += std::snprintf(buf + n, sizeof buf - n, ".%06d",
                       static_cast<int>(hora.subseconds().count()));
  std::string s(buf, static_cast<size_t>(n));
  if (com_zona) s += "+00:00";
  return s;
}

// Reads exactly `n` ASCII digits at `pos`, moving past them.
std::optional<int> digitos(std::string_view s, size_t& pos, size_t n) {
  // Every failure leaves `pos` where it was; it moves only once all `n` digits are read.
  if (pos + n > s.size()) return std::nullopt;
  int valor = 0;
  for (size_t i = 0; i < n; ++i) {
    const char c = s[pos + i];
    if (c < '0' || c > '9') return std::nullopt;
    valor = valor * 10 + (c - '0');
  }
  pos += n;
  return valor;
}

// Moves `pos` only on a match, so callers can try one character after another or treat one as
// optional.
bool consumir(std::string_view s, size_t& pos, char c) {
  if (pos < s.size() && s[pos] == c) {
    ++pos;
    return true;
  }
  return false;
}

// Parses "HH:MM[:SS[.ffffff]]" at `pos`.
std::optional<chr::microseconds> ler_hora(std::string_view s, size_t& pos) {
  const auto h = digitos(s, pos, 2);
  if (!h || !consumir(s, pos, ':')) return std::nullopt;
  const auto m = digitos(s, pos, 2);
  // The digits can reach 99, so the ranges are checked here: 24:00 is refused.
  if (!m || *h > 23 || *m > 59) return std::nullopt;
  int seg = 0;
  int micro = 0;
  if (consumir(s, pos, ':')) {
    const auto sec = digitos(s, pos, 2);
    if (!sec || *sec > 59) return std::nullopt;
    seg = *sec;
    if (consumir(s, pos, '.')) {
      int n = 0;
      // Reads up to seven digits, one more than allowed, so that a longer fraction is noticed and
      // refused below while `micro` still fits an int.
      while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9' && n < 7) {
        micro = micro * 10 + (s[pos++] - '0');
        ++n;
      }
      if (n == 0 || n > 6) return std::nullopt;
      // Scales the fraction to microseconds by its digit count: ".5" has n = 1 and is multiplied
      // by ten five times, giving 500000.
      for (; n < 6; ++n) micro *= 10;
    }
  }
  return chr::hours(*h) + chr::minutes(*m) + chr::seconds(seg) + chr::microseconds(micro);
}

// Parses "Z" or "+HH:MM" / "+HHMM" at `pos`: the zone's offset east of UTC.
std::optional<chr::minutes> ler_zona(std::string_view s, size_t& pos) {
  if (consumir(s, pos, 'Z') || consumir(s, pos, 'z')) return chr::minutes(0);
  int sinal;
  if (consumir(s, pos, '+')) {
    sinal = 1;
  } else if (consumir(s, pos, '-')) {
    sinal = -1;
  } else {
    return std::nullopt;
  }
  const auto h = digitos(s, pos, 2);
  // The result is ignored because the colon is optional: "+05:30" and "+0530" both give 330
  // minutes.
  consumir(s, pos, ':');
  const auto m = digitos(s, pos, 2);
  if (!h || !m || *h > 23 || *m > 59) return std::nullopt;
  // The sign covers hours and minutes together: "-03:30" is -210 minutes.
  return sinal * (chr::hours(*h) + chr::minutes(*m));
}

}  // namespace

std::string iso_utc(chr::system_clock::time_point instante) {
  return iso(instante, true);
}

std::string iso_utc_agora() {
  return iso_utc(chr::system_clock::now());
}

std::string iso_utc_sem_zona(chr::system_clock::time_point instante) {
  return iso(instante, false);
}

std::string formatar_local(chr::system_clock::time_point instante, const char* formato) {
  // Whole seconds, rounded down, so an instant before 1970 does not slip into the following
  // second.
  const std::time_t t = chr::system_clock::to_time_t(chr::floor<chr::seconds>(instante));
  std::tm local{};
  localtime_r(&t, &local);
  // strftime returns 0 both for "too small" and for an empty result; the
  // growth stops at a size no sensible format reaches.
  for (size_t tamanho = 64; tamanho <= 4096; tamanho *= 2) {
    // The buffer doubles from 64 to 4096 bytes; if every size yields 0, the answer is the empty
    // text.
    std::vector<char> buf(tamanho);
    const size_t n = std::strftime(buf.data(), buf.size(), formato, &local);
    if (n > 0) return std::string(buf.data(), n);
  }
  return "";
}

std::optional<chr::system_clock::time_point> ler_iso(std::string_view texto) {
  size_t pos = 0;
  const auto ano = digitos(texto, pos, 4);
  if (!ano || !consumir(texto, pos, '-')) return std::nullopt;
  const auto mes = digitos(texto, pos, 2);
  if (!mes || !consumir(texto, pos, '-')) return std::nullopt;
  const auto dia = digitos(texto, pos, 2);
  if (!dia) return std::nullopt;
  // The system clock counts nanoseconds in 64 bits: years outside about
  // 1678-2261 would overflow it.
  if (*ano < 1678 || *ano > 2261) return std::nullopt;
  // year_month_day accepts impossible dates without complaint; ok() is what refuses month 13 or 30
  // February.
  const chr::year_month_day data{chr::year(*ano), chr::month(static_cast<unsigned>(*mes)),
                                 chr::day(static_cast<unsigned>(*dia))};
  if (!data.ok()) return std::nullopt;
  // Midnight UTC of that date; the time of day and the zone are applied to it below.
  chr::system_clock::time_point instante = chr::sys_days(data);
  if (pos == texto.size()) return instante;
  // Once a separator is there a time must follow: "2026-12-16T" is refused by ler_hora.
  if (!consumir(texto, pos, 'T') && !consumir(texto, pos, ' ')) return std::nullopt;
  const auto hora = ler_hora(texto, pos);
  if (!hora) return std::nullopt;
  instante += *hora;
  if (pos < texto.size()) {
    const auto zona = ler_zona(texto, pos);
    if (!zona) return std::nullopt;
    // The offset is east of UTC, so it is subtracted: 21:00-03:00 becomes 00:00 UTC of the next
    // day.
    instante -= *zona;
  }
  // Anything left after the zone, even a space, makes the whole text invalid.
  if (pos != texto.size()) return std::nullopt;
  return instante;
}

}  // namespace vorelian::comum
