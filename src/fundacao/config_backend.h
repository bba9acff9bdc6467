// The installation settings: values each installation supplies in the file
// "configuracao_instalacao.json" of its installation folder, chiefly the
// hosted backend's address and anonymous key. The program's code holds no
// address and no key. The file is read once, on first use, and the values
// stay fixed for the life of the process; a change takes effect at the next
// start. A missing or damaged file gives empty settings, and the backend
// clients then reach no server.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "plataforma/http/backend.h"

namespace vorelian {

// PASTA_BASE / "configuracao_instalacao.json".
std::filesystem::path caminho_configuracao_instalacao();

// The text value of one installation setting; "" when the file or the key is
// missing, or the value is not text.
std::string configuracao_instalacao(std::string_view chave);

// The backend's base address (scheme and host, never a closing "/") and its
// anonymous key. Never log or show the key.
std::string SUPABASE_URL();
std::string SUPABASE_KEY();

// Both, in the form the backend clients take.
http::ConfigBackend config_backend();

// Forgets what was read, so the next use reads the file again. For tests only:
// call it while no other thread uses the settings.
void recarregar_configuracao_instalacao();

}  // namespace vorelian
