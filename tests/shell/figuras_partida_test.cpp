// The start-up pictures' own decoding gives what the general picture library
// gives, for the files it takes itself and for those it hands on.
#include "shell/figuras_partida.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <zlib.h>

#include <fstream>
#include <sstream>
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

std::string ler(const fs::path& caminho) {
  std::stringstream texto;
  texto << std::ifstream(caminho, std::ios::binary).rdbuf();
  return texto.str();
}

// The most memory the process has held so far.
long pico_memoria_kb() {
  rusage uso{};
  getrusage(RUSAGE_SELF, &uso);
  return uso.ru_maxrss;
}

void gravar_u32_be(std::string& bytes, size_t onde, uint32_t valor) {
  for (int i = 0; i < 4; ++i) bytes[onde + i] = static_cast<char>(valor >> (24 - 8 * i));
}

// Small files whose headers claim more pixels than the library's limit, or a
// chunk far longer than the file: they are refused from their first bytes,
// before anything of that size is allocated, here and by the general library.
TEST_F(FigurasPartida, PicturesClaimingMoreThanTheyHoldAreRefused) {
  const fs::path pasta = pastas.instalacao();
  fs::create_directories(pasta);
  const fs::path origem = pasta / "origem.ppm";
  imagem::teste::gravar_ppm(origem, imagem::teste::quadrantes({16, 16}));
  const fs::path png = pasta / "enorme.png", jpg = pasta / "enorme.jpg";
  converter(origem.string() + " " + png.string());
  converter(origem.string() + " " + jpg.string());

  // PNG: width and height follow the signature and the IHDR chunk's head,
  // and the chunk's checksum must match them.
  std::string bytes = ler(png);
  gravar_u32_be(bytes, 16, 100'000);
  gravar_u32_be(bytes, 20, 100'000);
  const auto crc = crc32(0, reinterpret_cast<const Bytef*>(bytes.data() + 12), 17);
  gravar_u32_be(bytes, 29, static_cast<uint32_t>(crc));
  std::ofstream(png, std::ios::binary) << bytes;

  // JPEG: height and width in the frame header (SOF0), big-endian 16 bits.
  bytes = ler(jpg);
  const size_t sof = bytes.find("\xFF\xC0");
  ASSERT_NE(sof, std::string::npos);
  for (const size_t onde : {sof + 5, sof + 7}) {
    bytes[onde] = static_cast<char>(0xFF);
    bytes[onde + 1] = static_cast<char>(0xDC);  // 65,500
  }
  std::ofstream(jpg, std::ios::binary) << bytes;

  // PNG: a text chunk declaring 1.9 GB right after the header chunk.
  const fs::path texto = pasta / "texto.png";
  converter(origem.string() + " " + texto.string());
  bytes = ler(texto);
  std::string bloco("\0\0\0\0tEXtdate:", 13);
  gravar_u32_be(bloco, 0, 0x74657874);
  bytes.insert(33, bloco);
  std::ofstream(texto, std::ios::binary) << bytes;

  const long pico_antes = pico_memoria_kb();
  for (const fs::path& arquivo : {png, jpg, texto}) {
    SCOPED_TRACE(arquivo.filename().string());
    EXPECT_LT(fs::file_size(arquivo), 2000u);
    EXPECT_THROW(abrir_figura_partida(arquivo), imagem::ErroImagem);
    EXPECT_THROW(imagem::abrir_rgb(arquivo), imagem::ErroImagem);
    EXPECT_THROW(imagem::ler_tamanho(arquivo), imagem::ErroImagem);
  }
  // Refused, not read and then found wanting: the text chunk alone is 1.9 GB.
  EXPECT_LT(pico_memoria_kb() - pico_antes, 256 * 1024);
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
