// Any bytes as a text imported into a text library, as a .docx document and
// as a plain file: reading gives a text or the reason it failed, never a
// crash or an exception, and never more text than its caps allow.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "comum/arquivo.h"
#include "dados/textos_biblioteca.h"
#include "pasta_temporaria.h"

using namespace vorelian;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t tamanho) {
  const std::string_view entrada(reinterpret_cast<const char*>(bytes), tamanho);
  for (const char* nome : {"instrucoes.docx", "instrucoes.txt"}) {
    const std::filesystem::path arquivo = fuzz::pasta_temporaria() / nome;
    comum::escrever_atomico(arquivo, entrada);
    const dados::LeituraTexto leitura = dados::ler_texto(arquivo);
    if (!leitura.ok() && !leitura.texto.empty()) std::abort();
    if (leitura.texto.size() > dados::LIMITE_TEXTO_BYTES) std::abort();
    dados::previa_texto(leitura.texto);
    dados::linha_previa(leitura.texto);
  }
  return 0;
}
