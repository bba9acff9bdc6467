// Whole-file reads and crash-safe whole-file rewrites. A rewrite goes to a
// fresh temporary file in the same folder, is flushed to disk and renamed over
// the old file, so a crash, a full disk or a failed write never leaves a
// truncated file: readers see the old content or the new, nothing between.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace vorelian::comum {

// A failed file operation, as every function here throws it: the system's
// error code and the path it concerns, so that a screen can word both in the
// user's language. what() names the action, the quoted path and the
// system's reason.
class FalhaArquivo : public std::system_error {
 public:
  FalhaArquivo(int erro, const std::string& acao, std::filesystem::path caminho);
  const std::filesystem::path& caminho() const { return caminho_; }

 private:
  std::filesystem::path caminho_;
};

// Replaces the file at `caminho` with `conteudo`, atomically. The folder must
// exist (none is created). On failure throws std::system_error whose what()
// names the path; the old file is then intact and no temporary is left.
// A file that may not be written (read-only, or refused to this process)
// fails so, untouched. A new file gets the usual permissions (0666 less the
// umask).
void escrever_atomico(const std::filesystem::path& caminho, std::string_view conteudo);

// As escrever_atomico, but the new file is readable and writable by its
// owner alone (0600) from its first byte, whatever the old file's mode was.
// For secrets.
void escrever_atomico_privado(const std::filesystem::path& caminho, std::string_view conteudo);

// Creates the file at `caminho` holding `conteudo`, never replacing anything:
// the content goes to a file without a name in the same folder (a named
// temporary beside it where the file system makes no such file) that gets
// its name only when it is whole, so a failed write, or a process killed
// during it, leaves neither a partial file nor a temporary, and a file,
// folder or symbolic link (even a dangling one) of that name is neither
// touched nor followed. Returns false, writing nothing, when the name is
// taken. Throws std::system_error (what() names the path) on any other
// failure.
[[nodiscard]] bool criar_novo(const std::filesystem::path& caminho, std::string_view conteudo);

// The same with the content of the file `origem`, copied piece by piece and
// never read through a symbolic link.
[[nodiscard]] bool copiar_novo(const std::filesystem::path& caminho,
                               const std::filesystem::path& origem);

// Renames `de` to `para` unless something (a file, a folder, a link, even a
// dangling one) already has that name. Returns 0, or -1 with errno set:
// EEXIST when the name is taken, EXDEV when the two lie on different file
// systems (nothing was changed then). File systems without the no-replace
// rename get a hard link and an unlink, and those without hard links (the FAT
// family) the name reserved by an exclusive create and the rename made over
// that reservation.
int renomear_sem_substituir(const std::filesystem::path& de, const std::filesystem::path& para);

// The whole file as bytes. Throws std::system_error (what() names the path)
// when it cannot be opened or read.
std::string ler_arquivo(const std::filesystem::path& caminho);

// Most bytes a file of our own may hold when read back: far beyond anything
// the program writes (a list of many experiments), far below what would
// exhaust memory when a link or a device stands in its place.
inline constexpr std::uint64_t LIMITE_ARQUIVO_PROPRIO = std::uint64_t{64} << 20;

// The bytes of a file of our own read back (settings, identity, a record, a
// list, a queue, a journal): opened without following a link and without
// blocking on a FIFO or a device, only when it is a regular file of at most
// `limite` bytes. Throws std::system_error (what() names the path): ELOOP
// for a link, EINVAL for anything that is not a regular file, EFBIG for one
// over `limite`, or the failure to open or read it (ENOENT when it is
// missing).
std::string ler_arquivo_regular(const std::filesystem::path& caminho,
                                std::uint64_t limite = LIMITE_ARQUIVO_PROPRIO);

// Whether `erro`, thrown by the readers above, says that nothing is there.
bool erro_ausente(const std::system_error& erro);

}  // namespace vorelian::comum
