// The installation folder and the two folders every part finds its files in.
// The installation folder is where the executable lies, whatever the working
// folder, so a shortcut started elsewhere still finds its data. Nothing here
// creates or checks a folder: each writer creates what it needs and handles
// a missing or read-only folder itself.
#pragma once

#include <filesystem>

namespace vorelian {

// The folder holding the running executable, as an absolute path.
std::filesystem::path detectar_base();

// The installation folder: `detectar_base()` on first use, fixed afterwards.
const std::filesystem::path& PASTA_BASE();
// The data folder ("dados") and the managed picture folder ("figuras").
std::filesystem::path PASTA_DADOS();
std::filesystem::path PASTA_FIGURAS();

// Points the installation folder elsewhere. For tests only: call it before
// any other thread runs, as the folders are read without a lock.
void definir_pasta_base(std::filesystem::path pasta);

}  // namespace vorelian
