// The results file-name rules on any pseudonym and experiment name: the name
// is UTF-8, holds none of the characters folders refuse, and stays within
// the file system's limit with the longest "_<n>.csv" ending.
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "comum/json.h"
#include "comum/utf8.h"
#include "sessao/resultados.h"

using namespace vorelian;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t tamanho) {
  // Both texts come typed into the program, so they are UTF-8.
  const std::string_view texto(reinterpret_cast<const char*>(bytes), tamanho);
  const size_t meio = texto.size() / 2;
  sessao::IdentificacaoSessao id;
  id.participante = comum::utf8_reparado(texto.substr(0, meio));
  id.experimento = {{"nome", comum::utf8_reparado(texto.substr(meio))}};
  for (const bool pre_teste : {false, true}) {
    const std::string nome = sessao::nome_base_resultados(id, pre_teste, {});
    if (!comum::utf8_valido(nome)) std::abort();
    if (nome.find_first_of("\\/:\"*?<>| ") != std::string::npos) std::abort();
    for (const char c : nome)
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) std::abort();
    if (nome.size() + std::string("_100.csv").size() > NAME_MAX) std::abort();
  }
  return 0;
}
