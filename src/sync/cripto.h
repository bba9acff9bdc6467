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

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace vorelian::sync {

// Encrypted package: "VRXF", the version byte 0x01, a 12-byte nonce, the
// AES-256-GCM ciphertext under K1 (as long as the plain data) and the 16-byte
// tag; no associated data.
inline constexpr std::string_view MAGIC_PACOTE = "VRXF";
inline constexpr char VERSAO_PACOTE = 0x01;

// Why criptografar refused: this machine holds no key it can read, or has no
// AES-GCM. A package never goes out in the clear.
class SemChave : public std::runtime_error {
 public:
  SemChave() : std::runtime_error("this machine holds no institution key") {}
};

// The encrypted package of `dados` under this machine's key, which it reads
// once. Throws SemChave without a key and std::runtime_error when the cipher
// fails.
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

// Makes sure this machine holds the key of `grupo`, the one every machine of
// the group holds, after a staff login with the password `senha` or a
// rename of the institution from `grupo_anterior`: the group's backup when
// the password opens it (a backup still sealed under `grupo_anterior` is
// sealed again under `grupo`); when the group has no backup, this machine's
// key, or else a new one, becomes the group's. A backup that another machine
// created meanwhile is adopted, so two machines setting up at once never
// split the group. The group a held key was made or taken for is kept
// beside it: a backup holding another key replaces it only when this
// machine has since moved to another group (its publications are then
// marked to go out again); otherwise the key here stays and the difference
// is kept for backup_com_outra_chave. When the backup cannot be read or
// opened, nothing is written. Blocks while it talks to the backend; never
// throws.
void setup_k1(const std::string& senha, const std::string& grupo,
              const std::string& grupo_anterior = {});

// setup_k1 on a detached thread that nobody waits for; publishing waits for
// it from this call on. `grupo_em_vigor`, when given, runs first on that
// thread and names the group to set up instead of `grupo` (the backup is
// then sealed again from `grupo`). When no thread can start, the set-up is
// left for the next login.
void setup_k1_em_segundo_plano(
    const std::string& senha, const std::string& grupo, const std::string& grupo_anterior = {},
    std::function<std::string(const std::string&)> grupo_em_vigor = {});

// Returns once no key set-up of this process is running.
void aguardar_setup_k1();

// Whether this machine can encrypt packages for its group.
bool chave_disponivel();

// Whether the last set-up for `grupo` found the group's backup holding a key
// other than this machine's, and kept it out.
bool backup_com_outra_chave(const std::string& grupo);

// The group `de` now goes by `para` (a rename that moved its rows, made or
// followed here, sync/renomeacao.h): a key held for `de` is held for `para`,
// so a different key in the moved backup is refused as it was under the old
// name. Never throws.
void renomear_dono_k1(const std::string& de, const std::string& para);

// The mark that this machine's publications of an environment (both when
// `ambiente` is empty) must go out again under the group's key: set when a
// set-up adopted it; tomar_republicacao() clears it and tells whether it was
// set.
void marcar_republicacao(const std::string& ambiente = {});
bool tomar_republicacao(const std::string& ambiente);

// Re-encrypts the group's backup under `nova_senha` after a password change,
// when this machine holds the key. K1 does not change. Blocks; never throws.
void atualizar_k1_supabase(const std::string& nova_senha, const std::string& grupo);

}  // namespace vorelian::sync
