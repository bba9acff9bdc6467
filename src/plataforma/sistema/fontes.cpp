// Registering the program's private font files with fontconfig; see fontes.h.
#include "plataforma/sistema/fontes.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cctype>
#include <string>

namespace vorelian::sistema {
namespace {

// Adds the fonts found directly in one folder to fontconfig's current configuration for this
// process, and returns how many were accepted. Candidates are picked by extension alone, ignoring
// case, so "A.TTF" qualifies; subfolders are not entered. A missing folder or no configuration
// gives 0.
bool arquivo_de_fonte(const std::filesystem::path& caminho) {
  std::string nome = caminho.filename().string();
  std::transform(nome.begin(), nome.end(), nome.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return nome.ends_with(".ttf") || nome.ends_with(".otf");
}

}  // namespace

int registrar_fontes_privadas(const std::filesystem::path& pasta) {
  std::error_code erro;
  if (!std::filesystem::is_directory(pasta, erro)) return 0;
  FcConfig* config = FcConfigGetCurrent();
  if (config == nullptr) return 0;
  int registradas = 0;
  // The error_code forms report failures without throwing; a listing error ends the loop and keeps
  // the count so far.
  for (std::filesystem::directory_iterator it(pasta, erro), fim; !erro && it != fim;
       it.increment(erro)) {
    if (!arquivo_de_fonte(it->path())) continue;
    const auto* caminho = reinterpret_cast<const FcChar8*>(it->path().c_str());
    if (FcConfigAppFontAddFile(config, caminho) == FcTrue) ++registradas;
  }
  return registradas;
}

}  // namespace vorelian::sistema
