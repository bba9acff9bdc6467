// The thumbnail cache; see the header for its rules.
#include "plataforma/imagem/cache_miniaturas.h"

#include <sys/stat.h>

namespace vorelian::imagem {

std::optional<int64_t> mtime_segundos(const std::filesystem::path& caminho) {
  struct stat st {};
  if (::stat(caminho.c_str(), &st) != 0) return std::nullopt;
  int64_t segundos = st.st_mtim.tv_sec;
  // Before 1970 the seconds count down: cutting the fraction moves toward zero.
  if (segundos < 0 && st.st_mtim.tv_nsec > 0) ++segundos;
  return segundos;
}

bool CacheMiniaturas::contem(const ChaveMiniatura& chave) const {
  std::lock_guard trava(mutex_);
  return mapa_.contains(chave);
}

std::optional<Miniatura> CacheMiniaturas::ler(const ChaveMiniatura& chave) const {
  std::lock_guard trava(mutex_);
  auto it = mapa_.find(chave);
  if (it == mapa_.end()) return std::nullopt;
  return it->second;
}

void CacheMiniaturas::guardar(ChaveMiniatura chave, Miniatura miniatura) {
  std::lock_guard trava(mutex_);
  mapa_.insert_or_assign(std::move(chave), std::move(miniatura));
}

void CacheMiniaturas::esvaziar() {
  std::map<ChaveMiniatura, Miniatura> antigo;
  {
    std::lock_guard trava(mutex_);
    antigo.swap(mapa_);
  }
  // The pictures are freed here, outside the lock.
}

size_t CacheMiniaturas::tamanho() const {
  std::lock_guard trava(mutex_);
  return mapa_.size();
}

}  // namespace vorelian::imagem
