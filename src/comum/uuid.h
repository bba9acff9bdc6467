// Random identifiers for sessions, records and installations.
#pragma once

#include <string>

namespace vorelian::comum {

// A version 4 UUID in lower-case 8-4-4-4-12 form, drawn from the
// cryptographically secure generator. Throws std::runtime_error if the
// generator cannot supply bytes.
std::string uuid4();

}  // namespace vorelian::comum
