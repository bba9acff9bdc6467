// The requests of the layer, forwarded to the HTTP module: libcurl is loaded
// with it by the first request, on that request's worker, not at start-up.
#include "plataforma/http/cliente.h"

#include "plataforma/http/modulo_http.h"
#include "plataforma/sistema/modulo_dinamico.h"

namespace vorelian::http {

namespace {

// Never destroyed: detached workers may still send while the process ends.
const TabelaHttp& modulo() {
  static auto& modulo =
      *new sistema::Modulo<TabelaHttp, ErroHttp>(ARQUIVO_MODULO_HTTP, ENTRADA_MODULO_HTTP);
  return modulo.tabela();
}

}  // namespace

Resposta enviar(const Requisicao& requisicao) { return modulo().enviar(requisicao); }

Resposta baixar(const Requisicao& requisicao, const std::filesystem::path& destino,
                const Progresso& progresso) {
  return modulo().baixar(requisicao, destino, progresso);
}

}  // namespace vorelian::http
