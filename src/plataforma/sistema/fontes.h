// Font files of the program's own, made known to this process only: nothing
// is installed for the system or other programs. Tk finds fonts through
// fontconfig, so the files must be registered before Tk makes any font.
#pragma once

#include <filesystem>

namespace vorelian::sistema {

// Adds every TrueType or OpenType file (".ttf" or ".otf" in any letter case)
// lying directly in `pasta` to the process's fontconfig set, in listing
// order; subfolders and other files are left alone, and a file fontconfig
// refuses is skipped. A missing or unreadable folder registers nothing.
// Returns how many files were registered. Never throws.
int registrar_fontes_privadas(const std::filesystem::path& pasta);

}  // namespace vorelian::sistema
