// The stand-in backend for `backend` tests of any layer: started in-process
// on a free loopback port with a fresh in-memory database, stopped when the
// object goes. Tests hand config() to the code under test, seed rows and
// objects with the service key, inject faults and read the request log
// through servidor().
#pragma once

#include <nlohmann/json.hpp>

#include <string>

#include "plataforma/http/backend.h"
#include "servidor/servidor.h"
#include "suporte/pastas_teste.h"

namespace vorelian::teste {

class BackendTeste {
 public:
  BackendTeste();
  BackendTeste(const BackendTeste&) = delete;
  BackendTeste& operator=(const BackendTeste&) = delete;

  static constexpr const char* CHAVE_ANONIMA = "chave-anonima-de-teste";
  static constexpr const char* CHAVE_SERVICO = "chave-de-servico-de-teste";
  // How many of the latest requests the log keeps.
  static constexpr size_t REQUISICOES_REGISTRADAS = 1000;

  servidor::Servidor& servidor() { return servidor_; }
  // "http://127.0.0.1:<port>".
  const std::string& url() const { return url_; }
  // What an installation holds: the address and the anonymous key.
  http::ConfigBackend config() const { return {url_, CHAVE_ANONIMA}; }
  // The same address with the service key.
  http::ConfigBackend config_servico() const { return {url_, CHAVE_SERVICO}; }

  // Seeding and checking with the service key; each throws http::ErroHttp
  // unless the server answers 2xx. `linhas`: one row object or an array.
  void inserir(const std::string& tabela, const nlohmann::ordered_json& linhas);
  // The rows of `tabela` ("?" and a query may follow the name).
  nlohmann::ordered_json ler(const std::string& tabela_e_consulta);
  void enviar_objeto(const std::string& bucket_e_caminho, const std::string& conteudo);

 private:
  servidor::Servidor servidor_;
  std::string url_;
};

// Fresh folders and a fresh backend for each test.
class TesteComBackend : public TesteComPastas {
 protected:
  BackendTeste backend;
};

}  // namespace vorelian::teste
