// What the program does about updates when it starts, before any module or
// data file is read: it takes its hold on the installation (instancia.h)
// and, when it is the only program of the installation, finishes or undoes
// every replacement of the program files a crash cut short, starts every
// one that is due and removes what updates left behind (troca.h), the
// download folders of killed downloads included (pasta_download.h). When
// that put another executable in place of the running one, or when the
// start waited for another start, which may have done so, the process
// becomes the installed executable (execv with the same arguments), so that
// the version now in place runs, whole. The hold stays, shared, for the
// process's life.
//
// What the start did about an update is left for the user in a notice
// (aviso.h), written by the replacement before it removes its folder.
#pragma once

#include <chrono>
#include <filesystem>

#include "atualizacao/aviso.h"
#include "atualizacao/instancia.h"

namespace vorelian::atualizacao {

enum class Partida {
  seguir,     // the program may start
  ocupada,    // another start of this installation held it for all the wait, updating it
  bloqueada,  // another process held its lock for all the wait, with no update due
};

// Never throws; what it cannot do goes to the program's log (registro.h)
// and the program goes on. `argv` is main's.
Partida retomar_na_partida(const std::filesystem::path& instalacao, char** argv,
                           std::chrono::milliseconds espera = instancia::ESPERA_EXCLUSIVA);

}  // namespace vorelian::atualizacao
