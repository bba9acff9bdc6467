// An experiment list file of any content through every store operation:
// each either works or fails with the store's own error (ErroLoja), and a
// damaged file is left as it was.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "comum/arquivo.h"
#include "dados/gerenciador.h"
#include "pasta_temporaria.h"

using namespace vorelian;
using dados::ErroLoja;
using dados::Registro;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t tamanho) {
  namespace fs = std::filesystem;
  const fs::path raiz = fuzz::pasta_temporaria();
  const fs::path pasta_dados = raiz / "dados";
  fs::remove_all(pasta_dados);
  fs::create_directories(pasta_dados);
  const std::string conteudo(reinterpret_cast<const char*>(bytes), tamanho);
  const fs::path lista = pasta_dados / "experimentos_aula.json";
  comum::escrever_atomico(lista, conteudo);

  dados::Gerenciador loja({pasta_dados, raiz / "figuras"});
  const auto tentar = [&](auto&& operacao) {
    const std::string antes = comum::ler_arquivo(lista);
    try {
      operacao();
    } catch (const ErroLoja&) {
      if (comum::ler_arquivo(lista) != antes) std::abort();  // a failure writes nothing
    }
  };
  tentar([&] {
    for (const Registro& r : loja.listar("aula")) loja.duplicar(r, "pesquisa");
  });
  tentar([&] { loja.nome_existe("aula", "A"); });
  tentar([&] { loja.set_disponivel("aula", "a", true); });
  tentar([&] { loja.excluir("aula", "a"); });
  tentar([&] { loja.salvar("aula", {{"id", "a"}, {"nome", "A"}}); });
  tentar([&] { loja.restaurar("aula", "a"); });
  return 0;
}
