// The release archive of the program: a zip of the installation folder's
// program files (the executable, its modules, the translations, fonts,
// examples, manual and pictures), laid out as in that folder, with the
// release's version in "versao.txt" at its top (written by the release
// script, so the signature covers it). It never holds the user's data, which
// stays where it is when the program files are replaced: the settings and
// lists in "dados" (all but its "idiomas" and "fontes"), "figuras",
// "instrucoes", "textos_entre_fases", the local backend's "servidor" and the
// installation settings file. Names are compared with the user's data
// without regard to case: on a case-insensitive file system (a USB stick, a
// network share) "Figuras" is "figuras".
//
// An archive is unpacked into a preparation folder inside the installation
// folder, so that the replacement (troca.h) moves files by renames on one
// file system. Its layout:
//   arquivos/   the release's files, laid out as in the installation
//   lista       their names, each ended by "\n", in archive order
//   anterior/   files the replacement moved out of the installation
//   estado      written when the replacement is due (troca.h)
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace vorelian::atualizacao {

// The program's executable, which every release holds at its top.
inline constexpr const char* EXECUTAVEL_PROGRAMA = "vorelian";
// The release's version, dotted whole numbers, at the archive's top.
inline constexpr const char* ARQUIVO_VERSAO = "versao.txt";
// Caps on an archive's contents (zip bombs).
inline constexpr std::uint64_t LIMITE_ENTRADAS_VERSAO = 20000;
inline constexpr std::uint64_t LIMITE_DESCOMPACTADO_VERSAO = 2ull << 30;
inline constexpr std::uint64_t LIMITE_ARQUIVO_VERSAO_TXT = 64;
// Names at the installation's top made by the program itself (the instance
// lock, the preparation folders), never by a release.
inline constexpr std::string_view PREFIXO_RESERVADO = ".vorelian";
// Preparation folders: this prefix, "-" and six random characters.
inline constexpr std::string_view PREFIXO_PREPARACAO = ".vorelian-atualizacao";
// The parts of a preparation folder (see above).
inline constexpr const char* PASTA_ARQUIVOS = "arquivos";
inline constexpr const char* PASTA_ANTERIOR = "anterior";
inline constexpr const char* ARQUIVO_LISTA = "lista";

// Whether `nome`, a path relative to the installation folder, is a program
// file a release may write and an update may replace or remove: relative,
// "/" separated, without empty, "." or ".." parts, backslashes or control
// characters, not under a name reserved to the program and outside the
// user's data, both compared without case.
bool arquivo_de_programa(std::string_view nome);

// `texto` as a case-insensitive file system may take it: upper-case and
// back, so that "ſ" or "K" (Kelvin) meet "s" and "k" as they do there. Two
// names that fold alike are one file.
std::string dobrar(std::string_view texto);

// Whether `versao` is what a version file may hold: dotted whole numbers
// (or nothing), no longer than LIMITE_ARQUIVO_VERSAO_TXT.
bool versao_legivel(std::string_view versao);

// Whether `nome` (without its final "/") may be a folder entry of a release:
// a folder of program files ("dados" itself included).
bool pasta_de_programa(std::string_view nome);

// Makes a new, empty preparation folder ".vorelian-atualizacao-XXXXXX" of
// `instalacao` (mode 0700); throws ErroAtualizacao disco, saying why in the
// user's terms (motivo_escrita) when it can, when the folder cannot be
// written. A folder left behind is removed at the next start (troca.h).
std::filesystem::path criar_preparacao(const std::filesystem::path& instalacao);

// Unpacks the archive at `arquivo` into a new preparation folder
// ".vorelian-atualizacao-XXXXXX" of `instalacao` (mode 0700), files created
// exclusively with mode 0755 when the archive marks them executable, else
// 0644, and written to disk before this returns; returns that folder.
//
// The archive's version must be newer than the running one and the same as
// `versao_oferecida` (the backend's offer), both read as dotted whole
// numbers; that is checked before anything is written. Throws
// ErroAtualizacao: versao_recusada when it is not; pacote_invalido when the
// file is not a zip archive, an entry is damaged, is neither a file nor a
// folder, has a name refused by arquivo_de_programa (pasta_de_programa for
// folders) or too long for the file system, a name repeats (without regard
// to case), the caps are passed, an entry holds more than the size it
// declares, or there is no version or no executable EXECUTAVEL_PROGRAMA at
// the top; disco when writing fails (a full disk, a folder that cannot be
// written: motivo_escrita). What it refuses
// it says in ErroAtualizacao::motivo. Leaves nothing behind when it throws.
std::filesystem::path desempacotar_versao(const std::filesystem::path& arquivo,
                                          const std::filesystem::path& instalacao,
                                          const std::string& versao_oferecida);

}  // namespace vorelian::atualizacao
