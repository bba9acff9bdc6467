// The start-up pictures' own decoding gives what the general picture library
// gives, for the files it takes itself and for those it hands on.
#include "figuras_partida.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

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

// Red across, green down: a filter that keeps straight lines keeps it.
ImagemRgb gradiente(Tamanho t) {
  std::vector<uint8_t> amostras;
  for (int y = 0; y < t.altura; ++y) {
    for (int x = 0; x < t.largura; ++x) {
      amostras.push_back(static_cast<uint8_t>(x * 255 / (t.largura - 1)));
      amostras.push_back(static_cast<uint8_t>(y * 255 / (t.altura - 1)));
      amostras.push_back(128);
    }
  }
  return ImagemRgb(t, std::move(amostras));
}

TEST_F(FigurasPartida, ScalesAsTheGeneralLibraryDoesAwayFromTheBorders) {
  const struct {
    Tamanho origem, destino;
  } casos[] = {
      {{64, 48}, {40, 30}}, {{64, 48}, {32, 24}},      {{64, 48}, {100, 75}},
      {{64, 48}, {64, 48}}, {{1344, 336}, {956, 239}},  // the banner on a 1366-wide screen
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(std::to_string(caso.destino.largura) + "x" + std::to_string(caso.destino.altura));
    const Tamanho d = caso.destino;
    const ImagemRgb origem = gradiente(caso.origem);
    const ImagemRgb obtida = escalar_figura_partida(origem, d);
    const ImagemRgb esperada = imagem::redimensionar(origem, d);
    ASSERT_EQ(obtida.tamanho(), d);
    for (int y = 3; y < d.altura - 3; ++y) {
      for (int x = 3; x < d.largura - 3; ++x) {
        ASSERT_TRUE(perto(obtida.pixel(x, y), esperada.pixel(x, y), 2)) << x << "," << y;
      }
    }
    // Flat areas keep their colour to the last pixel, borders included.
    const ImagemRgb blocos = escalar_figura_partida(imagem::teste::quadrantes(caso.origem), d);
    EXPECT_TRUE(perto(blocos.pixel(0, 0), imagem::teste::VERMELHO, 0));
    EXPECT_TRUE(perto(blocos.pixel(d.largura - 1, 0), imagem::teste::VERDE, 0));
    EXPECT_TRUE(perto(blocos.pixel(0, d.altura - 1), imagem::teste::AZUL, 0));
    EXPECT_TRUE(perto(blocos.pixel(d.largura - 1, d.altura - 1), imagem::teste::AMARELO, 0));
  }
}

}  // namespace
}  // namespace vorelian
