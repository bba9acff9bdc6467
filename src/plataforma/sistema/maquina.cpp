// Host name lookup.
#include "plataforma/sistema/maquina.h"

#include <limits.h>
#include <unistd.h>

namespace vorelian::sistema {

std::string nome_host() {
  char nome[HOST_NAME_MAX + 1] = {};
  // The last byte stays zero, so the name is terminated whatever gethostname writes.
  if (gethostname(nome, sizeof nome - 1) != 0) return "";
  return nome;
}

}  // namespace vorelian::sistema
