// The eleven reinforcement schedules: their parameters, their state within a
// phase and the decision on one response.
//
// Parameters are texts typed in the editor; every bad value falls back to a
// default without a message, so a stored experiment always runs. Only a
// number too large to run stops it, before the session starts
// (fora_do_alcance.h). Variable
// lists are shuffled once, when the phase starts, and then cycled in that
// order. The timer-driven parts (DRL, FT/VT, Ext chains) live in the engine;
// everything here is free of timers and of the screen.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "sessao/portas.h"
#include "sessao/valores.h"

namespace vorelian::sessao {

enum class Codigo { CRF, LAG, FR, VR, FI, VI, FT, VT, DRL, DRH, Ext, outro };

// The code of a stored `esquema` text; anything but the eleven is `outro`.
Codigo codigo_esquema(std::string_view esq);

// The `esquema` of a phase as text: "CRF" when missing, str() of a stored
// value that is not a text.
std::string esquema_da_fase(const Json& fase);

// The largest value a schedule parameter or list item is run with: counts
// and seconds beyond it cannot happen in a session, and every sum the engine
// makes with it stays far inside 64 bits.
inline constexpr std::int64_t MAXIMO_PARAMETRO = 1'000'000'000;

// A whole-number parameter of `params`: missing, blank or not a whole number
// gives `padrao`; the result is brought into 1 .. MAXIMO_PARAMETRO.
std::int64_t parametro_inteiro(const Json& params, std::string_view chave, std::int64_t padrao);

// The comma-separated list `s` of whole numbers (each brought into
// 1 .. MAXIMO_PARAMETRO, `media` too),
// or the default list max(1, media - 2) .. media + 2 when `s` is blank, yields
// no value, or holds a piece that is not a whole number. Never empty.
std::vector<std::int64_t> parse_lista(const Json& s, std::int64_t media);

// Schedule state of one phase. Only the fields of its schedule mean anything.
struct EstadoEsquema {
  std::string esq;  // the phase's code as stored ("CRF" when missing)
  Codigo codigo = Codigo::CRF;
  std::int64_t n = 0;                     // FR ratio; LAG 1..8
  std::int64_t cont = 0;                  // FR, VR: target responses since the last point
  std::vector<std::int64_t> lista;        // VR, FI, VI, FT, VT: never empty
  std::int64_t idx = 0;                   // VR/FI/VI points; FT/VT intervals started
  Instante ultimo_ref{};                  // FI, VI: last point or schedule start
  std::int64_t ms = 0;                    // FT/VT: ms into the interval; DRL: display ms counted
  std::int64_t ms_alvo = 0;               // FT/VT: length of the running interval, ms
  double ms_ext = 0;                      // Ext: ms since `ultima` at the last tick
  std::int64_t min_ms = 0;                // DRL pause required
  bool esperando = true;                  // DRL: the pause is not complete yet
  std::int64_t janela = 0;                // DRH window, s
  std::int64_t n_req = 0;                 // DRH responses required
  std::vector<Instante> alvo_ts;          // DRH recent target responses, oldest first
  std::optional<std::int64_t> inativ_ms;  // Ext inactivity limit; none: no limit
  Instante ultima{};                      // Ext: last response or schedule start
  std::deque<std::string> buffer;         // LAG: figures of the last `n` responses
};

// The state of a phase's schedule as the phase starts at `agora`; variable
// lists are shuffled with `aleatorio`.
EstadoEsquema iniciar_estado(const Json& fase, Instante agora, FonteAleatoria& aleatorio);

// What a response did to a response-decided schedule.
enum class Decisao {
  ignorada,   // not counted (no progress refresh)
  contada,    // counted, no point
  reforcada,  // counted and earns a point
};

// Applies one response to every schedule but DRL and Ext, whose responses
// also drive timers and are handled by the engine.
Decisao decidir(EstadoEsquema& st, const std::string& nome, bool is_alvo, Instante agora);

// Uniform in-place shuffle, as the engine draws placements.
template <class T>
void embaralhar(std::vector<T>& v, FonteAleatoria& aleatorio) {
  for (std::size_t i = v.size(); i > 1; --i) {
    std::size_t j = aleatorio.abaixo(i);
    std::swap(v[i - 1], v[j]);
  }
}

}  // namespace vorelian::sessao
