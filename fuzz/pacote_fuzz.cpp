// Any bytes as a package (.vorx): the zip reader and the import into a fresh
// temporary installation either work or fail with the zip layer's or the
// store's error, a failed import leaves no picture behind, every picture
// lands inside the picture folder under a UTF-8 name, and the list file
// grows in proportion to the document read.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "comum/arquivo.h"
#include "comum/json.h"
#include "dados/gerenciador.h"
#include "pasta_temporaria.h"
#include "plataforma/zip/zip.h"

using namespace vorelian;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t tamanho) {
  namespace fs = std::filesystem;
  const fs::path raiz = fuzz::pasta_temporaria();
  fs::remove_all(raiz / "instalacao");
  const fs::path pasta_dados = raiz / "instalacao" / "dados";
  const fs::path figuras = raiz / "instalacao" / "figuras";
  fs::create_directories(pasta_dados);
  const fs::path pacote = raiz / "pacote.vorx";
  comum::escrever_atomico(pacote, std::string_view(reinterpret_cast<const char*>(bytes), tamanho));

  uint64_t documento = 0;
  try {
    const plataforma::zip::LeitorZip leitor(pacote);
    if (const auto indice = leitor.localizar("experimento.json"))
      documento = leitor.entradas()[*indice].tamanho;
    for (size_t i = 0; i < leitor.entradas().size(); ++i) {
      if (!comum::utf8_valido(leitor.entradas()[i].nome)) std::abort();
      try {
        leitor.ler(i, 1 << 20);
      } catch (const plataforma::zip::ErroZip&) {
      }
    }
  } catch (const plataforma::zip::ErroZip&) {
  }

  dados::Gerenciador loja({pasta_dados, figuras});
  bool importou = true;
  try {
    loja.importar(pacote, "aula");
  } catch (const dados::ErroLoja&) {
    importou = false;
  } catch (const plataforma::zip::ErroZip&) {
    importou = false;
  }
  // What the list file stores stays in proportion to the document read: an
  // empty phase of 3 bytes is stored with its picture fields, the picture
  // folder's path among them.
  const fs::path lista = pasta_dados / "experimentos_aula.json";
  if (importou && fs::file_size(lista) > 64 * documento + 4096) std::abort();
  if (fs::exists(figuras)) {
    for (const auto& entrada : fs::recursive_directory_iterator(figuras)) {
      if (!importou) std::abort();  // a failed import takes its pictures back
      if (entrada.path().parent_path() != figuras) std::abort();
      if (!comum::utf8_valido(entrada.path().filename().string())) std::abort();
    }
  }
  return 0;
}
