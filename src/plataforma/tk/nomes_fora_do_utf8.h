// Files whose name is not valid UTF-8, for the file chooser. Tcl reads such a
// name as Latin-1 and the text it gets names no file, so the chooser cannot
// list or open them by itself: they are listed from here under a shown name
// (each byte that is not UTF-8 read as U+FFFD, as the folder import names
// them), and a chosen shown name is turned back into the file's own path.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace vorelian::tk {

struct ArquivoForaDoUtf8 {
  std::string mostrado;             // the name shown, valid UTF-8
  std::filesystem::path caminho;    // the file's own path
  std::uintmax_t tamanho = 0;
  std::int64_t modificado = 0;      // seconds since the epoch
  mode_t modo = 0;
  uid_t dono = 0;
  gid_t grupo = 0;
};

// The entries of `pasta` (a folder whose own path is UTF-8) that are no
// folder and whose name is not UTF-8, in the order of their names' bytes.
// One whose shown name is another entry's name, or the shown name of one
// before it, is left out: a shown name stands for one file. An entry that
// cannot be examined (a dangling link) is left out too; a folder that cannot
// be read has none.
std::vector<ArquivoForaDoUtf8> arquivos_fora_do_utf8(const std::filesystem::path& pasta);

// The file that the shown path `caminho` stands for when no file has that
// path and its folder lists one under that shown name; else `caminho`.
std::string caminho_do_mostrado(const std::string& caminho);

}  // namespace vorelian::tk
