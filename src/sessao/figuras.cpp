// Stimulus paths and the session's picture ratio; see figuras.h.
#include "sessao/figuras.h"

#include <algorithm>
#include <filesystem>

namespace vorelian::sessao {

std::vector<std::string> caminhos_estimulos(const Json& fase) {
  std::vector<std::string> r;
  const Json* lista = campo(fase, "estimulos");
  if (!lista || !lista->is_array()) return r;
  for (const Json& c : *lista)
    if (c.is_string()) r.push_back(c.get<std::string>());
  return r;
}

std::vector<FiguraAusente> figuras_ausentes(const Json& fases, FonteFiguras& figuras) {
  std::vector<FiguraAusente> faltas;
  if (!fases.is_array()) return faltas;
  for (std::size_t i = 0; i < fases.size(); ++i) {
    const std::vector<std::string> caminhos = caminhos_estimulos(fases[i]);
    FiguraAusente falta{i + 1, {}};
    for (const std::string& caminho : caminhos) {
      if (figuras.existe(caminho)) continue;
      // Only the file name is reported; a path ending in a separator has none, so the whole path
      // stands in for it.
      std::string nome = std::filesystem::path(caminho).filename().string();
      if (nome.empty()) nome = caminho;
      // Compared by file name, so two missing files of one name in different folders are listed
      // once.
      if (std::find(falta.ausentes.begin(), falta.ausentes.end(), nome) == falta.ausentes.end())
        falta.ausentes.push_back(std::move(nome));
    }
    // The first test keeps a phase that names no picture, whose `ausentes` stays empty; a phase
    // with all its pictures found is left out.
    if (caminhos.empty() || !falta.ausentes.empty()) faltas.push_back(std::move(falta));
  }
  return faltas;
}

double proporcao_figuras(const Json& fases, FonteFiguras& figuras) {
  if (!fases.is_array()) return 1.0;
  // The return leaves both loops at the first file found, so at most one picture is measured.
  for (const Json& fase : fases)
    for (const std::string& caminho : caminhos_estimulos(fase))
      if (figuras.existe(caminho)) return figuras.proporcao(caminho).value_or(1.0);
  return 1.0;
}

}  // namespace vorelian::sessao
