// What the program does about updates when it starts, before any module or
// data file is read: it takes its hold on the installation (instancia.h)
// and, when it is the only program of the installation, finishes or undoes
// every replacement of the program files a crash cut short, starts every
// one that is due and removes what updates left behind (troca.h). When that
// put another executable in place of the running one, the process becomes
// the installed executable (execv with the same arguments), so that the
// version now in place runs, whole. The hold stays, shared, for the
// process's life.
#pragma once

#include <filesystem>

namespace vorelian::atualizacao {

// Never throws; what it cannot do goes to the program's log (registro.h)
// and the program goes on. `argv` is main's.
void retomar_na_partida(const std::filesystem::path& instalacao, char** argv);

}  // namespace vorelian::atualizacao
