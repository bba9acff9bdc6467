// Stimulus paths and the session's picture ratio; see figuras.h.
#include "sessao/figuras.h"

namespace vorelian::sessao {

std::vector<std::string> caminhos_estimulos(const Json& fase) {
  std::vector<std::string> r;
  const Json* lista = campo(fase, "estimulos");
  if (!lista || !lista->is_array()) return r;
  for (const Json& c : *lista)
    if (c.is_string()) r.push_back(c.get<std::string>());
  return r;
}

double proporcao_figuras(const Json& fases, FonteFiguras& figuras) {
  if (!fases.is_array()) return 1.0;
  for (const Json& fase : fases)
    for (const std::string& caminho : caminhos_estimulos(fase))
      if (figuras.existe(caminho)) return figuras.proporcao(caminho).value_or(1.0);
  return 1.0;
}

}  // namespace vorelian::sessao
