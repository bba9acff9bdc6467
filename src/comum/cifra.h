// The cryptographic primitives the program uses, over OpenSSL's libcrypto:
// AES-256-GCM (ciphertext followed by its 16-byte tag, no associated data),
// PBKDF2-HMAC-SHA256, HMAC-SHA256, Ed25519 signature checks, secure random
// bytes and standard base64.
// Byte strings travel as std::string. Nothing here logs or keeps a key.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace vorelian::comum {

inline constexpr std::size_t TAMANHO_CHAVE_AES = 32;
inline constexpr std::size_t TAMANHO_NONCE_GCM = 12;
inline constexpr std::size_t TAMANHO_TAG_GCM = 16;

// `n` bytes from the secure random source. Throws std::runtime_error when
// the source fails.
std::string bytes_aleatorios(std::size_t n);

// AES-256-GCM of `dados` under `chave` (32 bytes) and `nonce` (12 bytes):
// `prefixo`, then the ciphertext, as long as `dados`, then the tag, in one
// buffer (large packages are not copied again). Throws std::runtime_error
// when the cipher fails or a size is wrong.
std::string cifrar_gcm(std::string_view chave, std::string_view nonce, std::string_view dados,
                       std::string_view prefixo = {});

// Opens what cifrar_gcm made. nullopt when the tag does not verify (another
// key or nonce, any changed byte), when the input is shorter than the tag,
// or when a size is wrong. Never throws for bad input.
std::optional<std::string> decifrar_gcm(std::string_view chave, std::string_view nonce,
                                        std::string_view cifrado_com_tag);

// Whether AES-256-GCM works in this process: a known-answer test, run once.
bool aes_gcm_disponivel();

// PBKDF2 with HMAC-SHA256. Throws std::runtime_error on failure.
std::string pbkdf2_sha256(std::string_view senha, std::string_view sal, int iteracoes,
                          std::size_t tamanho);

// HMAC-SHA256 of `dados` under `chave`: 32 bytes.
std::string hmac_sha256(std::string_view chave, std::string_view dados);

inline constexpr std::size_t TAMANHO_CHAVE_ED25519 = 32;
inline constexpr std::size_t TAMANHO_ASSINATURA_ED25519 = 64;

// Whether `assinatura` (64 bytes) is an Ed25519 signature of `dados` by the
// raw 32-byte public key `chave_publica`. False for any wrong size; never
// throws for bad input.
bool assinatura_ed25519_valida(std::string_view chave_publica, std::string_view dados,
                               std::string_view assinatura);

// Standard base64 (RFC 4648, "+" and "/", padded with "=").
std::string codificar_base64(std::string_view dados);
// nullopt for text that is not canonical padded base64 of that alphabet.
std::optional<std::string> decodificar_base64(std::string_view texto);

}  // namespace vorelian::comum
