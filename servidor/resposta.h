// What a route answers (status, body and its type) and who is asking.
#pragma once

#include <nlohmann/json.hpp>

#include <string>

#include "servidor/erro.h"

namespace vorelian::servidor {

using Json = nlohmann::ordered_json;

// Whose key the request carried: the anonymous key every installation ships,
// or the service key of administration and test seeding.
enum class Papel { anonimo, servico };

struct Saida {
  int status = 200;
  std::string corpo;  // empty: no body
  std::string tipo = "application/json";
};

// Text that is not valid UTF-8 (an object name decoded from a URL) is
// answered with replacement characters rather than failing the request.
inline Saida saida_json(int status, const Json& valor) {
  return {status, valor.dump(-1, ' ', false, Json::error_handler_t::replace), "application/json"};
}

// Every error answer has a JSON body.
inline Saida saida_erro(const ErroApi& erro) {
  return saida_json(erro.status(), Json{{"code", erro.codigo()},
                                        {"message", erro.what()},
                                        {"details", nullptr},
                                        {"hint", nullptr}});
}

}  // namespace vorelian::servidor
