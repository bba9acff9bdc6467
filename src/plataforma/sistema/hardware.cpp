// Linux sources of the hardware identity. Disk serials come from the device
// database (readable by every user); the board serial from the firmware
// tables, which only an administrator may read, so for a normal user that
// query fails and counts as empty; the processor identity is its vendor,
// family, model and stepping, which stay put across microcode updates.
// Absolute program paths keep PATH out of the picture.
#include "plataforma/sistema/hardware.h"

namespace vorelian::sistema {

std::vector<std::vector<std::string>> consultas_hardware() {
  return {
      {"/usr/bin/lsblk", "--nodeps", "--noheadings", "--output", "SERIAL"},
      {"/usr/bin/cat", "/sys/class/dmi/id/board_serial"},
      {"/usr/bin/grep", "--max-count=4", "--extended-regexp",
       "^(vendor_id|cpu family|model|stepping)[[:space:]]*:", "/proc/cpuinfo"},
  };
}

}  // namespace vorelian::sistema
