// OpenSSL's EVP calls behind the small interface of cifra.h.
#include "comum/cifra.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <algorithm>
#include <memory>
#include <stdexcept>

namespace vorelian::comum {

namespace {

using Contexto = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

const unsigned char* u(std::string_view s) {
  return reinterpret_cast<const unsigned char*>(s.data());
}
unsigned char* u(std::string& s) { return reinterpret_cast<unsigned char*>(s.data()); }

// OpenSSL gets the key and nonce as bare pointers and reads as many bytes as the cipher expects,
// so both lengths are checked before any pointer is handed over.
bool tamanhos_validos(std::string_view chave, std::string_view nonce) {
  return chave.size() == TAMANHO_CHAVE_AES && nonce.size() == TAMANHO_NONCE_GCM;
}

// A context set up for AES-256-GCM with the key and the 12-byte nonce, or
// null when OpenSSL refuses.
Contexto preparar(std::string_view chave, std::string_view nonce, bool cifrando) {
  Contexto ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
  if (!ctx) return ctx;
  const auto iniciar = cifrando ? EVP_EncryptInit_ex : EVP_DecryptInit_ex;
  // The order matters: the first call picks the cipher alone, the second sets the nonce length,
  // and only the third loads key and nonce, which are read by that length. If a step fails the
  // context is freed and the caller gets null.
  if (iniciar(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, TAMANHO_NONCE_GCM, nullptr) != 1 ||
      iniciar(ctx.get(), nullptr, nullptr, u(chave), u(nonce)) != 1)
    ctx.reset();
  return ctx;
}

// Runs the cipher's update step (EVP_EncryptUpdate or EVP_DecryptUpdate)
// over `entrada` into `saida` from `inicio` on, in slices, as OpenSSL takes
// lengths as int. GCM writes as much as it reads. False when a step fails.
template <typename Passo>
bool em_fatias(Passo passo, EVP_CIPHER_CTX* ctx, std::string_view entrada, std::string& saida,
               std::size_t inicio = 0) {
  // 2^30 bytes fits an int. An input of 2.5 GiB, for instance, takes three steps: 1 GiB, 1 GiB and
  // 0.5 GiB.
  constexpr std::size_t FATIA = 1 << 30;
  for (std::size_t feito = 0; feito < entrada.size();) {
    const std::size_t n = std::min(FATIA, entrada.size() - feito);
    int escrito = 0;
    if (passo(ctx, u(saida) + inicio + feito, &escrito, u(entrada) + feito, static_cast<int>(n)) !=
        1)
      return false;
    // The context carries the counter and the running tag from one step to the next, so the slices
    // give the same bytes as a single call would. An empty input never enters the loop.
    feito += static_cast<std::size_t>(escrito);
  }
  return true;
}

}  // namespace

std::string bytes_aleatorios(std::size_t n) {
  std::string bytes(n, '\0');
  // Zero bytes asked for gives an empty string without calling the generator. A failure throws, so
  // the zero-filled buffer is never returned as if it were random.
  if (n > 0 && RAND_bytes(u(bytes), static_cast<int>(n)) != 1)
    throw std::runtime_error("the secure random generator failed");
  return bytes;
}

std::string cifrar_gcm(std::string_view chave, std::string_view nonce, std::string_view dados,
                       std::string_view prefixo) {
  if (!tamanhos_validos(chave, nonce)) throw std::runtime_error("AES-GCM: wrong key or nonce size");
  Contexto ctx = preparar(chave, nonce, true);
  if (!ctx) throw std::runtime_error("AES-GCM: cipher unavailable");
  // The final size is reserved at once. With a 5-byte prefix and 100 bytes of data the buffer has
  // 121 bytes: ciphertext from 5, tag from 105 (`fim`). The prefix is copied in as it is and the
  // tag does not cover it.
  std::string saida(prefixo.size() + dados.size() + TAMANHO_TAG_GCM, '\0');
  saida.replace(0, prefixo.size(), prefixo);
  const std::size_t fim = prefixo.size() + dados.size();
  int final = 0;
  // The tag exists only after the final step, so it is fetched last. GCM has no padding, hence the
  // final step writes nothing at `fim` and the tag takes that place.
  if (!em_fatias(EVP_EncryptUpdate, ctx.get(), dados, saida, prefixo.size()) ||
      EVP_EncryptFinal_ex(ctx.get(), u(saida) + fim, &final) != 1 ||
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, TAMANHO_TAG_GCM, u(saida) + fim) != 1)
    throw std::runtime_error("AES-GCM: encryption failed");
  return saida;
}

std::optional<std::string> decifrar_gcm(std::string_view chave, std::string_view nonce,
                                        std::string_view cifrado_com_tag) {
  // The length check comes before the subtraction below, which is unsigned and would wrap for an
  // input shorter than the tag. An input of exactly 16 bytes is allowed: it is the tag of an empty
  // message.
  if (!tamanhos_validos(chave, nonce) || cifrado_com_tag.size() < TAMANHO_TAG_GCM) return {};
  Contexto ctx = preparar(chave, nonce, false);
  if (!ctx) return {};
  const std::string_view cifrado = cifrado_com_tag.substr(0, cifrado_com_tag.size() - TAMANHO_TAG_GCM);
  // A copy, because the control call below takes a pointer to writable bytes.
  std::string tag(cifrado_com_tag.substr(cifrado.size()));
  std::string saida(cifrado.size(), '\0');
  int final = 0;
  // The updates fill `saida` before anything is verified. The final step compares the tag, which
  // must be set by then, and on a mismatch the decrypted bytes are dropped with the buffer.
  if (!em_fatias(EVP_DecryptUpdate, ctx.get(), cifrado, saida) ||
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, TAMANHO_TAG_GCM, u(tag)) != 1 ||
      EVP_DecryptFinal_ex(ctx.get(), u(saida) + cifrado.size(), &final) != 1)
    return {};
  return saida;
}

bool aes_gcm_disponivel() {
  // The published GCM test vector with a zero key and nonce and 16 zero bytes.
  static const bool disponivel = [] {
    // cifrar_gcm throws when the cipher is missing; caught here, that becomes a remembered false.
    // An exception leaving the initialiser would leave the static unset, and the next call would
    // run the test again.
    try {
      const std::string zeros_chave(TAMANHO_CHAVE_AES, '\0'), zeros_nonce(TAMANHO_NONCE_GCM, '\0');
      const std::string esperado =
          "\xce\xa7\x40\x3d\x4d\x60\x6b\x6e\x07\x4e\xc5\xd3\xba\xf3\x9d\x18"
          "\xd0\xd1\xc8\xa7\x99\x99\x6b\xf0\x26\x5b\x98\xb5\xd4\x8a\xb9\x19";
      const std::string bloco(16, '\0');
      return cifrar_gcm(zeros_chave, zeros_nonce, bloco) == esperado &&
             decifrar_gcm(zeros_chave, zeros_nonce, esperado) == bloco;
    } catch (const std::exception&) {
      return false;
    }
  }();
  return disponivel;
}

std::string pbkdf2_sha256(std::string_view senha, std::string_view sal, int iteracoes,
                          std::size_t tamanho) {
  std::string saida(tamanho, '\0');
  if (PKCS5_PBKDF2_HMAC(senha.data(), static_cast<int>(senha.size()), u(sal),
                        static_cast<int>(sal.size()), iteracoes, EVP_sha256(),
                        static_cast<int>(tamanho), u(saida)) != 1)
    throw std::runtime_error("PBKDF2 failed");
  return saida;
}

std::string hmac_sha256(std::string_view chave, std::string_view dados) {
  // Room for the longest digest OpenSSL has; HMAC reports the length it wrote, 32 here, and the
  // rest is cut off.
  std::string saida(EVP_MAX_MD_SIZE, '\0');
  unsigned int tamanho = 0;
  if (!HMAC(EVP_sha256(), chave.data(), static_cast<int>(chave.size()), u(dados), dados.size(),
            u(saida), &tamanho))
    throw std::runtime_error("HMAC failed");
  saida.resize(tamanho);
  return saida;
}

// A malformed key leaves `chave` null and counts as an invalid signature. Only a result of exactly
// 1 is accepted, since OpenSSL may report errors with negative values, which would pass as true.
bool assinatura_ed25519_valida(std::string_view chave_publica, std::string_view dados,
                               std::string_view assinatura) {
  if (chave_publica.size() != TAMANHO_CHAVE_ED25519 ||
      assinatura.size() != TAMANHO_ASSINATURA_ED25519)
    return false;
  std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> chave(
      EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, u(chave_publica),
                                  chave_publica.size()),
      &EVP_PKEY_free);
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
  if (!chave || !ctx) return false;
  // Ed25519 signs the message whole: there is no streaming form.
  return EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, chave.get()) == 1 &&
         EVP_DigestVerify(ctx.get(), u(assinatura), assinatura.size(), u(dados), dados.size()) ==
             1;
}

std::string codificar_base64(std::string_view dados) {
  // Four characters for each group of three bytes begun, plus one for the NUL that EVP_EncodeBlock
  // appends. Four bytes need 4 * 2 + 1 = 9; the call returns 8 and the resize drops the NUL.
  std::string texto(4 * ((dados.size() + 2) / 3) + 1, '\0');
  const int n = EVP_EncodeBlock(u(texto), u(dados), static_cast<int>(dados.size()));
  texto.resize(static_cast<std::size_t>(n));
  return texto;
}

std::optional<std::string> decodificar_base64(std::string_view texto) {
  // EVP_DecodeBlock skips blanks and keeps the padding's zero bytes: check
  // the form here and trim afterwards.
  if (texto.size() % 4 != 0) return {};
  // Counts at most two "=" at the end. A third one stays within the range checked below and is
  // refused there, as is any "=" further in.
  std::size_t preenchimento = 0;
  while (preenchimento < 2 && preenchimento < texto.size() &&
         texto[texto.size() - 1 - preenchimento] == '=')
    ++preenchimento;
  for (std::size_t i = 0; i < texto.size() - preenchimento; ++i) {
    const char c = texto[i];
    const bool valido = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                        (c >= '0' && c <= '9') || c == '+' || c == '/';
    if (!valido) return {};
  }
  std::string dados(texto.size() / 4 * 3, '\0');
  // Empty text is valid and gives an empty string, not nullopt.
  if (texto.empty()) return dados;
  if (EVP_DecodeBlock(u(dados), u(texto), static_cast<int>(texto.size())) < 0) return {};
  // "QUI=" decodes to three bytes, the last one a filler; with one "=" counted, two remain: "AB".
  dados.resize(dados.size() - preenchimento);
  // The bits the padding leaves unused must be zero ("+E+=" is not "+E8="):
  // only the canonical text encodes back to itself.
  if (codificar_base64(dados) != texto) return {};
  return dados;
}

}  // namespace vorelian::comum
