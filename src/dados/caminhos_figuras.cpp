// Path conversions of caminhos_figuras.h. On this platform a path is absolute
// when it starts with "/"; Windows forms ("C:\", "C:/", two leading
// separators) are recognised as absolute paths of another machine.
#include "dados/caminhos_figuras.h"

#include <algorithm>

#include "comum/python.h"
#include "dados/erro_loja.h"

namespace vorelian::dados {

namespace fs = std::filesystem;
using nlohmann::ordered_json;

namespace {

bool separador(char c) {
  return c == '/' || c == '\\';
}

// Two forms count: a drive letter, colon and separator ("C:\x", "c:/x"), and two leading
// separators with at least one backslash. "//srv/x" is left out because it is also a valid
// absolute path on this platform; "C:x" has no separator after the colon and is treated as
// relative.
bool absoluto_windows(std::string_view c) {
  const bool unidade = c.size() >= 3 &&
                       ((c[0] >= 'A' && c[0] <= 'Z') || (c[0] >= 'a' && c[0] <= 'z')) &&
                       c[1] == ':' && separador(c[2]);
  const bool rede =
      c.size() >= 2 && separador(c[0]) && separador(c[1]) && (c[0] == '\\' || c[1] == '\\');
  return unidade || rede;
}

std::string com_barras(std::string_view c) {
  std::string t(c);
  std::replace(t.begin(), t.end(), '\\', '/');
  return t;
}

}  // namespace

CaminhosFiguras::CaminhosFiguras(fs::path pasta_figuras)
    : pasta_(std::move(pasta_figuras)), normal_(pasta_.lexically_normal()) {
  // A folder given as "/dados/figuras/" normalises with an empty last element; dropping it leaves
  // "/dados/figuras", the same form as without the slash.
  if (!normal_.has_filename()) normal_ = normal_.parent_path();
}

std::string CaminhosFiguras::relativo(std::string_view caminho) const {
  if (caminho.empty()) return std::string(caminho);
  if (absoluto_windows(caminho)) return comum::nome_base(caminho);
  if (caminho.front() != '/') return std::string(caminho);
  // Purely textual, without touching the disk. A path outside the picture folder comes out with
  // leading ".." parts.
  return fs::path(caminho).lexically_normal().lexically_relative(normal_).generic_string();
}

std::string CaminhosFiguras::absoluto(std::string_view caminho) const {
  if (caminho.empty()) return std::string(caminho);
  const bool windows = absoluto_windows(caminho);
  if (!windows && caminho.front() != '/') return (pasta_ / com_barras(caminho)).string();
  if (!windows) {
    // Compares whole path elements: against "/dados/figuras", "/dados/figuras2/x.png" gives
    // "../figuras2/x.png" and is rightly seen as outside, where a plain prefix test would accept
    // it.
    const fs::path dentro = fs::path(caminho).lexically_normal().lexically_relative(normal_);
    if (!dentro.empty() && *dentro.begin() != "..") return std::string(caminho);
  }
  // Another installation or machine: keep what lay below its picture folder.
  const std::string texto = com_barras(caminho);
  // "C:\lab\figuras\gatos\x.png" becomes "C:/lab/figuras/gatos/x.png" and keeps "gatos/x.png". The
  // first such segment decides; with none, only the file name is kept.
  const size_t corte = texto.find("/figuras/");
  const std::string resto = corte == std::string::npos
                                ? comum::nome_base(texto)
                                : texto.substr(corte + std::string_view("/figuras/").size());
  return (pasta_ / resto).string();
}

template <class Conversao>
ordered_json CaminhosFiguras::converter(const ordered_json& experimento,
                                        Conversao conversao) const {
  // All changes go to this copy, so an exception halfway leaves the caller's record as it was.
  ordered_json copia = experimento;
  // The contains test matters because operator[] on a mutable object would insert a null "fases".
  if (!copia.is_object() || !copia.contains("fases")) return copia;
  ordered_json& fases = copia["fases"];
  if (!fases.is_array()) throw ErroLoja("\"fases\" is not a list");
  for (ordered_json& fase : fases) {
    if (!fase.is_object()) throw ErroLoja("a phase is not an object");
    ordered_json convertidos = ordered_json::array();
    if (fase.contains("estimulos")) {
      if (!fase["estimulos"].is_array()) throw ErroLoja("\"estimulos\" is not a list");
      for (const ordered_json& estimulo : fase["estimulos"]) {
        if (!estimulo.is_string()) throw ErroLoja("a stimulus path is not text");
        convertidos.push_back(conversao(estimulo.get_ref<const std::string&>()));
      }
    }
    // Assigned outside the test above, which is how a phase without the key gains an empty list.
    fase["estimulos"] = std::move(convertidos);
  }
  return copia;
}

ordered_json CaminhosFiguras::para_relativo(const ordered_json& experimento) const {
  return converter(experimento, [this](std::string_view c) { return relativo(c); });
}

ordered_json CaminhosFiguras::para_absoluto(const ordered_json& experimento) const {
  return converter(experimento, [this](std::string_view c) { return absoluto(c); });
}

}  // namespace vorelian::dados
