// An answer of the server that is an error: its status and the JSON body the
// hosted backend gives for it. Thrown anywhere below a route and turned into
// the answer in one place.
#pragma once

#include <stdexcept>
#include <string>

namespace vorelian::servidor {

class ErroApi : public std::runtime_error {
 public:
  // `codigo`: a short machine-readable code ("23505", "PGRST100", "Duplicate").
  ErroApi(int status, std::string codigo, const std::string& mensagem)
      : std::runtime_error(mensagem), status_(status), codigo_(std::move(codigo)) {}

  int status() const { return status_; }
  const std::string& codigo() const { return codigo_; }

 private:
  int status_;
  std::string codigo_;
};

}  // namespace vorelian::servidor
