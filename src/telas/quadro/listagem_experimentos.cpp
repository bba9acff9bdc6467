// The order and the totals texts of listed experiments; see listagem_experimentos.h.
#include "telas/quadro/listagem_experimentos.h"

#include <algorithm>
#include <utility>

#include "comum/python.h"

namespace vorelian::telas {
namespace {

using Json = nlohmann::ordered_json;

// Puts experiment records in name order and words their totals, two independent jobs on the same
// JSON records. Each sort key is made once and carried beside its record, so comparisons repeat
// neither the lookup nor the lower-casing.
std::string chave_ordem(const Json& exp) {
  const auto nome = exp.find("nome");
  if (nome == exp.end() || nome->is_null()) return "";
  return comum::py_lower(nome->is_string() ? nome->get<std::string>() : comum::py_str(*nome));
}

}  // namespace

std::vector<Json> ordenar_por_nome(std::vector<Json> lista) {
  std::vector<std::pair<std::string, Json>> chaveados;
  chaveados.reserve(lista.size());
  for (Json& exp : lista) {
    // Taken before `exp` is moved from, as its name cannot be relied on afterwards.
    std::string chave = chave_ordem(exp);
    chaveados.emplace_back(std::move(chave), std::move(exp));
  }
  std::stable_sort(chaveados.begin(), chaveados.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<Json> resultado;
  resultado.reserve(chaveados.size());
  for (auto& par : chaveados) resultado.push_back(std::move(par.second));
  return resultado;
}

std::string texto_total(const Json& exp, std::string_view chave_total,
                        std::string_view chave_indefinido, std::string_view unidade,
                        std::string_view sem_minimo) {
  // `exp` must be an object, since `value` throws on anything else.
  const Json total = exp.value(chave_total, Json(0));
  const std::string texto = comum::py_str(total) + std::string(unidade);
  if (!comum::py_verdadeiro(exp.value(chave_indefinido, Json(true)))) return texto;
  // With unit " min", an open-ended 12 gives "≥ 12 min", while an open-ended 0, or a total stored
  // as text, falls through to `sem_minimo`.
  if (total.is_number() && total.get<double>() > 0) return "≥ " + texto;
  return std::string(sem_minimo);
}

}  // namespace vorelian::telas
