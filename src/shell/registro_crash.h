// What the program does with an error nothing else handled: it records a
// `crash` usage event and starts the sender, so the error reaches the
// developers at once or with the queue at a later start. The recorded text
// is short and names files by their base names only: a full path would carry
// the user's name and folders out of the machine.
#pragma once

#include <nlohmann/json.hpp>

#include <exception>
#include <string>
#include <string_view>

namespace vorelian {

// The data of the `crash` event: {"tipo", "mensagem", "traceback"}. `tipo`
// is "Unknown" when empty; `mensagem` has every path cut to its base name and
// then its first 300 characters kept; "traceback" is "" (a C++ exception
// carries no stack trace).
nlohmann::ordered_json dados_crash(std::string_view tipo, std::string_view mensagem);

// The readable name of the exception's type ("std::runtime_error").
std::string nome_tipo(const std::exception& erro);

// Records the event and starts the sender. Never throws.
void registrar_crash(std::string_view tipo, std::string_view mensagem) noexcept;

}  // namespace vorelian
