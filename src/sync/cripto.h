// The institution key shared by the machines of a laboratory group, kept on
// each machine and backed up on the backend under the staff password. For
// now its set-up does nothing; the staff login already calls it.
#pragma once

#include <string>

namespace vorelian::sync {

// Fetches (or, when the group has no backup yet, creates and backs up) the
// institution key of `grupo`, using the staff password `senha` that has just
// been verified. Blocks while it talks to the backend: callers run it on a
// detached thread and read no outcome. Absorbs every failure; never throws.
void setup_k1(const std::string& senha, const std::string& grupo);

}  // namespace vorelian::sync
