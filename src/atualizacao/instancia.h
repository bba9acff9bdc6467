// The hold every running program keeps on its installation folder: a
// flock(2) on the file ARQUIVO_INSTANCIA there, shared while the program
// runs and dropped by the kernel when the process ends, however it ends (a
// crash, SIGKILL, a power cut leaves no stale lock). An exclusive hold is had
// only when no other program of that installation runs: the replacement of
// the program files (troca.h) runs only under it, and the replacement script
// (substituicao.h) waits for it, so that no program ever runs on files
// replaced under it.
//
// Only who may write the installation folder may open the lock file (its
// mode follows the folder's write permissions), so that a user who can only
// read the folder can never take the lock and hold every start off; and a
// start waits for another one's exclusive hold for a bounded time only.
//
// One hold per process, on one installation folder; the calls are meant for
// the user-interface thread and the start, and take a lock of their own.
#pragma once

#include <chrono>
#include <filesystem>

namespace vorelian::atualizacao::instancia {

// The lock file, at the installation folder's top. Its name never changes:
// the first start of a new release may run while the older program that
// applied it still holds this very file. Older programs made it readable by
// everyone; the first start that opens it narrows its mode.
inline constexpr const char* ARQUIVO_INSTANCIA = ".vorelian-instancia";

// How long a start waits while another process holds the installation
// exclusively (a start replacing the program files takes seconds).
inline constexpr std::chrono::seconds ESPERA_EXCLUSIVA{20};

enum class Posse {
  nenhuma,        // the lock file can be neither opened nor made
  ocupada,        // another process held it exclusively for all the wait
  compartilhada,  // other programs of the installation may run
  exclusiva,      // no other program of the installation runs
};

// Takes this process's hold on `instalacao`, dropping one on another folder:
// exclusive when no other program of it runs, else shared, waiting up to
// `espera` while another process holds it exclusively (ocupada after that,
// with no hold). The lock file is made when missing, and must be a regular
// file this process can write (none otherwise).
Posse entrar(const std::filesystem::path& instalacao,
             std::chrono::milliseconds espera = ESPERA_EXCLUSIVA);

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
