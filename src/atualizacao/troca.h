// Replacing the program files of an installation by a prepared release
// (versao_programa.h), all or nothing across a crash, with an executable at
// the program's path at every instant. The preparation folder is its own
// journal: once its file "estado" says "aplicar", the release is due, and
// every step is a link, a rename or an unlink that can be taken again after
// a crash:
//   - each release file: the installed one of that name (if any) is kept in
//     "anterior" by a second name (a hard link), then the new one is renamed
//     from "arquivos" over it, in one step;
//   - each file the installed release put in place (its list, the file
//     ARQUIVO_PROGRAMA of the installation) that the new one does not carry,
//     compared without case: kept in "anterior" the same way, then removed;
//     what the user put beside the program files stays, and an installation
//     without that list loses only what the new release replaces;
//   - last, the new release's list becomes the installation's;
// so a file still in "arquivos" is still to come, and a file in "anterior"
// is the old version's. Before the first step the folder records which file
// the installed executable is, so that an undo puts back that one only. When a step fails, "estado" says "desfazer" and the
// steps run backwards, the same way: each new file in place goes back into
// "arquivos" by a second name, then its old one is renamed over it (or it is
// removed when the old version had none), and every file left in "anterior"
// is renamed back into place. When the folder is done either way, "estado"
// goes first, then the folder; the user's notice (aviso.h) is written before
// either. The user's data is never named by a step.
//
// The journal is read back as outside input: "estado" and "lista" only as
// regular files of a bounded size, every name in "lista", "arquivos" and
// "anterior" checked as the release's names were (arquivo_de_programa), the
// list whole (the executable in it, and every file of "arquivos"), the old
// executable in "anterior" the one recorded, and no part of the folder, nor
// any folder of the installation a step goes through, a link or a special
// file. A folder that fails is set aside untouched, renamed
// ".vorelian-recusada-*", and only the newest one set aside is kept; a due
// one without its list, which cannot be taken up, is removed. The
// installation's own list is checked as strictly; one that fails counts as
// none.
//
// The program's start runs it (partida.h) holding the installation
// exclusively, before any module or data file is read, so that no program
// runs on files replaced under it and a replacement cut short (a power cut,
// SIGKILL) is finished at the next start.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "atualizacao/registro.h"

namespace vorelian::atualizacao {

// The journal of a preparation folder.
inline constexpr const char* ARQUIVO_ESTADO = "estado";
// What a preparation folder that cannot be trusted is renamed to (with the
// folder's own suffix).
inline constexpr const char* PREFIXO_RECUSADA = ".vorelian-recusada";
// The installed release's files, as a preparation folder's list: written
// when the installation is laid out and by each replacement.
inline constexpr const char* ARQUIVO_PROGRAMA = ".vorelian-programa";

// Makes the release prepared in `preparada` due: the next start by a
// program of its installation replaces the program files by it. Written
// whole and flushed before this returns; throws std::system_error when it
// cannot be.
void marcar_devida(const std::filesystem::path& preparada);

// Takes the mark away again (the replacement could not be started).
void desmarcar(const std::filesystem::path& preparada);

struct ResultadoTroca {
  int movidos = 0;      // steps taken, forwards or backwards
  int aplicadas = 0;    // releases now in place
  int desfeitas = 0;    // releases undone after a failed step
  int pendentes = 0;    // preparation folders that could not be finished
  int descartadas = 0;  // due folders that could not be taken up, removed
  std::vector<std::filesystem::path> recusadas;  // untrusted folders, where they were set aside
  std::string versao;   // the version of the last release applied or undone ("" unknown)
};

// Whether a replacement of `instalacao` is due (or under way).
bool ha_substituicao_devida(const std::filesystem::path& instalacao);

// Finishes the replacement of `instalacao` that a crash cut short, then
// applies the newest due release when it is newer than the installed one
// and removes the other due ones (saying so in `log`), and removes every
// preparation folder that is not due (abandoned or left by an older
// program). Leaves the user's notice of what it did (aviso.h). The caller holds the installation
// exclusively (instancia.h). `passo` (for tests: may end the process) runs
// after each step, the notice and the removal of a folder included. Writes what it does to `log`; never throws.
ResultadoTroca concluir_substituicoes(const std::filesystem::path& instalacao, const Registro& log,
                                      const std::function<void()>& passo = {});

}  // namespace vorelian::atualizacao
