// Private temporary folders (see pasta_temporaria.h).
#include "plataforma/sistema/pasta_temporaria.h"

#include <stdlib.h>

#include <cerrno>
#include <string>
#include <system_error>

namespace vorelian::sistema {

PastaTemporaria::PastaTemporaria() {
  std::string modelo = (std::filesystem::temp_directory_path() / "vorelian-XXXXXX").string();
  // mkdtemp replaces the six X's in place, so it needs a writable string, and the path is final
  // only afterwards.
  if (::mkdtemp(modelo.data()) == nullptr)
    throw std::system_error(errno, std::generic_category(), "cannot make a temporary folder");
  caminho_ = modelo;
}

PastaTemporaria::~PastaTemporaria() {
  std::error_code erro;
  // With the error code, a failed removal is not thrown out of the destructor.
  std::filesystem::remove_all(caminho_, erro);  // a leftover folder is harmless
}

}  // namespace vorelian::sistema
