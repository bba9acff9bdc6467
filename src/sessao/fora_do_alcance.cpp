// The pre-start check of stored numbers; see fora_do_alcance.h.
#include "sessao/fora_do_alcance.h"

#include <cmath>
#include <string_view>
#include <utility>
#include <vector>

#include "comum/python.h"
#include "sessao/esquema.h"
#include "sessao/parametros.h"

namespace vorelian::sessao {
namespace {

using comum::py_int;
using comum::py_str;
using comum::py_strip;

bool alem_do_maximo(const Json& v) {
  if (v.is_number_unsigned()) return v.get<std::uint64_t>() > MAXIMO_PARAMETRO;
  if (v.is_number_integer()) return v.get<std::int64_t>() > MAXIMO_PARAMETRO;
  if (v.is_number_float()) return v.get<double>() > static_cast<double>(MAXIMO_PARAMETRO);
  if (v.is_string()) return texto_alem_do_maximo(v.get<std::string>());
  return false;
}

// A comma-separated list, as the engine reads one.
bool lista_alem_do_maximo(const Json& v) {
  const std::string texto = v.is_string() ? v.get<std::string>() : py_str(v);
  std::size_t inicio = 0;
  while (inicio <= texto.size()) {
    std::size_t fim = texto.find(',', inicio);
    if (fim == std::string::npos) fim = texto.size();
    if (texto_alem_do_maximo(texto.substr(inicio, fim - inicio))) return true;
    inicio = fim + 1;
  }
  return false;
}

// LAG's N is left out: it is held at 8 whatever its size.
bool parametro_alem_do_maximo(TipoParametro tipo, const Json& v) {
  switch (tipo) {
    case TipoParametro::numero:
    case TipoParametro::inatividade: return alem_do_maximo(v);
    case TipoParametro::lista: return lista_alem_do_maximo(v);
    case TipoParametro::lag: return false;
  }
  return false;
}

constexpr const char* CAMPOS_DA_FASE[] = {"n_segundos", "x_segundos", "criterio_tempo_min",
                                          "criterio_reforcos"};

// Only the reinforcer criterion is held to criterio_aceito: a time criterion
// of 0 or below ends its phase at the first check, and one that is no whole
// number is none.
bool criterio_exigido(std::string_view chave, const std::string& esquema) {
  return chave == "criterio_reforcos" && esquema != "Ext";
}

}  // namespace

// A number too large for 64 bits is told by the same text with every digit
// made 0 reading as a number.
bool texto_alem_do_maximo(std::string_view texto) {
  if (const auto v = py_int(texto)) return *v > MAXIMO_PARAMETRO;
  std::string zerado(texto);
  for (char& c : zerado)
    if (c >= '1' && c <= '9') c = '0';
  return py_int(zerado) && py_strip(texto).rfind('-', 0) != 0;
}

bool criterio_aceito(const Json* valor) {
  if (valor == nullptr || valor->is_null()) return true;
  const std::string texto = py_str(*valor);
  if (py_strip(texto).empty()) return true;
  if (texto_alem_do_maximo(texto)) return true;
  const auto v = inteiro_estrito(*valor);
  return v && *v >= 1;
}

std::vector<ValorForaDoAlcance> valores_fora_do_alcance(const Json& fases) {
  std::vector<ValorForaDoAlcance> achados;
  if (!fases.is_array()) return achados;
  for (std::size_t i = 0; i < fases.size(); ++i) {
    const Json& fase = fases[i];
    const std::string esquema = esquema_da_fase(fase);
    auto achar = [&](std::string_view chave, const Json& valor, Motivo motivo) {
      achados.push_back({i + 1, esquema, std::string(chave), py_str(valor), motivo});
    };
    for (const char* chave : CAMPOS_DA_FASE) {
      const Json* v = campo(fase, chave);
      if (v && alem_do_maximo(*v)) {
        achar(chave, *v, Motivo::acima_do_maximo);
      } else if (criterio_exigido(chave, esquema) && !criterio_aceito(v)) {
        achar(chave, *v, Motivo::criterio_invalido);
      }
    }
    const Json* params = campo(fase, "params");
    if (!params) continue;
    for (const ParametroEsquema& p : parametros_do_esquema(codigo_esquema(esquema)))
      if (const Json* v = campo(*params, p.chave); v && parametro_alem_do_maximo(p.tipo, *v))
        achar(p.chave, *v, Motivo::acima_do_maximo);
  }
  return achados;
}

std::optional<ValorForaDoAlcance> valor_fora_do_alcance(const Json& fases) {
  std::vector<ValorForaDoAlcance> achados = valores_fora_do_alcance(fases);
  if (achados.empty()) return {};
  return std::move(achados.front());
}

}  // namespace vorelian::sessao
