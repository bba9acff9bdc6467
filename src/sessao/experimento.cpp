// Experiment-wide facts for the usage events; see experimento.h.
#include "sessao/experimento.h"

#include <algorithm>
#include <set>
#include <string>

#include "sessao/figuras.h"

namespace vorelian::sessao {

Json esquemas_distintos(const Json& fases) {
  Json r = Json::array();
  if (!fases.is_array()) return r;
  for (const Json& fase : fases) {
    const Json* v = campo(fase, "esquema");
    const Json codigo = v ? *v : Json("");
    // The linear search keeps first-seen order. Values are compared as Json, so the text "3" and
    // the number 3 are two entries.
    if (std::find(r.begin(), r.end(), codigo) == r.end()) r.push_back(codigo);
  }
  return r;
}

std::int64_t figuras_distintas(const Json& fases) {
  // caminhos_estimulos returns a fresh vector for each phase, so its strings can be moved into the
  // set without touching `fases`.
  std::set<std::string> caminhos;
  if (fases.is_array())
    for (const Json& fase : fases)
      for (std::string& c : caminhos_estimulos(fase)) caminhos.insert(std::move(c));
  return static_cast<std::int64_t>(caminhos.size());
}

}  // namespace vorelian::sessao
