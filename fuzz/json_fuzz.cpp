// The JSON reader on any bytes: it never throws and never crashes, and what
// it accepts is written in all three forms and read back as the same value.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "comum/json.h"
#include "comum/python.h"

using namespace vorelian::comum;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dados, size_t tamanho) {
  const LeituraJson leitura =
      analisar_json(std::string_view(reinterpret_cast<const char*>(dados), tamanho));
  if (leitura.estado != EstadoLeitura::ok) return 0;
  for (const std::string& texto : {json_indentado(leitura.valor), json_linha(leitura.valor),
                                   json_linha_ascii(leitura.valor)}) {
    const LeituraJson de_novo = analisar_json(texto);
    if (de_novo.estado != EstadoLeitura::ok || de_novo.valor != leitura.valor) std::abort();
  }
  py_str(leitura.valor);
  return 0;
}
