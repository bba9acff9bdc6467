// Background thumbnail loads; see carregamento.h.
#include "plataforma/imagem/exibicao/carregamento.h"

#include <map>
#include <mutex>
#include <utility>
#include <vector>

#include "plataforma/tk/post.h"

namespace vorelian::imagem {

namespace {

// One caller waiting for a load.
struct Espera {
  tk::Vida dono;
  std::function<void(const Miniatura&)> entregar;
  std::function<void()> falhou;
};

// The loads submitted and not yet ended, by cache and key, each with every
// caller waiting for it: a second request for a picture already on its way
// (every phase's gallery reads the same folder ahead) joins the first.
class EmCurso {
 public:
  // True when the caller is the first for this load and must submit it.
  bool juntar(const CacheMiniaturas* cache, const ChaveMiniatura& chave, Espera espera) {
    std::lock_guard trava(mutex_);
    auto [it, nova] = esperas_.try_emplace({cache, chave});
    it->second.push_back(std::move(espera));
    return nova;
  }

  // The callers of the load, which ends with this.
  std::vector<Espera> encerrar(const CacheMiniaturas* cache, const ChaveMiniatura& chave) {
    std::lock_guard trava(mutex_);
    auto no = esperas_.extract({cache, chave});
    return no.empty() ? std::vector<Espera>{} : std::move(no.mapped());
  }

 private:
  std::mutex mutex_;
  std::map<std::pair<const CacheMiniaturas*, ChaveMiniatura>, std::vector<Espera>> esperas_;
};

EmCurso& em_curso() {
  static auto* const lista = new EmCurso;  // workers may still use it at exit
  return *lista;
}

}  // namespace

void carregar_miniatura(PoolTrabalhadores& pool, CacheMiniaturas& cache, ChaveMiniatura chave,
                        std::function<ImagemRgb()> fazer, const tk::Vida& dono,
                        std::function<void(const Miniatura&)> entregar,
                        std::function<void()> falhou) {
  if (!em_curso().juntar(&cache, chave, {dono, std::move(entregar), std::move(falhou)})) return;
  pool.submeter([&cache, chave = std::move(chave), fazer = std::move(fazer)] {
    // A load queued behind another of the same picture finds its result.
    std::optional<Miniatura> miniatura = cache.ler(chave);
    if (!miniatura) {
      try {
        miniatura = std::make_shared<const ImagemRgb>(fazer());
      } catch (...) {
        // Whatever was thrown, the callers hear of the end of this load: a
        // gallery counts its loads in flight and waits for each to finish.
        miniatura = nullptr;  // not retried until the file changes
      }
      cache.guardar(chave, *miniatura);
    }
    for (Espera& espera : em_curso().encerrar(&cache, chave)) {
      if (*miniatura) {
        tk::post(espera.dono,
                 [m = *miniatura, entregar = std::move(espera.entregar)] { entregar(m); });
      } else if (espera.falhou) {
        tk::post(espera.dono, std::move(espera.falhou));
      }
    }
  });
}

}  // namespace vorelian::imagem
