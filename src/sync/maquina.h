// This machine's presence in its laboratory group: start-up reports it, on a
// thread of its own, so that the group's machines can be listed.
#pragma once

#include <string>

namespace vorelian::sync {

// Reports this machine under the group key `grupo`. Blocks while the report
// runs; never throws. The report is not built yet: it does nothing.
void registrar_ativa(const std::string& grupo);

}  // namespace vorelian::sync
