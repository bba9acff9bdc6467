// Overwriting with OpenSSL's cleanse, which the compiler may not drop as a
// dead store (see segredo.h).
#include "comum/segredo.h"

#include <openssl/crypto.h>

#include <utility>

namespace vorelian::comum {

void apagar_memoria(std::string& texto) noexcept {
  // Growing to the capacity never reallocates; the bytes past the old size
  // may still hold an earlier, longer text.
  texto.resize(texto.capacity());
  OPENSSL_cleanse(texto.data(), texto.size());
  texto.clear();
}

// A short text lives inside the string object, and a move copies it out of
// there: the source is overwritten after every move.
Segredo::Segredo(std::string&& texto) noexcept : texto_(std::move(texto)) {
  apagar_memoria(texto);
}

Segredo::Segredo(Segredo&& outro) noexcept : texto_(std::move(outro.texto_)) {
  outro.apagar();
}

Segredo& Segredo::operator=(const Segredo& outro) {
  if (this != &outro) {
    apagar();
    texto_ = outro.texto_;
  }
  return *this;
}

Segredo& Segredo::operator=(Segredo&& outro) noexcept {
  if (this != &outro) {
    apagar();
    texto_ = std::move(outro.texto_);
    outro.apagar();
  }
  return *this;
}

}  // namespace vorelian::comum
