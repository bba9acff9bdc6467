// Sealing to the computer and user (see protecao.h). The machine identifier
// is systemd's /etc/machine-id (or D-Bus's copy of it): unique per
// installation of the system and stable across reboots.
#include "plataforma/sistema/protecao.h"

#include <unistd.h>

#include <stdexcept>

#include "comum/arquivo.h"
#include "comum/cifra.h"

namespace vorelian::sistema {

namespace {

// The sealing key of this computer and user.
std::optional<std::string> chave_selagem() {
  for (const char* caminho : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
    std::string id;
    try {
      id = comum::ler_arquivo(caminho);
    } catch (const std::exception&) {
      continue;
    }
    while (!id.empty() && (id.back() == '\n' || id.back() == ' ')) id.pop_back();
    if (id.empty()) continue;
    return comum::hmac_sha256(id, "vorelian-selagem-usuario:" + std::to_string(::getuid()));
  }
  return std::nullopt;
}

}  // namespace

std::string proteger(std::string_view dados) {
  const std::optional<std::string> chave = chave_selagem();
  if (!chave) throw std::runtime_error("no machine identifier to seal with");
  const std::string nonce = comum::bytes_aleatorios(comum::TAMANHO_NONCE_GCM);
  return comum::cifrar_gcm(*chave, nonce, dados, nonce);
}

std::optional<std::string> desproteger(std::string_view selado) {
  if (selado.size() < comum::TAMANHO_NONCE_GCM + comum::TAMANHO_TAG_GCM) return std::nullopt;
  const std::optional<std::string> chave = chave_selagem();
  if (!chave) return std::nullopt;
  return comum::decifrar_gcm(*chave, selado.substr(0, comum::TAMANHO_NONCE_GCM),
                             selado.substr(comum::TAMANHO_NONCE_GCM));
}

}  // namespace vorelian::sistema
