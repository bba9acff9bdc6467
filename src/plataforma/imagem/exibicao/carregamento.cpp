// Background thumbnail loads; see carregamento.h.
#include "plataforma/imagem/exibicao/carregamento.h"

#include "plataforma/tk/post.h"

namespace vorelian::imagem {

void carregar_miniatura(PoolTrabalhadores& pool, CacheMiniaturas& cache, ChaveMiniatura chave,
                        std::function<ImagemRgb()> fazer, const tk::Vida& dono,
                        std::function<void(const Miniatura&)> entregar,
                        std::function<void()> falhou) {
  pool.submeter([&cache, chave = std::move(chave), fazer = std::move(fazer), dono,
                 entregar = std::move(entregar), falhou = std::move(falhou)]() mutable {
    Miniatura miniatura;
    try {
      miniatura = std::make_shared<const ImagemRgb>(fazer());
    } catch (...) {
      // Whatever was thrown, the caller hears of the end of this load: a
      // gallery counts its loads in flight and waits for each to finish.
      cache.guardar(std::move(chave), nullptr);  // not retried until the file changes
      if (falhou) tk::post(dono, std::move(falhou));
      return;
    }
    cache.guardar(std::move(chave), miniatura);
    tk::post(dono, [miniatura = std::move(miniatura), entregar = std::move(entregar)] {
      entregar(miniatura);
    });
  });
}

}  // namespace vorelian::imagem
