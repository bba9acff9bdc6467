// Replacing the program files of an installation by a prepared release
// (versao_programa.h), all or nothing across a crash. The preparation folder
// is its own journal: once its file "estado" says "aplicar", the release is
// due, and every step is a rename that can be taken again after a crash:
//   - each release file: the installed one of that name (if any) moves into
//     "anterior", then the new one moves from "arquivos" into place;
//   - each program file the release does not carry (arquivo_de_programa,
//     compared without case) moves into "anterior";
// so a file still in "arquivos" is still to come, and a file in "anterior"
// is the old version's. When a step fails, "estado" says "desfazer" and the
// same renames run backwards: the new files back into "arquivos", then
// everything in "anterior" back into place. When the folder is done either
// way, "estado" goes first, then the folder. The user's data is never
// named by a step.
//
// The program's start runs it (partida.h) holding the installation
// exclusively, before any module or data file is read, so that no program
// runs on files replaced under it and a replacement cut short (a power cut,
// SIGKILL) is finished at the next start.
#pragma once

#include <filesystem>
#include <functional>

#include "atualizacao/registro.h"

namespace vorelian::atualizacao {

// The journal of a preparation folder.
inline constexpr const char* ARQUIVO_ESTADO = "estado";

// Makes the release prepared in `preparada` due: the next start by a
// program of its installation replaces the program files by it. Written
// whole and flushed before this returns; throws std::system_error when it
// cannot be.
void marcar_devida(const std::filesystem::path& preparada);

// Takes the mark away again (the replacement could not be started).
void desmarcar(const std::filesystem::path& preparada);

struct ResultadoTroca {
  int movidos = 0;    // files renamed, forwards or backwards
  int aplicadas = 0;  // releases now in place
  int desfeitas = 0;  // releases undone after a failed step
  int pendentes = 0;  // preparation folders that could not be finished
};

// Finishes every due replacement of `instalacao`, in the order they became
// due, and removes every preparation folder that is not due (abandoned or
// left by an older program). The caller holds the installation
// exclusively (instancia.h). `passo` (for tests: may end the process) runs
// after each rename. Writes what it does to `log`; never throws.
ResultadoTroca concluir_substituicoes(const std::filesystem::path& instalacao, const Registro& log,
                                      const std::function<void()>& passo = {});

}  // namespace vorelian::atualizacao
