// The laboratory synchronisation pass: exchanges the experiments of one
// environment with the other machines of the laboratory group, in the
// background. For now the pass does nothing; the screens already call it
// where a pass must start.
#pragma once

#include <string>

namespace vorelian::sync {

// Starts one pass for the group `grupo` and the environment `ambiente`
// ("aula" or "pesquisa") and returns at once; nothing is reported back. An
// empty group, another environment or a pass already running make it a
// no-op. Never throws.
void sincronizar_em_background(const std::string& grupo, const std::string& ambiente);

}  // namespace vorelian::sync
