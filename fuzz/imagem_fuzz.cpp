// Any bytes as a picture file: decoding gives a picture or ErroImagem, never
// a crash or an abort, through each way the program opens pictures.
#include <cstdint>
#include <string_view>

#include "comum/arquivo.h"
#include "pasta_temporaria.h"
#include "plataforma/imagem/imagem.h"

using namespace vorelian;

// The decoding library's module is loaded before the first input, so that
// the fuzzer knows its coverage counters from the start.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  imagem::preparar_ambiente();
  imagem::iniciar_biblioteca();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t tamanho) {
  const std::filesystem::path arquivo = fuzz::pasta_temporaria() / "figura";
  comum::escrever_atomico(arquivo, std::string_view(reinterpret_cast<const char*>(bytes), tamanho));
  try {
    imagem::abrir_ajustada(arquivo, {110, 110});
  } catch (const imagem::ErroImagem&) {
  }
  try {
    imagem::abrir_sobre_cor(arquivo, {26, 26, 26});
  } catch (const imagem::ErroImagem&) {
  }
  return 0;
}
