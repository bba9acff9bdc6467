// The common rules of every backend call, kept in one place so that each
// client module only says which table, filters, body and time-out it needs.
#include "plataforma/http/backend.h"

namespace vorelian::http {

std::string url_backend(const ConfigBackend& config, RaizBackend raiz, std::string_view caminho) {
  std::string url = config.url;
  url += raiz == RaizBackend::rest ? "/rest/v1/" : "/storage/v1/object/";
  url += caminho;
  return url;
}

Cabecalhos cabecalhos_backend(const ConfigBackend& config, const Cabecalhos& extras) {
  Cabecalhos cabecalhos{{"apikey", config.chave}, {"Authorization", "Bearer " + config.chave}};
  for (const auto& [nome, valor] : extras) definir_cabecalho(cabecalhos, nome, valor);
  return cabecalhos;
}

Resposta chamar_backend(const ConfigBackend& config, const ChamadaBackend& chamada) {
  if (!config.configurado()) throw ErroHttp("backend address not configured");
  Requisicao req;
  req.metodo = chamada.metodo;
  req.url = url_backend(config, chamada.raiz, chamada.caminho);
  req.cabecalhos = cabecalhos_backend(config, chamada.cabecalhos);
  req.corpo = chamada.corpo;
  req.prazo = chamada.prazo;
  req.guarda = chamada.guarda;
  req.seguir_redirecionamentos = false;
  return enviar(req);
}

}  // namespace vorelian::http
