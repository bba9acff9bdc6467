// The hold every running program keeps on its installation folder: a
// flock(2) on the file ".vorelian-instancia" there, shared while the program
// runs and dropped by the kernel when the process ends, however it ends (a
// crash, SIGKILL, a power cut leaves no stale lock). An exclusive hold is had
// only when no other program of that installation runs: the replacement of
// the program files (troca.h) runs only under it, and the replacement script
// (substituicao.h) waits for it, so that no program ever runs on files
// replaced under it.
//
// One hold per process, on one installation folder; the calls are meant for
// the user-interface thread and the start, and take a lock of their own.
#pragma once

#include <filesystem>

namespace vorelian::atualizacao::instancia {

// The lock file, at the installation folder's top.
inline constexpr const char* ARQUIVO_INSTANCIA = ".vorelian-instancia";

enum class Posse {
  nenhuma,        // the lock file can be neither opened nor made
  compartilhada,  // other programs of the installation may run
  exclusiva,      // no other program of the installation runs
};

// Takes this process's hold on `instalacao`, dropping one on another folder:
// exclusive when no other program of it runs, else shared, waiting while
// another process holds it exclusively (a start replacing the program
// files, a matter of seconds). The lock file is made when missing; a folder
// the user cannot write gives a shared hold through a file that exists, else
// none.
Posse entrar(const std::filesystem::path& instalacao);

// An exclusive hold becomes shared; anything else stays as it is.
void compartilhar();

// This process's hold on `instalacao`: the one it has, else a shared one
// taken now (entrar's rules, never exclusive).
Posse garantir(const std::filesystem::path& instalacao);

// Whether another process holds this process's installation now (another
// program runs from it). False without a hold.
bool outras_instancias();

// Drops this process's hold (for tests, which stand for several programs).
void sair();

}  // namespace vorelian::atualizacao::instancia
