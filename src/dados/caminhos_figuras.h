// Picture paths in stored experiments. List files keep the stimulus paths of
// each phase relative to the picture folder, with "/" as separator, so a list
// stays valid when the installation moves or travels to another machine; the
// records handed to callers carry absolute paths under the local picture
// folder.
//
// Older files may hold absolute paths from another machine, including Windows
// ones ("C:\...\figuras\x.png", "\\servidor\..."): they are re-rooted in the
// local picture folder, keeping what lay below a "/figuras/" segment.
#pragma once

#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>
#include <string_view>

namespace vorelian::dados {

class CaminhosFiguras {
 public:
  explicit CaminhosFiguras(std::filesystem::path pasta_figuras);

  // The stored form of one path: relative to the picture folder with "/"
  // separators; an empty or relative path unchanged; the file name alone when
  // no relative path exists (a Windows path on this machine). Never fails.
  std::string relativo(std::string_view caminho) const;

  // The handed-out form: an absolute path in the local picture folder; an
  // empty path unchanged; a path already under the local picture folder as it
  // is. The result is not normalised. Never fails.
  std::string absoluto(std::string_view caminho) const;

  // Deep copies of a record with every phase's `estimulos` converted; a phase
  // without `estimulos` gains an empty one, a record without `fases` stays
  // without. Throws ErroLoja when `fases` is not a list, a phase is not an
  // object or a stimulus is not text.
  nlohmann::ordered_json para_relativo(const nlohmann::ordered_json& experimento) const;
  nlohmann::ordered_json para_absoluto(const nlohmann::ordered_json& experimento) const;

 private:
  template <class Conversao>
  nlohmann::ordered_json converter(const nlohmann::ordered_json& experimento,
                                   Conversao conversao) const;

  std::filesystem::path pasta_;   // as given
  std::filesystem::path normal_;  // lexically normal, for comparisons
};

}  // namespace vorelian::dados
