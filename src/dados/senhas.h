// The passwords of the three staff profiles ("professor", "pesquisador",
// "tecnico"). A profile's password is shared by every machine of an
// institution: its SHA-256 digest lives in the institution's row of the
// backend table "senhas_institucionais", and each machine keeps a copy of the
// three digests in "senhas_cache.json" for 30 days so that staff can log in
// offline. "senhas.json" serves machines without an institution; where
// nothing is stored, the installation's default password applies.
//
// Passwords are stored and sent only as digests (no salt: every machine and
// the backend must agree on one digest per password), compared in constant
// time, and never logged.
//
// Nothing is held between calls: each call reads the identity file, the cache
// and the password file anew. No call throws or prints; failures of the
// backend or of the files are absorbed as described per function. Meant for
// the user-interface thread, which alone reads and writes these files; a
// call waits for the backend up to its time-out.
#pragma once

#include <array>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "dados/perfis.h"
#include "plataforma/http/backend.h"

namespace vorelian::dados {

inline constexpr int DIAS_CACHE_SENHA = 30;

// Runs after a password change that reached the backend, on a detached
// thread: re-encrypts the backup of the institution key under the new
// password, with the institution name as the group. Must absorb its failures.
using AtualizacaoChave =
    std::function<void(const std::string& nova_senha, const std::string& grupo)>;

struct ConfigSenhas {
  std::filesystem::path pasta_dados;  // holds instalacao.json, senhas.json, senhas_cache.json
  http::ConfigBackend backend;
  // Default password of each profile, in the order of PERFIS_SENHA. An empty
  // one means the profile has no default: no typed password matches it.
  std::array<std::string, 3> senhas_padrao;
  std::chrono::milliseconds prazo_leitura{5000};    // reading the backend row
  std::chrono::milliseconds prazo_alteracao{8000};  // the change call
  AtualizacaoChave atualizar_chave;                 // empty: nothing to update
};

// Where salvar_senha stored a new password.
enum class SenhaSalva {
  // The backend accepted it: it counts on every machine of the institution,
  // and this machine's cache holds it.
  na_instituicao,
  // Only this machine's password file holds it. That file counts only where
  // neither the institution's backend row nor a valid cache answers.
  so_nesta_maquina,
  // Stored nowhere (password file damaged or not writable, and no backend).
  em_lugar_nenhum,
};

class Senhas {
 public:
  explicit Senhas(ConfigSenhas config);

  // Whether `senha_digitada` is the profile's password in force, looked up in
  // this order: the backend row (which, when it answers, alone decides and
  // refreshes the cache), the cache, the password file, the default. An
  // unknown profile matches nothing.
  bool verificar_senha(std::string_view perfil, std::string_view senha_digitada) const;

  // The same check without the backend, as verificar_senha makes it when the
  // backend gives no row: the cache, the password file, the default. For a
  // caller that stops waiting for the backend.
  bool verificar_senha_local(std::string_view perfil, std::string_view senha_digitada) const;

  // Stores a new password: in the password file, then, with an institution,
  // on the backend (sending the digest in force as proof of the old one).
  // After a change the backend accepted, the cache holds the new digest and
  // the key-backup update is started. An unknown profile stores nothing.
  SenhaSalva salvar_senha(std::string_view perfil, std::string_view nova_senha) const;

  // The digest in force for the profile: cache, backend row, password file,
  // default. "" for an unknown profile or one without any digest.
  std::string obter_senha(std::string_view perfil) const;

 private:
  ConfigSenhas config_;
};

// What the backend answered to a rename.
enum class RespostaRenomeacao {
  aceita,       // 2xx within the time-out
  nome_em_uso,  // 409: another institution holds the new name
  renomeada,    // 412: the institution left `inst_atual` meanwhile (renamed elsewhere)
  recusada,     // any other status
  sem_conexao,  // no backend, no connection or the time-out
};

// Asks the backend to file everything of the institution `inst_atual` (or,
// when that is empty, of the machine `fingerprint`) under `inst_nova`, within
// `prazo`. Never throws; writes nothing on this machine.
RespostaRenomeacao alterar_instituicao(const http::ConfigBackend& backend,
                                       std::string_view inst_atual, std::string_view inst_nova,
                                       std::string_view fingerprint,
                                       std::chrono::milliseconds prazo = std::chrono::seconds(8));

}  // namespace vorelian::dados
