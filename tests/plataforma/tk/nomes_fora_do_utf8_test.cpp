// The chooser's listing of files whose name is not UTF-8, and the way back
// from a shown name to the file.
#include "plataforma/tk/nomes_fora_do_utf8.h"

#include <gtest/gtest.h>

#include <fstream>

#include "suporte/pastas_teste.h"

namespace vorelian::tk {
namespace {

namespace fs = std::filesystem;

const std::string kSubstituto = "\xEF\xBF\xBD";  // U+FFFD

// Two raw names that show alike: the first in byte order stands for the
// shown name, the other is left out; so is one that shows as a valid name
// beside it, and a folder. A valid name is no stand-in.
TEST(NomesForaDoUtf8, UmNomeMostradoPorArquivoEOCaminhoDeVolta) {
  const teste::PastasTeste pastas;
  const fs::path pasta = pastas.raiz() / "nomes";
  fs::create_directories(pasta / "d\xFF");
  for (const char* nome : {"x\xFF.png", "x\xFE.png", "y\xFF.txt", "a.png"})
    std::ofstream(pasta / nome) << "conteudo";
  std::ofstream(pasta / ("y" + kSubstituto + ".txt")) << "valido";

  const auto arquivos = arquivos_fora_do_utf8(pasta);
  ASSERT_EQ(arquivos.size(), 1u);
  EXPECT_EQ(arquivos[0].mostrado, "x" + kSubstituto + ".png");
  EXPECT_EQ(arquivos[0].caminho, pasta / "x\xFE.png");
  EXPECT_EQ(arquivos[0].tamanho, 8u);

  EXPECT_EQ(caminho_do_mostrado((pasta / ("x" + kSubstituto + ".png")).string()),
            (pasta / "x\xFE.png").string());
  for (const fs::path& proprio : {pasta / ("y" + kSubstituto + ".txt"), pasta / "a.png",
                                  pasta / "nenhum.png", fs::path()}) {
    EXPECT_EQ(caminho_do_mostrado(proprio.string()), proprio.string());
  }
  EXPECT_TRUE(arquivos_fora_do_utf8(pasta / "nao_existe").empty());
}

}  // namespace
}  // namespace vorelian::tk
