// A damaged file of ours (settings, identity, records the program reads back
// at start) is kept aside before anything is written in its place: its bytes
// are copied beside it under "<name>.danificado-<8 hex digits>" (the start of
// their SHA-256, so the same damage is kept once however often it is read),
// and stderr names the file and the copy, once per run and damage. The file
// itself is left where it is, for its own writer to replace in one step: a
// reader never moves a file that a writer may be replacing at that moment.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace vorelian::comum {

// Keeps the damaged file `caminho` aside (see above), `motivo` saying why it
// could not be read. Returns the copy, or nullopt when none could be made (a
// file that cannot be read at all, a folder that cannot be written): the
// caller must then not write over it. Never throws.
std::optional<std::filesystem::path> guardar_danificado(const std::filesystem::path& caminho,
                                                        std::string_view motivo);

// The copy guardar_danificado last kept of `caminho` in this run, if any.
std::optional<std::filesystem::path> copia_danificada(const std::filesystem::path& caminho);

}  // namespace vorelian::comum
