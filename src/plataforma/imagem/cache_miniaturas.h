// The process-wide thumbnail cache: decoded thumbnails keyed by the picture's
// path text, the thumbnail size and the file's modification time in whole
// seconds, so a file changed on disk gets a new key and is decoded again
// while its old entry stays. A null value records that loading the picture
// failed for that key, so a broken file is not retried until it changes.
//
// Workers store into it while the UI thread reads it: one lock guards the
// map and is held only for a single map operation, never while a picture is
// decoded. A look-up followed by a store is therefore not atomic as a pair;
// two producers of one key store equal pictures and the later one stays.
#pragma once

#include <compare>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "plataforma/imagem/imagem.h"

namespace vorelian::imagem {

struct ChaveMiniatura {
  std::string caminho;  // exactly as the caller gave it, never normalised
  Tamanho tamanho;
  int64_t mtime_segundos = 0;
  auto operator<=>(const ChaveMiniatura&) const = default;
};

// A cached thumbnail; null when loading the picture failed.
using Miniatura = std::shared_ptr<const ImagemRgb>;

// The file's modification time in whole seconds, the fraction dropped
// (toward zero); nullopt when it cannot be read (missing file, no access).
std::optional<int64_t> mtime_segundos(const std::filesystem::path& caminho);

class CacheMiniaturas {
 public:
  bool contem(const ChaveMiniatura& chave) const;
  // nullopt when the key is absent; a null Miniatura when it failed.
  std::optional<Miniatura> ler(const ChaveMiniatura& chave) const;
  // Stores under `chave`, replacing what was there.
  void guardar(ChaveMiniatura chave, Miniatura miniatura);
  void esvaziar();
  size_t tamanho() const;

 private:
  mutable std::mutex mutex_;
  std::map<ChaveMiniatura, Miniatura> mapa_;
};

}  // namespace vorelian::imagem
