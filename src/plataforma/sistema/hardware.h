// The three hardware queries behind the machine fingerprint, in their fixed
// order: the disks' serial numbers, the main board's serial number and the
// processor's identity. Each answers with one value per line, or nothing when
// it failed. The disks are listed by a helper program (run with the time
// limit given); the other two are files read directly.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorelian::sistema {

using ConsultaHardware =
    std::function<std::optional<std::string>(std::chrono::milliseconds limite)>;

std::vector<ConsultaHardware> consultas_hardware();

// The lines of a /proc/cpuinfo text that name the processor: the first four
// lines that start with "vendor_id", "cpu family", "model" or "stepping",
// then optional white space and ":", each ended by "\n". Nothing when no
// line does.
std::optional<std::string> identidade_processador(std::string_view cpuinfo);

}  // namespace vorelian::sistema
