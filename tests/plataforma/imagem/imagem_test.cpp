// Decoding, resizing, composing and writing pictures: every format, damaged and
// oversized files, and many threads at once.
#include "plataforma/imagem/imagem.h"

#include <sys/stat.h>
#include <vips/vips8>
// After the library's main header, which it needs.
#include <vips/vector.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <thread>

#include "plataforma/imagem/figuras_teste.h"
#include "suporte/pastas_teste.h"

namespace vorelian::imagem::teste {
namespace {

namespace fs = std::filesystem;

// Makes its own picture files, mostly a four-colour quadrant picture passed through the convert
// tool, then opens them with the imaging functions and compares sizes and sample pixels. Damaged
// inputs are cut from whole files with ler and escrever, and a few special ones are built byte by
// byte or with the vips library. Opening, fitting and size reading report a bad file as
// ErroImagem, while gravar_jpeg reports trouble with the output path as std::system_error.
class Imagem : public vorelian::teste::TesteComPastas {
 protected:
  fs::path caminho(const std::string& nome) const { return pastas.raiz() / nome; }

  // The quadrant picture written by `convert` with `opcoes`; `prefixo` goes
  // right before the output name (a format such as "PNG48:").
  fs::path fixture(const std::string& nome, const std::string& opcoes = "",
                   Tamanho tamanho = {8, 6}, const std::string& prefixo = "") {
    // Rewritten by each call, so only the converted file lasts.
    const fs::path ppm = caminho("origem.ppm");
    gravar_ppm(ppm, quadrantes(tamanho));
    // The options stand between input and output and so act on the picture already read. If the
    // tool fails, the test is marked failed but this helper still returns a path.
    converter(ppm.string() + " " + opcoes + " " + prefixo + caminho(nome).string());
    return caminho(nome);
  }

  fs::path escrever(const std::string& nome, const std::string& conteudo) {
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // before its path is handed out.
    std::ofstream(caminho(nome), std::ios::binary) << conteudo;
    return caminho(nome);
  }

  // A one-row PNG with alpha from raw RGBA samples, through the PAM format;
  // "PNG8:" makes it a palette PNG with a transparency chunk.
  fs::path png_rgba(const std::string& nome, int largura, const std::vector<uint8_t>& rgba,
                    const std::string& formato = "PNG32:") {
    // After the text header the samples follow raw, four bytes a pixel, so rgba must hold 4 times
    // largura values.
    const std::string pam = "P7\nWIDTH " + std::to_string(largura) + "\nHEIGHT 1\nDEPTH 4\n" +
                            "MAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n" +
                            std::string(rgba.begin(), rgba.end());
    converter(escrever("origem.pam", pam).string() + " " + formato + caminho(nome).string());
    return caminho(nome);
  }
};

std::string ler(const fs::path& caminho) {
  std::ifstream entrada(caminho, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(entrada), {});
}

TEST_F(Imagem, DecodesEachFormatToRgb) {
  struct Caso {
    std::string nome, opcoes, prefixo;
    int tolerancia;
  };
  // Lossless formats must give the colours back exactly. The JPEG gets a tolerance of 12 even at
  // top quality and with full colour sampling.
  for (const Caso& caso :
       {Caso{"f.png", "", "", 0}, Caso{"f.bmp", "", "", 0}, Caso{"f.gif", "", "", 0},
        Caso{"f.webp", "-define webp:lossless=true", "", 0},
        Caso{"f.jpg", "-quality 100 -sampling-factor 1x1", "", 12},
        Caso{"cinza.png", "-colorspace Gray", "", 0},
        Caso{"16bits.png", "-depth 16", "PNG48:", 0}}) {
    SCOPED_TRACE(caso.nome);
    const fs::path arquivo = fixture(caso.nome, caso.opcoes, {8, 6}, caso.prefixo);
    const ImagemRgb imagem = abrir_rgb(arquivo);
    ASSERT_EQ(imagem.tamanho(), (Tamanho{8, 6}));
    if (caso.nome == "cinza.png") {
      // The colours are gone, so the check is that the three channels agree and that the red and
      // green quadrants became different greys.
      const Rgb p = imagem.pixel(0, 0);
      EXPECT_TRUE(p.r == p.g && p.g == p.b);
      EXPECT_NE(imagem.pixel(0, 0), imagem.pixel(7, 0));
      continue;
    }
    // The quadrants of an 8x6 picture meet at x 4 and y 3, and each sample point lies inside its
    // own quadrant.
    EXPECT_TRUE(perto(imagem.pixel(1, 1), VERMELHO, caso.tolerancia));
    EXPECT_TRUE(perto(imagem.pixel(6, 1), VERDE, caso.tolerancia));
    EXPECT_TRUE(perto(imagem.pixel(1, 4), AZUL, caso.tolerancia));
    EXPECT_TRUE(perto(imagem.pixel(6, 4), AMARELO, caso.tolerancia));
  }
}

TEST_F(Imagem, DropsAlphaKeepingTheColoursUnderTransparency) {
  // Left pixel hidden green, right pixel opaque red, in both PNG kinds.
  for (const char* formato : {"PNG32:", "PNG8:"}) {
    SCOPED_TRACE(formato);
    const ImagemRgb imagem =
        abrir_rgb(png_rgba("alfa.png", 2, {0, 255, 0, 0, 200, 10, 10, 255}, formato));
    // A pixel of alpha 0 keeps its stored green; blending it over a background would lose that
    // colour.
    EXPECT_EQ(imagem.pixel(0, 0), (Rgb{0, 255, 0}));
    EXPECT_EQ(imagem.pixel(1, 0), (Rgb{200, 10, 10}));
  }
}

TEST_F(Imagem, TakesTheFirstFrameOfAnAnimationAndConvertsCmyk) {
  gravar_ppm(caminho("a.ppm"), ImagemRgb::preenchida({5, 4}, VERMELHO));
  gravar_ppm(caminho("b.ppm"), ImagemRgb::preenchida({5, 4}, AZUL));
  converter("-delay 10 " + caminho("a.ppm").string() + " " + caminho("b.ppm").string() +
            " -loop 0 " + caminho("anim.gif").string());
  const ImagemRgb quadro = abrir_rgb(caminho("anim.gif"));
  // A reader that stacked both frames would report a height of 8 here.
  EXPECT_EQ(quadro.tamanho(), (Tamanho{5, 4}));
  EXPECT_EQ(quadro.pixel(2, 2), VERMELHO);

  const ImagemRgb cmyk = abrir_rgb(fixture("cmyk.jpg", "-colorspace CMYK -quality 100"));
  ASSERT_EQ(cmyk.tamanho(), (Tamanho{8, 6}));
  // The trip through CMYK and JPEG shifts the colours, so the check only tells the quadrants
  // apart.
  EXPECT_TRUE(perto(cmyk.pixel(1, 1), VERMELHO, 40));
  EXPECT_TRUE(perto(cmyk.pixel(1, 4), AZUL, 40));
}

TEST_F(Imagem, IgnoresTheOrientationTag) {
  // A JPEG whose EXIF says "rotate 90 degrees to show".
  ASSERT_EQ(VIPS_INIT("teste"), 0);
  // vips pictures can be shared, so metadata may be set only on a copy of one's own.
  vips::VImage origem = vips::VImage::new_from_file(fixture("o.png").c_str()).copy();
  origem.set("orientation", 6);
  const fs::path girada = caminho("girada.jpg");
  origem.jpegsave(girada.c_str(), vips::VImage::option()->set("Q", 100));
  // Makes sure the tag really reached the file; without it the checks below would pass with
  // nothing to ignore.
  ASSERT_EQ(vips::VImage::new_from_file(girada.c_str()).get_int("orientation"), 6);

  const ImagemRgb imagem = abrir_rgb(girada);
  // Obeying the tag would swap the sides to 6x8.
  EXPECT_EQ(imagem.tamanho(), (Tamanho{8, 6}));
  EXPECT_TRUE(perto(imagem.pixel(1, 1), VERMELHO, 24));
  EXPECT_EQ(abrir_ajustada(girada, {110, 110}).tamanho(), (Tamanho{8, 6}));
}

TEST_F(Imagem, RefusesWhatIsNotAWholePicture) {
  const fs::path jpeg = fixture("inteiro.jpg", "", {64, 64});
  const fs::path png = fixture("inteiro.png", "", {64, 64});
  const std::string bytes_jpeg = ler(jpeg), bytes_png = ler(png);
  // Opening a named pipe for reading waits for a writer, and none ever comes here. The functions
  // must refuse it without waiting, so a regression shows up as a test that hangs.
  ASSERT_EQ(mkfifo(caminho("fifo.png").c_str(), 0600), 0);

  // The two halves start with a valid header, so refusing them means noticing that the pixels end
  // early.
  const fs::path casos[] = {
      escrever("cortado.jpg", bytes_jpeg.substr(0, bytes_jpeg.size() / 2)),
      escrever("cortado.png", bytes_png.substr(0, bytes_png.size() / 2)),
      escrever("texto.png", "this is not a picture"),
      escrever("vazio.gif", ""),
      caminho("nao-existe.png"),
      caminho("fifo.png"),
      pastas.raiz(),
  };
  for (const fs::path& caso : casos) {
    SCOPED_TRACE(caso);
    EXPECT_THROW(abrir_rgb(caso), ErroImagem);
    EXPECT_THROW(abrir_ajustada(caso, {50, 50}), ErroImagem);
  }
}

// Bytes up to the end of the JPEG's scan header, where its pixels begin.
size_t inicio_dos_pixels_jpeg(const std::string& jpeg);

TEST_F(Imagem, ReadsTheSizeFromTheHeaderWithoutDecodingThePixels) {
  // How many bytes of a file to keep: its headers and hardly any pixel data.
  using Corte = std::function<size_t(const std::string&)>;
  const auto fixo = [](size_t n) { return Corte([n](const std::string&) { return n; }); };
  // Keeps the four letters of the chunk name and four bytes of its data.
  const Corte ate_os_dados_png = [](const std::string& png) { return png.find("IDAT") + 8; };
  const Corte ate_os_dados_jpeg = [](const std::string& jpeg) {
    return inicio_dos_pixels_jpeg(jpeg) + 16;
  };
  const Corte um_terco = [](const std::string& b) { return b.size() / 3; };
  struct Caso {
    std::string nome, opcoes, prefixo;
    Corte cabecalho;
  };
  // A size large enough that the headers stay under half of each file, as the loop asserts.
  const Tamanho tamanho{2000, 50};
  // The BMP cuts are exact header sizes: 14 bytes of file header plus 40 of information header
  // make 54, and the older 12-byte kind makes 26.
  for (const Caso& caso : {Caso{"t.png", "", "", ate_os_dados_png},
                           Caso{"t.jpg", "-quality 90", "", ate_os_dados_jpeg},
                           Caso{"t.gif", "", "", um_terco}, Caso{"t3.bmp", "", "BMP3:", fixo(54)},
                           Caso{"t2.bmp", "", "BMP2:", fixo(26)},
                           Caso{"t.webp", "-define webp:lossless=true", "", fixo(30)},
                           Caso{"perdas.webp", "-quality 80", "", fixo(30)}}) {
    SCOPED_TRACE(caso.nome);
    const std::string bytes = ler(fixture(caso.nome, caso.opcoes, tamanho, caso.prefixo));
    EXPECT_EQ(ler_tamanho(caminho(caso.nome)), tamanho);
    const size_t cabecalho = caso.cabecalho(bytes);
    // Guards the test itself: if a fixture compressed too well, the cut could keep most of the
    // picture and prove nothing.
    ASSERT_LT(cabecalho, bytes.size() / 2);  // most of the pixels are gone
    const fs::path so_cabecalho = escrever("cabecalho-" + caso.nome, bytes.substr(0, cabecalho));
    EXPECT_EQ(ler_tamanho(so_cabecalho), tamanho);
  }
  // Animated and transparent pictures: the first frame's canvas, as decoded.
  gravar_ppm(caminho("a.ppm"), ImagemRgb::preenchida({5, 4}, VERMELHO));
  converter("-delay 10 " + caminho("a.ppm").string() + " " + caminho("a.ppm").string() +
            " -loop 0 " + caminho("anim.gif").string());
  EXPECT_EQ(ler_tamanho(caminho("anim.gif")), (Tamanho{5, 4}));
  png_rgba("alfa.webp", 3, {200, 10, 10, 255, 0, 255, 0, 0, 255, 255, 255, 128}, "WEBP:");
  EXPECT_EQ(ler_tamanho(caminho("alfa.webp")), (Tamanho{3, 1}));
}

TEST_F(Imagem, SizeReadingRefusesWhatHasNoPictureHeader) {
  const std::string png = ler(fixture("p.png")), bmp = ler(fixture("p.bmp", "", {8, 6}, "BMP3:"));
  std::string bmp_sem_largura = bmp;
  // The width of a BMP is the four-byte number at offset 18, after the 14-byte file header and the
  // 4-byte size of the next one.
  bmp_sem_largura.replace(18, 4, std::string(4, '\0'));
  ASSERT_EQ(mkfifo(caminho("fifo.png").c_str(), 0600), 0);
  // The cuts fall inside the size fields. 20 bytes of a PNG are the 8-byte signature, the 8-byte
  // start of the first chunk and the width, with the height gone; 20 bytes of the BMP hold half
  // the width.
  const fs::path casos[] = {
      escrever("texto.png", "this is not a picture"),
      escrever("vazio.gif", ""),
      escrever("meio-cabecalho.png", png.substr(0, 20)),
      escrever("meio-cabecalho.bmp", bmp.substr(0, 20)),
      escrever("sem-largura.bmp", bmp_sem_largura),
      escrever("meio-cabecalho.webp", ler(fixture("p.webp")).substr(0, 16)),
      caminho("nao-existe.png"),
      caminho("fifo.png"),
      pastas.raiz(),
  };
  for (const fs::path& caso : casos) EXPECT_THROW(ler_tamanho(caso), ErroImagem) << caso;
}

// The decoding library's own WebP loader could abort the process from its
// thread pool after a decode error, at random: damaged files are decoded
// many times over, on several threads at once, and must only ever fail.
TEST_F(Imagem, DamagedWebPFailsEveryTimeAndNeverAborts) {
  // Noise, so that every part of the file carries picture data.
  std::vector<uint8_t> ruido(300 * 200 * 3);
  // A fixed seed gives the same noise, and so the same damaged files, on each run.
  uint32_t estado = 12345;
  // The multiplication wraps around, which is well defined for unsigned numbers. The top byte is
  // taken because the low bits of such a generator repeat after few steps.
  for (uint8_t& b : ruido) b = static_cast<uint8_t>((estado = estado * 1103515245 + 12345) >> 24);
  gravar_ppm(caminho("ruido.ppm"), ImagemRgb({300, 200}, ruido));
  converter(caminho("ruido.ppm").string() + " -define webp:lossless=true " +
            caminho("inteira.webp").string());
  converter(caminho("ruido.ppm").string() + " -quality 80 " + caminho("perdas.webp").string());
  const std::string inteira = ler(caminho("inteira.webp"));
  const std::string com_perdas = ler(caminho("perdas.webp"));
  // Noise hardly compresses; a much smaller file would mean that the cuts below miss the picture
  // data.
  ASSERT_GT(inteira.size(), 10'000u);
  // The cuts range from the bare header to two thirds of the file, in lossless and lossy coding,
  // so decoding breaks at different stages.
  const std::vector<fs::path> danificadas = {
      escrever("cortada.webp", inteira.substr(0, 162)),
      escrever("cortada_meio.webp", inteira.substr(0, inteira.size() * 2 / 3)),
      escrever("cortada_perdas.webp", com_perdas.substr(0, com_perdas.size() / 2)),
      escrever("so_cabecalho.webp", inteira.substr(0, 30)),
  };
  for (const fs::path& arquivo : danificadas)
    EXPECT_THROW(abrir_rgb(arquivo), ErroImagem) << arquivo;
  std::atomic<int> falhas{0};
  std::vector<std::thread> threads;
  constexpr int THREADS = 4, REPETICOES = 50;
  for (int t = 0; t < THREADS; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < REPETICOES; ++i) {
        for (const fs::path& arquivo : danificadas) {
          // Only ErroImagem is counted. A decode that succeeded would leave the total short, and
          // another exception leaving the thread would end the process.
          try {
            abrir_ajustada(arquivo, {110, 110});
          } catch (const ErroImagem&) {
            ++falhas;
          }
        }
      }
    });
  }
  for (std::thread& t : threads) t.join();
  // 4 threads times 50 rounds times 4 files make 800 failures.
  EXPECT_EQ(falhas, THREADS * REPETICOES * static_cast<int>(danificadas.size()));
  // A whole file must still decode after that many errors.
  EXPECT_EQ(abrir_rgb(escrever("boa.webp", inteira)).tamanho(), (Tamanho{300, 200}));
}

// An 8-bit run-length BMP of one colour: about 66 bytes a row, whatever the width.
std::string bmp_rle(int largura, int altura) {
  // BMP numbers are stored with the low byte first, so u32 writes its lower half before the upper
  // one.
  auto u16 = [](std::string& s, uint32_t v) { s += char(v & 0xFF), s += char((v >> 8) & 0xFF); };
  auto u32 = [&](std::string& s, uint32_t v) { u16(s, v & 0xFFFF), u16(s, v >> 16); };
  std::string dados;
  for (int y = 0; y < altura; ++y) {
    // A run is a count byte and a palette index, and a count reaches 255 at most. A row of 8000
    // takes 31 full runs and one of 95, which is 64 bytes plus 2 for the end of the row.
    for (int resto = largura; resto > 0; resto -= 255)
      dados += char(std::min(resto, 255)), dados += '\0';
    // The length is given because a plain literal would end at its first zero byte and add
    // nothing.
    dados += std::string("\0\0", 2);  // end of row
  }
  dados += std::string("\0\1", 2);  // end of picture
  std::string bmp = "BM";
  // The pixels start after the 14-byte file header, the 40-byte information header and 256 palette
  // entries of 4 bytes, at offset 1078.
  const uint32_t inicio = 14 + 40 + 256 * 4;
  u32(bmp, inicio + static_cast<uint32_t>(dados.size()));
  u32(bmp, 0);
  u32(bmp, inicio);
  u32(bmp, 40);
  u32(bmp, static_cast<uint32_t>(largura));
  u32(bmp, static_cast<uint32_t>(altura));
  u16(bmp, 1);
  u16(bmp, 8);
  u32(bmp, 1);  // BI_RLE8
  u32(bmp, static_cast<uint32_t>(dados.size()));
  u32(bmp, 2835), u32(bmp, 2835), u32(bmp, 256), u32(bmp, 0);
  // Written low byte first, an entry is blue 40, green 80, red C0 and a zero, so the picture reads
  // as C0, 80, 40 in RGB.
  for (int i = 0; i < 256; ++i) u32(bmp, 0x00C08040);
  return bmp + dados;
}

TEST_F(Imagem, BmpDecodingNeverSpillsPixelsToDisk) {
  // Half a megabyte that ImageMagick would expand into a 640 MB temporary file.
  const fs::path grande = escrever("grande.bmp", bmp_rle(8000, 8000));
  // 8000 rows of 66 bytes, the end mark and the 1078 bytes of headers make 529,080.
  EXPECT_LT(fs::file_size(grande), 600'000u);
  EXPECT_THROW(abrir_rgb(grande), ErroImagem);
  // The small picture uses the same coding and opens, so the large one was refused for its size
  // and not for its format.
  const ImagemRgb pequena = abrir_rgb(escrever("pequena.bmp", bmp_rle(300, 200)));
  EXPECT_EQ(pequena.tamanho(), (Tamanho{300, 200}));
  EXPECT_EQ(pequena.pixel(150, 100), (Rgb{0xC0, 0x80, 0x40}));
}

TEST_F(Imagem, RefusesPicturesAboveThePixelLimit) {
  // A one-band PNG of 180 million and one pixels: compresses to almost nothing.
  ASSERT_EQ(VIPS_INIT("teste"), 0);
  const int largura = 180'001;
  vips::VImage::black(largura, 1000)
      .pngsave(caminho("enorme.png").c_str(), vips::VImage::option()->set("compression", 1));
  // Fails if the limit is ever raised past this picture, which would otherwise leave the refusals
  // below untested.
  EXPECT_GT(int64_t{largura} * 1000, LIMITE_PIXELS);
  EXPECT_THROW(abrir_rgb(caminho("enorme.png")), ErroImagem);
  EXPECT_THROW(abrir_ajustada(caminho("enorme.png"), {110, 110}), ErroImagem);
  // Reading the size alone applies the limit too, so a caller learns of an oversized picture
  // before decoding it.
  EXPECT_THROW(ler_tamanho(caminho("enorme.png")), ErroImagem);
}

TEST_F(Imagem, ResizesToTheExactSizeAsked) {
  // Sides are scaled independently and the proportions may change: 7x3 to 250x1 enlarges one side
  // while it shrinks the other.
  const Tamanho casos[][2] = {
      {{1920, 1080}, {244, 137}}, {{7, 3}, {250, 1}},    {{100, 100}, {33, 67}},
      {{3, 3}, {200, 150}},       {{1000, 7}, {999, 7}}, {{641, 479}, {110, 82}},
  };
  for (const auto& [origem, alvo] : casos) {
    SCOPED_TRACE(::testing::Message() << origem.largura << "x" << origem.altura << " -> "
                                      << alvo.largura << "x" << alvo.altura);
    const ImagemRgb saida = redimensionar(quadrantes(origem), alvo);
    EXPECT_EQ(saida.tamanho(), alvo);
  }
  // A single colour must survive resampling unchanged, whatever the mix of shrinking and
  // enlarging.
  const ImagemRgb plana = redimensionar(ImagemRgb::preenchida({40, 30}, VERDE), {13, 57});
  EXPECT_EQ(plana.pixel(6, 28), VERDE);
  EXPECT_THROW(redimensionar(quadrantes({4, 4}), {0, 5}), ErroImagem);
}

TEST_F(Imagem, FitsIntoABoxWithoutEnlarging) {
  // The tighter side sets the scale and the other is rounded: 3000 times 110/4000 is 82.5 and
  // gives 83. For 2000x5 the height would be 0.275 and is raised to 1, and 50x40 already fits and
  // stays as it is.
  const Tamanho casos[][3] = {
      {{220, 110}, {110, 110}, {110, 55}},   {{50, 40}, {110, 110}, {50, 40}},
      {{4000, 3000}, {110, 110}, {110, 83}}, {{3000, 4000}, {245, 165}, {124, 165}},
      {{2000, 5}, {110, 110}, {110, 1}},     {{1, 1000}, {110, 110}, {1, 110}},
  };
  for (const auto& [origem, caixa, esperado] : casos) {
    EXPECT_EQ(tamanho_ajustado(origem, caixa), esperado) << origem.largura << "x" << origem.altura;
  }
  EXPECT_EQ(ajustar(quadrantes({220, 110}), {110, 110}).tamanho(), (Tamanho{110, 55}));
}

TEST_F(Imagem, CentresOnASolidBackgroundWithTheOddPixelAfter) {
  constexpr Rgb CINZA{38, 38, 38};
  const ImagemRgb faixa = centralizar(ImagemRgb::preenchida({110, 55}, VERDE), {110, 110}, CINZA);
  EXPECT_EQ(faixa.tamanho(), (Tamanho{110, 110}));
  EXPECT_EQ(faixa.pixel(0, 26), CINZA);
  EXPECT_EQ(faixa.pixel(0, 27), VERDE);
  EXPECT_EQ(faixa.pixel(109, 81), VERDE);
  EXPECT_EQ(faixa.pixel(0, 82), CINZA);  // 27 rows above, 28 below

  // 60 spare columns and 70 spare rows split evenly into 30 and 35, so the picture covers columns
  // 30 to 79 and rows 35 to 74.
  const ImagemRgb pequena = centralizar(ImagemRgb::preenchida({50, 40}, AZUL), {110, 110}, CINZA);
  EXPECT_EQ(pequena.pixel(29, 35), CINZA);
  EXPECT_EQ(pequena.pixel(30, 35), AZUL);
  EXPECT_EQ(pequena.pixel(30, 34), CINZA);
  EXPECT_EQ(pequena.pixel(79, 74), AZUL);
  EXPECT_EQ(pequena.pixel(80, 74), CINZA);
}

TEST_F(Imagem, FitsLargePhotosFromTheFileLikeTheFullDecode) {
  const fs::path foto = fixture("foto.jpg", "-quality 95", {1600, 1200});
  // Fitting straight from the file may take another route than decoding in full and shrinking, so
  // the two are compared with a small tolerance and not for equality.
  const ImagemRgb rapida = abrir_ajustada(foto, {110, 110});
  const ImagemRgb completa = ajustar(abrir_rgb(foto), {110, 110});
  ASSERT_EQ(rapida.tamanho(), (Tamanho{110, 83}));
  ASSERT_EQ(completa.tamanho(), rapida.tamanho());
  // One point well inside each quadrant, away from the middle lines where the two ways could
  // differ more.
  for (auto [x, y] : {std::pair{20, 20}, {90, 20}, {20, 60}, {90, 60}}) {
    EXPECT_TRUE(perto(rapida.pixel(x, y), completa.pixel(x, y), 6));
  }
  const ImagemRgb pequena = abrir_ajustada(fixture("p.png"), {110, 110});
  EXPECT_EQ(pequena.tamanho(), (Tamanho{8, 6}));
  EXPECT_EQ(pequena.pixel(6, 4), AMARELO);
}

TEST_F(Imagem, LaysAlphaOverASolidColour) {
  for (const char* formato : {"PNG32:", "-define webp:lossless=true WEBP:"}) {
    SCOPED_TRACE(formato);
    // The file keeps the name marca.png even when it holds WebP, because the prefix sets the
    // format; opening must therefore go by content and not by extension.
    png_rgba("marca.png", 3, {200, 10, 10, 255, 0, 255, 0, 0, 255, 255, 255, 128}, formato);
    const ImagemRgb plana = abrir_sobre_cor(caminho("marca.png"), {26, 26, 26});
    EXPECT_EQ(plana.pixel(0, 0), (Rgb{200, 10, 10}));
    EXPECT_EQ(plana.pixel(1, 0), (Rgb{26, 26, 26}));
    // White at alpha 128 over 26 gives 26 + 229 * 128 / 255, about 141.
    EXPECT_TRUE(perto(plana.pixel(2, 0), {141, 141, 141}, 1));
  }

  const fs::path sem_alfa = fixture("sem_alfa.png");
  const ImagemRgb igual = abrir_sobre_cor(sem_alfa, {26, 26, 26});
  EXPECT_EQ(igual.pixel(6, 1), VERDE);
  EXPECT_THROW(abrir_sobre_cor(caminho("falta.png"), {26, 26, 26}), ErroImagem);
}

// Markers of a JPEG file up to the scan: (marker, payload).
std::vector<std::pair<int, std::string>> marcadores(const std::string& jpeg) {
  std::vector<std::pair<int, std::string>> lista;
  // Skips the two-byte mark that starts the file and carries no length.
  size_t i = 2;
  while (i + 4 <= jpeg.size() && static_cast<uint8_t>(jpeg[i]) == 0xFF) {
    const int marcador = static_cast<uint8_t>(jpeg[i + 1]);
    // The stored length counts its own two bytes but not the marker. A length of 16 thus means 14
    // bytes of payload, and the next marker 18 bytes on.
    const size_t comprimento =
        (static_cast<uint8_t>(jpeg[i + 2]) << 8) | static_cast<uint8_t>(jpeg[i + 3]);
    lista.emplace_back(marcador, jpeg.substr(i + 4, comprimento - 2));
    // Compressed data without a length follows the scan header, so the walk cannot go past it.
    if (marcador == 0xDA) break;
    i += 2 + comprimento;
  }
  return lista;
}

size_t inicio_dos_pixels_jpeg(const std::string& jpeg) {
  size_t fim = 2;  // start of image
  // Each segment adds two marker bytes and two length bytes to its payload, so the sum ends at the
  // first byte of compressed data.
  for (const auto& [marcador, dados] : marcadores(jpeg)) fim += 4 + dados.size();
  return fim;
}

TEST_F(Imagem, WritesJpegWith72DpiAndNoOtherMetadata) {
  const ImagemRgb origem = quadrantes({245, 164});
  gravar_jpeg(origem, caminho("saida.jpg"), 95);
  const auto lista = marcadores(ler(caminho("saida.jpg")));
  ASSERT_FALSE(lista.empty());
  ASSERT_EQ(lista[0].first, 0xE0);  // JFIF
  const std::string& jfif = lista[0].second;
  ASSERT_GE(jfif.size(), 12u);
  EXPECT_EQ(jfif.substr(0, 5), std::string("JFIF\0", 5));
  // The payload holds five bytes of name and two of version, then the unit at 7 and the two
  // densities at 8 and 10, high byte first.
  EXPECT_EQ(jfif[7], 1);  // dots per inch
  EXPECT_EQ((uint8_t(jfif[8]) << 8) | uint8_t(jfif[9]), 72);
  EXPECT_EQ((uint8_t(jfif[10]) << 8) | uint8_t(jfif[11]), 72);
  bool quadro = false;
  for (const auto& [marcador, dados] : lista) {
    // 0xE0 is the JFIF segment itself; the other application segments, 0xE1 to 0xEF, are where
    // EXIF or colour profiles would sit.
    EXPECT_FALSE(marcador >= 0xE1 && marcador <= 0xEF) << "metadata marker " << marcador;
    if (marcador == 0xC0) {
      quadro = true;
      // One byte of precision, two of height and two of width come before the component count.
      EXPECT_EQ(dados[5], 3);  // components
    }
  }
  EXPECT_TRUE(quadro) << "baseline frame";

  const ImagemRgb lida = abrir_rgb(caminho("saida.jpg"));
  EXPECT_EQ(lida.tamanho(), origem.tamanho());
  EXPECT_TRUE(perto(lida.pixel(200, 140), AMARELO, 12));
}

TEST_F(Imagem, JpegWritingNeverReplacesOrFollowsALink) {
  const ImagemRgb imagem = quadrantes({8, 8});
  escrever("existe.jpg", "old");
  // The link points to a file that does not exist. Opening it in the ordinary way would create
  // alvo.jpg, which the check further down would find.
  fs::create_symlink(caminho("alvo.jpg"), caminho("link.jpg"));
  for (const char* nome : {"existe.jpg", "link.jpg"}) {
    try {
      gravar_jpeg(imagem, caminho(nome), 95);
      ADD_FAILURE() << nome << " was written";
    } catch (const std::system_error& erro) {
      EXPECT_EQ(erro.code(), std::errc::file_exists) << nome;
    }
  }
  EXPECT_EQ(fs::file_size(caminho("existe.jpg")), 3u);
  EXPECT_FALSE(fs::exists(caminho("alvo.jpg")));
  EXPECT_THROW(gravar_jpeg(imagem, caminho("sem-pasta") / "x.jpg", 95), std::system_error);
  // A quality of 0 is an error of the picture side, so it comes as ErroImagem and not as a system
  // error.
  EXPECT_THROW(codificar_jpeg(imagem, 0), ErroImagem);
}

TEST_F(Imagem, BuildsFromRawSamplesAndPastesWithClipping) {
  // Two rows of one pixel each, rows 4 bytes apart.
  const std::vector<uint8_t> amostras{1, 2, 3, 99, 4, 5, 6};
  const ImagemRgb imagem = ImagemRgb::de_amostras({1, 2}, amostras, 4);
  EXPECT_EQ(imagem.pixel(0, 1), (Rgb{4, 5, 6}));
  // Three rows would need 2 * 4 + 3 = 11 bytes and only 7 are given; below, 2x2 pixels need 12
  // bytes and get 11.
  EXPECT_THROW(ImagemRgb::de_amostras({1, 3}, amostras, 4), ErroImagem);
  EXPECT_THROW(ImagemRgb({2, 2}, std::vector<uint8_t>(11)), ErroImagem);

  auto fundo = ImagemRgb::preenchida({4, 3}, {38, 38, 38});
  // Pasted at x -1 and y 2, only two columns and one row of the 3x3 square fall inside; the next
  // paste keeps one of its five pixels.
  fundo.colar(ImagemRgb::preenchida({3, 3}, VERDE), -1, 2);
  fundo.colar(ImagemRgb::preenchida({5, 1}, AZUL), 3, 0);
  EXPECT_EQ(fundo.pixel(0, 2), VERDE);
  EXPECT_EQ(fundo.pixel(1, 2), VERDE);
  EXPECT_EQ(fundo.pixel(2, 2), (Rgb{38, 38, 38}));
  EXPECT_EQ(fundo.pixel(0, 1), (Rgb{38, 38, 38}));
  EXPECT_EQ(fundo.pixel(3, 0), AZUL);
  EXPECT_EQ(fundo.pixel(2, 0), (Rgb{38, 38, 38}));
}

TEST_F(Imagem, DecodesFromManyThreadsAtOnce) {
  const fs::path jpeg = fixture("t.jpg", "-quality 95", {300, 200});
  const fs::path png = fixture("t.png", "", {300, 200});
  std::vector<std::thread> threads;
  std::atomic<int> certos = 0;
  for (int i = 0; i < 8; ++i) {
    threads.emplace_back([&, i] {
      for (int n = 0; n < 5; ++n) {
        const ImagemRgb a = abrir_ajustada(i % 2 ? jpeg : png, {110, 110});
        // 200 times 110/300 is 73.3, hence a height of 73. The threads only count good results,
        // and the total is checked after the join: 8 threads times 5 rounds make 40.
        if (a.tamanho() == Tamanho{110, 73} && perto(a.pixel(100, 70), AMARELO, 16)) ++certos;
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(certos, 40);
  // Generated vector code, freed by threads ending resizes at once, crashed
  // a 1,000-photo gallery now and then: it stays off.
  EXPECT_FALSE(vips_vector_isenabled());
}

}  // namespace
}  // namespace vorelian::imagem::teste
