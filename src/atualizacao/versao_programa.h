// The release archive of the program: a zip of the installation folder's
// program files (the executable, its modules, the translations, fonts,
// examples, manual and pictures), laid out as in that folder. It never holds
// the user's data, which stays where it is when the program files are
// replaced: the settings and lists in "dados" (all but its "idiomas" and
// "fontes"), "figuras", "instrucoes", "textos_entre_fases", the local
// backend's "servidor" and the installation settings file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>

namespace vorelian::atualizacao {

// The program's executable, which every release holds at its top.
inline constexpr const char* EXECUTAVEL_PROGRAMA = "vorelian";
// Caps on an archive's contents (zip bombs).
inline constexpr std::uint64_t LIMITE_ENTRADAS_VERSAO = 20000;
inline constexpr std::uint64_t LIMITE_DESCOMPACTADO_VERSAO = 2ull << 30;
// Folders of the installation made by the update itself, never by a release.
inline constexpr std::string_view PREFIXO_PREPARACAO = ".vorelian-atualizacao";

// Whether `nome`, an entry name of an archive, is a program file a release
// may write: relative, "/" separated, without empty, "." or ".." parts or
// backslashes, not one of our own preparation folders and outside the user's
// data.
bool arquivo_de_programa(std::string_view nome);

// Unpacks the archive at `arquivo` into a new folder
// ".vorelian-atualizacao-XXXXXX" of `instalacao` (mode 0700), files created
// exclusively with mode 0755 when the archive marks them executable, else
// 0644; returns that folder. Throws ErroAtualizacao: pacote_invalido when
// the file is not a zip archive, an entry is damaged, a name is refused by
// arquivo_de_programa, a name repeats, the caps are passed or there is no
// executable EXECUTAVEL_PROGRAMA at the top; disco when writing fails. Leaves
// nothing behind when it throws.
std::filesystem::path desempacotar_versao(const std::filesystem::path& arquivo,
                                          const std::filesystem::path& instalacao);

}  // namespace vorelian::atualizacao
