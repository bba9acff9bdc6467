// Time texts: UTC stamps, local day-first texts, and which ISO 8601 forms are read.
#include "comum/tempo.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace vorelian::comum {
namespace {

namespace chr = std::chrono;
using chr::sys_days;
using std::chrono::December;
using std::chrono::February;
using namespace std::chrono_literals;

// An instant with no fraction of a second, so any fraction in an expected text comes from what a
// case adds.
const chr::system_clock::time_point BASE =
    sys_days(2026y / December / 16) + chr::hours(21) + chr::minutes(38) + chr::seconds(6);

TEST(IsoUtc, MicrosecondsOnlyWhenNonZero) {
  // The last case lies before 1970, where the clock's count is negative: it is 59.9995 s before
  // the epoch. The seconds must be rounded down, giving 23:59:00 and a fraction of +500
  // microseconds; cutting toward zero would give 23:59:01 and a negative fraction.
  const struct {
    chr::system_clock::time_point instante;
    const char* texto;
  } casos[] = {
      {BASE, "2026-12-16T21:38:06+00:00"},
      {BASE + chr::microseconds(123456), "2026-12-16T21:38:06.123456+00:00"},
      {BASE + chr::microseconds(5), "2026-12-16T21:38:06.000005+00:00"},
      {BASE + chr::nanoseconds(999), "2026-12-16T21:38:06+00:00"},  // cut, not rounded
      {BASE + chr::nanoseconds(999999999), "2026-12-16T21:38:06.999999+00:00"},
      {sys_days(1969y / December / 31) + chr::hours(23) +
           chr::microseconds(59 * 60'000'000LL + 500),
       "1969-12-31T23:59:00.000500+00:00"},
  };
  for (const auto& c : casos) EXPECT_EQ(iso_utc(c.instante), c.texto);
  EXPECT_EQ(iso_utc_sem_zona(BASE + chr::milliseconds(7)), "2026-12-16T21:38:06.007000");
  EXPECT_TRUE(iso_utc_agora().ends_with("+00:00"));
}

TEST(FormatarLocal, DayFirstInTheLocalZone) {
  const char* antigo = std::getenv("TZ");
  // Copied before setenv, which may invalidate the pointer from getenv. From then on `antigo` only
  // tells whether TZ was set, so the end can restore either the old value or its absence.
  const std::string guardado = antigo ? antigo : "";
  // POSIX counts offsets westward, so the zone named -03 with offset 3 is three hours behind UTC,
  // and 21:38 becomes 18:38. tzset makes the change take effect.
  setenv("TZ", "<-03>3", 1);
  tzset();
  EXPECT_EQ(formatar_local(BASE, "%d/%m/%Y %H:%M"), "16/12/2026 18:38");
  // 02:00 UTC on the 17th is 23:00 on the 16th in this zone, so the date must be converted as well
  // as the hour.
  EXPECT_EQ(formatar_local(sys_days(2026y / December / 17) + chr::hours(2), "%d/%m/%Y"),
            "16/12/2026");
  EXPECT_EQ(formatar_local(BASE, ""), "");
  antigo ? setenv("TZ", guardado.c_str(), 1) : unsetenv("TZ");
  tzset();
}

TEST(LerIso, AcceptedForms) {
  // A written offset is subtracted to reach UTC: 03:08:06 on the 17th at +0530 is 21:38:06 on the
  // 16th. A text without a zone is read as UTC.
  const struct {
    const char* texto;
    chr::system_clock::time_point instante;
  } casos[] = {
      {"2026-12-16T21:38:06+00:00", BASE},
      {"2026-12-16T21:38:06Z", BASE},
      {"2026-12-16 21:38:06", BASE},
      {"2026-12-16T18:38:06-03:00", BASE},
      {"2026-12-17T03:08:06+0530", BASE},
      {"2026-12-16T21:38:06.5Z", BASE + chr::milliseconds(500)},
      {"2026-12-16T21:38:06.000123", BASE + chr::microseconds(123)},
      {"2026-12-16T21:38", BASE - chr::seconds(6)},
      {"2026-12-16", sys_days(2026y / December / 16)},
      {"2024-02-29", sys_days(2024y / February / 29)},
      {"1960-01-01T00:00:00Z", sys_days(chr::year(1960) / 1 / 1)},
  };
  for (const auto& c : casos) {
    const auto lido = ler_iso(c.texto);
    // ASSERT rather than EXPECT, because the next line dereferences the optional.
    ASSERT_TRUE(lido) << c.texto;
    EXPECT_EQ(*lido, c.instante) << c.texto;
  }
  // What iso_utc writes reads back.
  const auto instante = BASE + chr::microseconds(42);
  EXPECT_EQ(ler_iso(iso_utc(instante)), instante);
}

TEST(LerIso, RejectedForms) {
  for (const char* texto :
       {"", "2026-12-1", "2026-13-01", "2026-02-30", "2025-02-29", "2026-12-16T24:00",
        "2026-12-16T21:60", "2026-12-16T21:38:60", "2026-12-16T21:38:06.",
        "2026-12-16T21:38:06.1234567", "2026-12-16T21", "2026-12-16X21:38", "2026-12-16T",
        "2026-12-16T21:38:06+25:00", "2026-12-16T21:38:06+05", "2026-12-16T21:38:06Z ",
        " 2026-12-16", "2026-12-16+00:00", "16/12/2026",
        // beyond what the clock holds: refused rather than overflowing
        "2999-01-01", "9999-12-31T23:59:59Z", "0001-01-01"})
    EXPECT_FALSE(ler_iso(texto)) << texto;
}

}  // namespace
}  // namespace vorelian::comum
