// The text libraries' files, free of the toolkit: reading a library file as
// one text (plain UTF-8 files, and .docx documents through their paragraphs),
// the one-line preview of a file, the line limit of a current text, the name
// rule of a new file, and writing a file back whole.
//
// Reading never throws: a file that cannot be read gives the empty text
// together with the reason, so a screen can tell the user why instead of
// showing garbage or silently taking nothing.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace vorelian::dados {

// Largest .docx part and largest plain text file read.
inline constexpr uint64_t LIMITE_TEXTO_BYTES = 32ull << 20;

struct LeituraTexto {
  std::string texto;  // lines separated by "\n"; "" when it failed
  std::string erro;   // empty on success; otherwise why, in Portuguese
  bool ok() const { return erro.empty(); }
};

// The text of the library file at `caminho`. A name ending in ".docx" (any
// case) is read as a WordprocessingML document: the paragraphs standing
// directly in the body, joined with "\n", each the text of its runs (also
// inside hyperlinks) with tabs as "\t", line breaks and carriage returns as
// "\n", page and column breaks as nothing and non-breaking hyphens as "-".
// The main part is found through the package relationships; no entity is
// expanded, nothing is fetched, and every part is capped. Any other file is
// strict UTF-8 (a byte-order mark stays as U+FEFF) with "\r\n" and "\r"
// turned into "\n".
LeituraTexto ler_texto(const std::filesystem::path& caminho);

// ler_texto(caminho).texto: "" for a file that cannot be read.
std::string ler_arquivo(const std::filesystem::path& caminho);

// The first line of `texto` (any line break) that is not blank, trimmed,
// cut to 80 characters with "…" after a longer one; "" when none.
std::string linha_previa(std::string_view texto);

// The first `limite` lines of `texto` (split at "\n"), joined with "\n".
std::string cortar_linhas(std::string_view texto, size_t limite);

// The number of lines of `texto`: its "\n" count plus one.
size_t contar_linhas(std::string_view texto);

// The preview of a current text: trimmed, its first 4 lines, and when it has
// more, "\n… (+N linhas)". nullopt when the trimmed text is empty.
std::optional<std::string> previa_texto(std::string_view texto);

// The file name of a new library text typed as `digitado`: trimmed, with
// ".txt" appended unless it already ends so (case-sensitive). nullopt when
// it is blank or holds "\\", "/", ":" or NUL, or is "." or "..".
std::optional<std::string> nome_novo_texto(std::string_view digitado);

// Writes `texto` to `caminho` whole, without its final newlines, as UTF-8
// without a byte-order mark and with CR LF line ends, through a temporary
// file renamed over the old one. Throws std::system_error on failure; the
// old file is then intact.
void gravar_texto(const std::filesystem::path& caminho, std::string_view texto);

}  // namespace vorelian::dados
