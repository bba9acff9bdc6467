// Damaged files kept aside (see danificado.h).
#include "comum/danificado.h"

#include <iostream>
#include <map>
#include <mutex>
#include <set>
#include <string>

#include "comum/arquivo.h"
#include "comum/resumo.h"

namespace vorelian::comum {

namespace fs = std::filesystem;

namespace {

struct Registro {
  std::mutex trava;
  std::set<std::string> avisados;  // path and digest, once told on stderr
  std::map<fs::path, fs::path> copias;
};

Registro& registro() {
  static auto* r = new Registro;  // detached workers may still read at exit
  return *r;
}

}  // namespace

std::optional<fs::path> guardar_danificado(const fs::path& caminho, std::string_view motivo) {
  std::optional<fs::path> copia;
  std::string resumo;
  try {
    const std::string conteudo = ler_arquivo_regular(caminho);
    resumo = sha256_hex(conteudo).substr(0, 8);
    fs::path destino = caminho;
    destino += ".danificado-" + resumo;
    // Already kept (an earlier read, an earlier run): the same bytes are there.
    if (criar_novo(destino, conteudo) || fs::is_regular_file(fs::symlink_status(destino)))
      copia = destino;
  } catch (const std::exception&) {
  }
  std::lock_guard trava(registro().trava);
  if (copia) registro().copias[caminho] = *copia;
  if (registro().avisados.insert(caminho.string() + "\n" + resumo).second) {
    std::cerr << "Vorelian: " << caminho.string() << " could not be read (" << motivo << "); ";
    if (copia)
      std::cerr << "kept as " << copia->string() << "\n";
    else
      std::cerr << "it could not be kept aside and is left as it is\n";
  }
  return copia;
}

std::optional<fs::path> copia_danificada(const fs::path& caminho) {
  std::lock_guard trava(registro().trava);
  const auto it = registro().copias.find(caminho);
  if (it == registro().copias.end()) return std::nullopt;
  return it->second;
}

}  // namespace vorelian::comum
