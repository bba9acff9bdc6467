// The institution key K1 and the encrypted package format of the laboratory
// group.
//
// K1 is 32 random bytes shared by the machines of a group: every package that
// travels through the group's object store is AES-256-GCM under it. Each
// machine keeps it in "inst_key.bin" of the per-user folder, sealed to this
// computer and user; the backend keeps one backup per group in
// `chaves_criptografia`, encrypted under a key derived (PBKDF2) from a staff
// password and the group key, so a password change re-encrypts the backup
// and leaves K1 alone. Other installations read our packages and we theirs:
// the layouts below are fixed.
//
// Nothing here logs, shows or keeps a password or a key; failures are
// absorbed into the results given per function.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vorelian::sync {

// Encrypted package: "VRXF", the version byte 0x01, a 12-byte nonce, the
// AES-256-GCM ciphertext under K1 (as long as the plain data) and the 16-byte
// tag; no associated data.
inline constexpr std::string_view MAGIC_PACOTE = "VRXF";
inline constexpr char VERSAO_PACOTE = 0x01;

// The encrypted package of `dados`; `dados` unchanged when this machine holds
// no key or has no AES-GCM. Throws std::runtime_error when the cipher fails.
std::string criptografar(std::string_view dados);

// The plain bytes of an encrypted package; `dados` unchanged when it does not
// begin with the magic (plain packages pass). nullopt for empty input, and
// when the package does not open: no key, no AES-GCM, fewer than 28 bytes
// after the header, another key, any changed byte. The version byte is not
// examined. Never throws.
std::optional<std::string> descriptografar(std::string_view dados);

// K1 from the key file: a 32-byte file is the key itself; otherwise the
// sealed form, when it opens to 32 bytes. nullopt for anything else. Read
// afresh at every call.
std::optional<std::string> carregar_k1();

// Seals `k1` into the key file (0600, through a temporary and a rename).
// Failures are absorbed.
void salvar_k1(std::string_view k1);

// Makes sure this machine holds the key of `grupo`, after a staff login with
// the password `senha`: its own file, else the group's backup, else a new key
// whose backup it creates. A backup that another machine created meanwhile
// is adopted, so two machines setting up at once never split the group. When
// the backup cannot be read or opened, nothing is written. Blocks while it
// talks to the backend; never throws.
void setup_k1(const std::string& senha, const std::string& grupo);

// Re-encrypts the group's backup under `nova_senha` after a password change,
// when this machine holds the key. K1 does not change. Blocks; never throws.
void atualizar_k1_supabase(const std::string& nova_senha, const std::string& grupo);

}  // namespace vorelian::sync
