// Thumbnail loads in the background: the picture is made on a pool worker,
// stored in the thumbnail cache, and handed to the UI thread through the
// runtime layer's post(), so that no worker ever touches the toolkit.
#pragma once

#include <functional>

#include "plataforma/imagem/cache_miniaturas.h"
#include "plataforma/imagem/pool_trabalhadores.h"
#include "plataforma/tk/vida.h"

namespace vorelian::imagem {

// Submits one load to `pool`. On the worker, `fazer` makes the picture and
// the result goes into `cache` under `chave`; if `fazer` fails for any
// reason, a null entry is stored instead and only `falhou` (when given) is
// posted. After a success, `entregar` runs on the UI thread with the stored
// thumbnail. Neither runs once `dono` has died. `fazer` must not touch Tk;
// the other two may.
//
// A picture is made once however many ask: a request for a key whose load
// is still on its way joins it (its `fazer` is never called), and a load
// whose key reached `cache` while it waited in the queue takes the cached
// entry instead of making it again.
void carregar_miniatura(PoolTrabalhadores& pool, CacheMiniaturas& cache, ChaveMiniatura chave,
                        std::function<ImagemRgb()> fazer, const tk::Vida& dono,
                        std::function<void(const Miniatura&)> entregar,
                        std::function<void()> falhou = {});

}  // namespace vorelian::imagem
