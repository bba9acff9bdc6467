// The three hardware queries behind the machine fingerprint, in their fixed
// order: the disks' serial numbers, the main board's serial number and the
// processor's identity. Each is a helper program that prints one value per
// line; run them with `executar_processo`.
#pragma once

#include <string>
#include <vector>

namespace vorelian::sistema {

std::vector<std::vector<std::string>> consultas_hardware();

}  // namespace vorelian::sistema
