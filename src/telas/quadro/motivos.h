// Why a file or picture operation failed, in the user's language. The
// layers below report failures with technical English texts (the system's
// error names, the picture library's messages); what the user reads is one
// of a few plain reasons, kept free of the toolkit so that workers can word
// their results.
#pragma once

#include <exception>
#include <filesystem>
#include <string>

namespace vorelian::telas {

// The reason for `erro`: the common system answers (no permission, a link,
// missing, a file where a folder should be, not a regular file, full disk,
// read-only) and the picture layer's
// kinds of failure by name; any other failure with its own text.
std::string motivo_do_erro(const std::exception& erro);

// The path a failed file operation concerns (comum::FalhaArquivo,
// std::filesystem::filesystem_error); empty for any other failure.
std::filesystem::path caminho_do_erro(const std::exception& erro);

}  // namespace vorelian::telas
