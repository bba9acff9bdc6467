// A fresh Ed25519 key pair for tests that sign a release: the public key in
// the form of the installation setting, and signatures made with the private
// key.
#pragma once

#include <openssl/evp.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "comum/cifra.h"

namespace vorelian::teste {

class ChaveAssinatura {
 public:
  ChaveAssinatura() {
    std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> ctx(
        EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr), &EVP_PKEY_CTX_free);
    EVP_PKEY* chave = nullptr;
    if (!ctx || EVP_PKEY_keygen_init(ctx.get()) != 1 || EVP_PKEY_keygen(ctx.get(), &chave) != 1)
      throw std::runtime_error("Ed25519 key generation failed");
    chave_.reset(chave);
  }

  // Base64 of the raw 32-byte public key.
  std::string publica() const {
    std::string bruta(32, '\0');
    size_t tamanho = bruta.size();
    EVP_PKEY_get_raw_public_key(chave_.get(), reinterpret_cast<unsigned char*>(bruta.data()),
                                &tamanho);
    return comum::codificar_base64(bruta);
  }

  // The 64-byte signature of `dados`.
  std::string assinar(std::string_view dados) const {
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(),
                                                                &EVP_MD_CTX_free);
    std::string assinatura(64, '\0');
    size_t tamanho = assinatura.size();
    if (!ctx || EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, chave_.get()) != 1 ||
        EVP_DigestSign(ctx.get(), reinterpret_cast<unsigned char*>(assinatura.data()), &tamanho,
                       reinterpret_cast<const unsigned char*>(dados.data()), dados.size()) != 1)
      throw std::runtime_error("Ed25519 signing failed");
    return assinatura;
  }

 private:
  struct Libera {
    void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
  };
  std::unique_ptr<EVP_PKEY, Libera> chave_;
};

}  // namespace vorelian::teste
