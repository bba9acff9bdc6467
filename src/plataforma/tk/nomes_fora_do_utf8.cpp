// Files whose name is not UTF-8, listed and found again for the file chooser.
#include "plataforma/tk/nomes_fora_do_utf8.h"

#include <sys/stat.h>

#include <algorithm>
#include <set>

#include "comum/utf8.h"

namespace vorelian::tk {

namespace fs = std::filesystem;

std::vector<ArquivoForaDoUtf8> arquivos_fora_do_utf8(const fs::path& pasta) {
  std::set<std::string> tomados;  // the names shown already, and those of valid UTF-8
  std::vector<std::string> fora;
  std::error_code erro;
  // The error_code forms keep an unreadable folder from throwing: the loop does not start, or
  // stops at the failure with the names read so far.
  for (fs::directory_iterator it(pasta, erro), fim; !erro && it != fim; it.increment(erro)) {
    std::string nome = it->path().filename().string();
    // Repair leaves valid UTF-8 unchanged, so any difference marks a name for this list.
    if (comum::utf8_reparado(nome) == nome) {
      tomados.insert(std::move(nome));
    } else {
      fora.push_back(std::move(nome));
    }
  }
  // Folder order is arbitrary; sorting fixes which of two clashing names is kept. Of the bytes
  // "a\xFE" and "a\xFF", both shown as "a" and U+FFFD, the first stays.
  std::sort(fora.begin(), fora.end());
  std::vector<ArquivoForaDoUtf8> arquivos;
  for (const std::string& nome : fora) {
    const fs::path caminho = pasta / nome;
    struct stat estado {};
    // stat follows links, so a link to a folder is skipped as well. Skipped entries do not take up
    // a shown name.
    if (::stat(caminho.c_str(), &estado) != 0 || S_ISDIR(estado.st_mode)) continue;
    std::string mostrado = comum::utf8_reparado(nome);
    if (!tomados.insert(mostrado).second) continue;
    arquivos.push_back({std::move(mostrado), caminho, static_cast<std::uintmax_t>(estado.st_size),
                        static_cast<std::int64_t>(estado.st_mtime), estado.st_mode, estado.st_uid,
                        estado.st_gid});
  }
  return arquivos;
}

std::string caminho_do_mostrado(const std::string& caminho) {
  std::error_code erro;
  const fs::path mostrado(caminho);
  // symlink_status does not follow links, so even a dangling link keeps its own path.
  if (fs::exists(fs::symlink_status(mostrado, erro)) || !mostrado.has_filename()) return caminho;
  const std::string nome = mostrado.filename().string();
  // Lists the folder again by the same rules, so a shown name leads to the entry it was listed for
  // while the folder is unchanged.
  for (const ArquivoForaDoUtf8& a : arquivos_fora_do_utf8(mostrado.parent_path())) {
    if (a.mostrado == nome) return a.caminho.string();
  }
  return caminho;
}

}  // namespace vorelian::tk
