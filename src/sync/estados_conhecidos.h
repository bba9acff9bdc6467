// The publication states last read from the laboratory, per environment,
// kept in the data folder ("estados_laboratorio.json", beside the experiment
// lists they describe) for one group: a screen that cannot reach the
// laboratory, after a restart too, shows the states it last knew instead of
// claiming that nothing is published.
//
// Written by the status workers, read on the user-interface thread; every
// read-change-write of the file runs under one lock of the process, and the
// file is replaced whole through a temporary file. Failures are absorbed.
#pragma once

#include <optional>
#include <string>

#include "sync/publicador.h"

namespace vorelian::sync {

// The states kept for the group and environment; nullopt when none were
// ever read for them (no file, another group, a damaged file).
std::optional<ListaStatus> ler_estados_conhecidos(const std::string& grupo,
                                                  const std::string& ambiente);

// Keeps `status` as the environment's last known states of `grupo`; the
// states kept for another group are dropped.
void gravar_estados_conhecidos(const std::string& grupo, const std::string& ambiente,
                               const ListaStatus& status);

}  // namespace vorelian::sync
