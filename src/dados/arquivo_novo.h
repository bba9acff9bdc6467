// Creating a file that must not replace anything: pictures taken from a
// package or an archive. The content is written to a hidden temporary file in
// the same folder and linked into place, so the target appears whole or not at
// all, an existing file, folder or symbolic link of that name is never
// touched, and no link is followed.
#pragma once

#include <filesystem>
#include <string_view>

namespace vorelian::dados {

// Creates `destino` holding `conteudo`. Returns false, writing nothing, when
// something of that name already exists. Throws std::system_error on any
// other failure; no temporary file is left behind.
bool criar_arquivo_novo(const std::filesystem::path& destino, std::string_view conteudo);

// The same with the content of the file `origem`, copied piece by piece.
bool copiar_para_arquivo_novo(const std::filesystem::path& destino,
                              const std::filesystem::path& origem);

}  // namespace vorelian::dados
