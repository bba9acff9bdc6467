// Any bytes as the start-up banner or icon: their own decoders give a
// picture within the library's pixel limit or ErroImagem, never a crash, and
// the banner's scaling takes any picture they give.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "comum/arquivo.h"
#include "pasta_temporaria.h"
#include "shell/figuras_partida.h"

using namespace vorelian;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t tamanho) {
  const std::string_view entrada(reinterpret_cast<const char*>(bytes), tamanho);
  // Only what the direct decoders look at: what they hand on goes to the
  // general library, which fuzz_imagem covers.
  const bool jpeg = entrada.starts_with("\xFF\xD8");
  const bool png = entrada.starts_with("\x89PNG\r\n\x1A\n");
  if (!jpeg && !png) return 0;
  const std::filesystem::path arquivo = fuzz::pasta_temporaria() / "marca";
  comum::escrever_atomico(arquivo, entrada);
  try {
    const imagem::ImagemRgb figura = abrir_figura_partida(arquivo);
    if (int64_t{figura.largura()} * figura.altura() > imagem::LIMITE_PIXELS) std::abort();
    escalar_figura_partida(figura, {17, 5});
  } catch (const imagem::ErroImagem&) {
  }
  return 0;
}
