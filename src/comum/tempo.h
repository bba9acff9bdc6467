// Time texts as the stored files have them: UTC ISO 8601 with "+00:00" and
// microseconds (dropped only when they are zero), the same without the zone,
// local day-first texts for people, and a parser for the ISO forms that other
// programs and older files write.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace vorelian::comum {

// "2026-12-16T21:38:06.123456+00:00"; "2026-12-16T21:38:06+00:00" when the
// microseconds are zero. Finer parts than microseconds are cut, not rounded.
std::string iso_utc(std::chrono::system_clock::time_point instante);
std::string iso_utc_agora();

// As iso_utc without "+00:00".
std::string iso_utc_sem_zona(std::chrono::system_clock::time_point instante);

// strftime in the local time zone, e.g. "%d/%m/%Y %H:%M" -> "16/12/2026 21:38".
std::string formatar_local(std::chrono::system_clock::time_point instante, const char* formato);

// Reads "YYYY-MM-DD" optionally followed by "T" or " " and "HH:MM", "HH:MM:SS"
// or "HH:MM:SS.f" (1 to 6 fraction digits), then optionally "Z" or an offset
// "+HH:MM" / "-HH:MM" / "+HHMM". A text without zone, or a date alone
// (midnight), is taken as UTC. nullopt for anything else, out-of-range fields
// included (month 13, 30 February, 24:00, second 60).
std::optional<std::chrono::system_clock::time_point> ler_iso(std::string_view texto);

}  // namespace vorelian::comum
