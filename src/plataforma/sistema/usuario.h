// The user running the program: login name, home folder and the per-user
// folder "Vorelian". The per-user folder holds what belongs to the user
// rather than to the installation (machine identifier, institution key,
// known-experiment lists), so it survives reinstalling the program.
#pragma once

#include <filesystem>
#include <string>

namespace vorelian::sistema {

// The login name of the user running the process (from the user database,
// else $USER or $LOGNAME); "" when none is known.
std::string nome_usuario();

// The home folder: $HOME when set and not empty, else the user database's.
// Throws std::system_error when neither is known.
std::filesystem::path pasta_home();

// The per-user folder, created (mode 0700, parents as needed) when missing.
// The application-data folder holding it is $APPDATA when set and not empty,
// else $XDG_DATA_HOME when set to an absolute path, else ~/.local/share.
// Throws std::system_error when the folder cannot be created.
std::filesystem::path pasta_usuario();

}  // namespace vorelian::sistema
