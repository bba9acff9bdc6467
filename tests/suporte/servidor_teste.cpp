// The in-process stand-in backend for tests; see servidor_teste.h.
#include "suporte/servidor_teste.h"

namespace vorelian::teste {

namespace {

// Starts the backend with fixed test keys and seeds or reads it over real HTTP, as a client would.
// The constructor gets the port from iniciar and stores the address, which the configurations then
// carry. The helpers all go through chamar with the service key, so a failed seed stops the test
// at once.
servidor::OpcoesServidor opcoes_de_teste() {
  servidor::OpcoesServidor opcoes;
  opcoes.chave_anonima = BackendTeste::CHAVE_ANONIMA;
  opcoes.chave_servico = BackendTeste::CHAVE_SERVICO;
  opcoes.requisicoes_registradas = BackendTeste::REQUISICOES_REGISTRADAS;
  return opcoes;
}

http::Resposta chamar(const http::ConfigBackend& config, http::ChamadaBackend chamada) {
  http::Resposta resposta = http::chamar_backend(config, chamada);
  http::exigir_sucesso(resposta);
  return resposta;
}

}  // namespace

// The address is filled in the body because the port is known only once the server has started.
BackendTeste::BackendTeste() : servidor_(opcoes_de_teste()) {
  url_ = "http://127.0.0.1:" + std::to_string(servidor_.iniciar());
}

void BackendTeste::inserir(const std::string& tabela, const nlohmann::ordered_json& linhas) {
  chamar(config_servico(), {.metodo = "POST",
                            .caminho = tabela,
                            .cabecalhos = {{"Content-Type", "application/json"}},
                            .corpo = linhas.dump()});
}

nlohmann::ordered_json BackendTeste::ler(const std::string& tabela_e_consulta) {
  // ordered_json keeps the keys in the order of the reply.
  return nlohmann::ordered_json::parse(
      chamar(config_servico(), {.metodo = "GET", .caminho = tabela_e_consulta}).corpo);
}

void BackendTeste::enviar_objeto(const std::string& bucket_e_caminho, const std::string& conteudo) {
  // x-upsert asks for an object already at this path to be replaced.
  chamar(config_servico(), {.metodo = "POST",
                            .raiz = http::RaizBackend::objetos,
                            .caminho = bucket_e_caminho,
                            .cabecalhos = {{"x-upsert", "true"}},
                            .corpo = conteudo});
}

}  // namespace vorelian::teste
