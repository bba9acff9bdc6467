// Sealing small secrets to this computer and this user, in place of the
// per-user data protection of other systems: AES-256-GCM under a key derived
// (HMAC-SHA256) from the computer's machine identifier and the user's id, so a
// sealed file copied to another computer or opened by another account does
// not open. Sealed form: a 12-byte random nonce, the ciphertext and the tag.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vorelian::sistema {

// The sealed form of `dados`. Throws std::runtime_error when the machine
// identifier cannot be read or the cipher fails.
std::string proteger(std::string_view dados);

// The secret sealed in `selado` on this computer by this user; nullopt for
// anything else (sealed elsewhere, damaged, too short, no machine identifier).
std::optional<std::string> desproteger(std::string_view selado);

}  // namespace vorelian::sistema
