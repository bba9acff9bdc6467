// The computer's own name, as the network knows it. It feeds the machine
// fingerprint's fall-back and the presence report.
#pragma once

#include <string>

namespace vorelian::sistema {

// The host name; "" when it cannot be read.
std::string nome_host();

}  // namespace vorelian::sistema
