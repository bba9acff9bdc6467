// Identifiers for sessions, records and installations: random ones, and
// ones made from a name, the same on every machine that is given that name.
#pragma once

#include <string>
#include <string_view>

namespace vorelian::comum {

// A version 4 UUID in lower-case 8-4-4-4-12 form, drawn from the
// cryptographically secure generator. Throws std::runtime_error if the
// generator cannot supply bytes.
std::string uuid4();

// A name-based UUID in the same form: the first 16 bytes of the SHA-256 of
// `nome`, marked version 8 with the RFC 4122 variant. Equal names give equal
// identifiers; distinct names, distinct ones in practice.
std::string uuid_de_nome(std::string_view nome);

}  // namespace vorelian::comum
