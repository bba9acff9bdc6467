// What the program does about updates when it starts, before any module or
// data file is read: it takes its hold on the installation (instancia.h)
// and, when it is the only program of the installation, finishes or undoes
// every replacement of the program files a crash cut short, starts every
// one that is due and removes what updates left behind (troca.h). When that
// put another executable in place of the running one, the process becomes
// the installed executable (execv with the same arguments), so that the
// version now in place runs, whole. The hold stays, shared, for the
// process's life.
//
// What the start did about an update is left for the user in the file
// ARQUIVO_AVISO of the installation, which the program shows once its
// window stands (tomar_aviso), so that the user learns whether an update
// happened even when the start that did it ended before it could say so.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

#include "atualizacao/instancia.h"

namespace vorelian::atualizacao {

inline constexpr const char* ARQUIVO_AVISO = ".vorelian-aviso-atualizacao";

enum class Partida {
  seguir,   // the program may start
  ocupada,  // another start of this installation held it for all the wait: it is updating it
};

// Never throws; what it cannot do goes to the program's log (registro.h)
// and the program goes on. `argv` is main's.
Partida retomar_na_partida(const std::filesystem::path& instalacao, char** argv,
                           std::chrono::milliseconds espera = instancia::ESPERA_EXCLUSIVA);

struct AvisoAtualizacao {
  enum class Tipo {
    aplicada,  // the release `versao` is in place
    desfeita,  // the release `versao` could not be put in place; the old version stays
    pendente,  // a replacement could be neither finished nor undone; tried again at the next start
    recusada,  // an update left in the installation could not be trusted and was set aside
  };
  Tipo tipo = Tipo::aplicada;
  std::string versao;  // dotted whole numbers, or "" when not known
};

// The notice a start left in `instalacao`, once: it is removed. Nothing
// when there is none, or it is not one this program writes.
std::optional<AvisoAtualizacao> tomar_aviso(const std::filesystem::path& instalacao);

}  // namespace vorelian::atualizacao
