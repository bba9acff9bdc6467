// The start-up pictures' own decoding gives what the general picture library
// gives, for the files it takes itself and for those it hands on.
#include "figuras_partida.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "../plataforma/imagem/figuras_teste.h"
#include "suporte/pastas_teste.h"

namespace vorelian {
namespace {

namespace fs = std::filesystem;
using imagem::ImagemRgb;
using imagem::Tamanho;
using imagem::teste::converter;
using imagem::teste::perto;

using FigurasPartida = teste::TesteComPastas;

TEST_F(FigurasPartida, DecodesAsTheGeneralLibraryDoes) {
  const fs::path pasta = pastas.instalacao();
  fs::create_directories(pasta);
  const fs::path origem = pasta / "origem.ppm";
  imagem::teste::gravar_ppm(origem, imagem::teste::quadrantes({64, 48}));
  const struct {
    const char* nome;
    const char* opcoes;  // of `convert`
  } casos[] = {
      {"cor.jpg", "-quality 90"},
      {"progressiva.jpg", "-interlace JPEG"},
      {"cinza.jpg", "-colorspace Gray"},
      {"cmyk.jpg", "-colorspace CMYK"},
      {"virada.jpg", "-orient RightTop"},
      {"cor.png", ""},
      {"paleta.png", "-type Palette"},
      {"transparente.png", "-alpha set -channel A -evaluate set 50% +channel"},
      {"16bits.png", "-depth 16"},
      {"outra.gif", ""},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nome);
    const fs::path arquivo = pasta / caso.nome;
    converter(origem.string() + " " + caso.opcoes + " " + arquivo.string());
    const ImagemRgb esperada = imagem::abrir_rgb(arquivo);
    const ImagemRgb obtida = abrir_figura_partida(arquivo);
    ASSERT_EQ(obtida.tamanho(), esperada.tamanho());
    for (const auto& [x, y] : {std::pair{5, 5}, {60, 5}, {5, 44}, {60, 44}, {32, 24}}) {
      EXPECT_TRUE(perto(obtida.pixel(x, y), esperada.pixel(x, y), 2)) << x << "," << y;
    }
  }
}

TEST_F(FigurasPartida, AFileThatIsNoPictureFailsAsInTheGeneralLibrary) {
  fs::create_directories(pastas.instalacao());
  const fs::path curto = pastas.instalacao() / "curto.jpg";
  std::ofstream(curto) << "x";
  const fs::path cortado = pastas.instalacao() / "cortado.jpg";
  std::ofstream(cortado, std::ios::binary) << std::string("\xFF\xD8\xFF\xE0", 4) << "broken";
  for (const fs::path& arquivo : {curto, cortado, pastas.instalacao() / "nenhum.png"}) {
    EXPECT_THROW(abrir_figura_partida(arquivo), imagem::ErroImagem) << arquivo;
  }
}

}  // namespace
}  // namespace vorelian
