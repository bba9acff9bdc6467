// The editor module's shared resources. They are function-local statics: made
// on first use, and destroyed at exit in reverse order, so the pool (whose
// jobs store into the thumbnail cache) always goes before the cache.
#include "telas/quadro/recursos_editor.h"

#include <algorithm>

#include "fundacao/base.h"

namespace vorelian::telas {

std::filesystem::path PASTA_INSTRUCOES() {
  return PASTA_BASE() / "instrucoes";
}

std::filesystem::path PASTA_TEXTOS_ENTRE_FASES() {
  return PASTA_BASE() / "textos_entre_fases";
}

bool esquema_de_tempo(std::string_view esquema) {
  return std::find(ESQUEMAS_TEMPO.begin(), ESQUEMAS_TEMPO.end(), esquema) != ESQUEMAS_TEMPO.end();
}

imagem::CacheMiniaturas& CACHE_THUMBS() {
  static imagem::CacheMiniaturas cache;
  return cache;
}

std::map<imagem::Tamanho, imagem::Miniatura>& PLACEHOLDER_CACHE() {
  static std::map<imagem::Tamanho, imagem::Miniatura> cache;
  return cache;
}

imagem::PoolTrabalhadores& THUMB_EXECUTOR() {
  CACHE_THUMBS();  // made first, so it outlives the pool's last job
  static imagem::PoolTrabalhadores pool("thumb", MAXIMO_TRABALHADORES_MINIATURAS,
                                       PRIORIDADE_REDUZIDA_MINIATURAS);
  return pool;
}

}  // namespace vorelian::telas
