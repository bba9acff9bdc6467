// The picture import's conversion on real files: the size rule at the edges
// of the box, PNG with alpha, grey, CMYK JPEG, a picture too thin to shrink,
// naming clashes, a folder import's listing and a FIFO named like a picture;
// the sizes of the import's dialogs.
#include "telas/galerias/importacao_figuras.h"
#include "telas/experimentos/importacao_experimentos.h"
#include "telas/galerias/importacao_figuras_tela.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <vips/vips8>

#include "dados/biblioteca_pastas.h"
#include "suporte/pastas_teste.h"
#include "telas/quadro/recursos_editor.h"

namespace vorelian::telas {
namespace {

namespace fs = std::filesystem;
using imagem::Tamanho;
using vips::VImage;

// Sources go through converter_e_importar, which writes JPEGs into a target folder and returns the
// written paths, a failure count and the first reason. The size rule and the dialog measures are
// plain functions and are checked without files. The Importacao fixture gives the other tests a
// source folder, a target path and helpers that write solid pictures of known size and bands.
// Results are checked through the returned paths and, in several tests, by listing the target
// folder, where a leftover file would show.
TEST(ImportacaoFiguras, SizeRule) {
  struct Caso {
    Tamanho origem, esperado;
  };
  // The box is 245 by 165. One factor serves both sides and the products are cut, not rounded:
  // 1000x500 takes 0.245, and 122.5 becomes 122. For 700x330 the factor 0.35 has no exact double,
  // so 700 times it falls just under 245 and gives 244. A picture already inside the box is not
  // enlarged, and 2000x5 ends with height 0.
  for (const Caso& c : {Caso{{1000, 500}, {245, 122}}, Caso{{4000, 3000}, {220, 165}},
                        Caso{{3000, 4000}, {123, 165}}, Caso{{1920, 1080}, {244, 137}},
                        Caso{{700, 330}, {244, 115}}, Caso{{490, 330}, {245, 165}},
                        Caso{{246, 165}, {245, 164}}, Caso{{245, 165}, {245, 165}},
                        Caso{{200, 100}, {200, 100}}, Caso{{2000, 5}, {245, 0}}}) {
    EXPECT_EQ(tamanho_importado(c.origem), c.esperado)
        << c.origem.largura << "x" << c.origem.altura;
  }
}

class Importacao : public teste::TesteComPastas {
 protected:
  fs::path fontes = pastas.raiz() / "fontes";
  // The fixture does not create this folder, so the import has to make it, parents included.
  fs::path destino = pastas.raiz() / "figuras" / "animais";
  Importacao() { fs::create_directories(fontes); }

  // libvips picks the file format from the extension in `nome`, so the name decides what kind of
  // source is tested.
  fs::path salvar(const std::string& nome, const VImage& img) {
    const fs::path p = fontes / nome;
    img.write_to_file(p.c_str());
    return p;
  }
  // The number of values sets the number of bands. Adding constants gives a float image in
  // libvips, hence the cast back to 8 bits before saving.
  static VImage cor(int w, int h, std::vector<double> valores) {
    return (VImage::black(w, h, VImage::option()->set("bands", static_cast<int>(valores.size()))) +
            valores)
        .cast(VIPS_FORMAT_UCHAR);
  }
};

// The source dialog's sizes follow the screen, its buttons the screen height.
TEST(ImportacaoFiguras, DialogSizes) {
  EXPECT_EQ(medidas_dialogo_importacao(1920, 1080),
            (MedidasDialogoImportacao{480, 270, 720, 405, 216, 45, 11, 18, 13, 16, 15}));
  // A small screen meets lower limits: a quarter of 1024x768 would be 256 by 192, but the first
  // pair stays at 420 by 240.
  EXPECT_EQ(medidas_dialogo_importacao(1024, 768),
            (MedidasDialogoImportacao{420, 240, 302, 264, 180, 36, 9, 14, 11, 13, 12}));
  EXPECT_EQ(medidas_dialogo_importacao(2560, 1440),
            (MedidasDialogoImportacao{640, 360, 960, 540, 288, 60, 15, 24, 18, 22, 20}));
  // The experiments browser's result dialog: w, h, heading and text fonts,
  // "OK" w, h and radius, space above the heading and around "OK".
  EXPECT_EQ(medidas_resultado_importacao(1920, 1080),
            (MedidasResultadoImportacao{480, 160, 21, 15, 135, 45, 11, 25, 24}));
  // A quarter of 1366 is 341, yet the width stays at 400. "OK" likewise stays 100 wide, where an
  // eighth of 768 would give 96.
  EXPECT_EQ(medidas_resultado_importacao(1366, 768),
            (MedidasResultadoImportacao{400, 160, 15, 12, 100, 34, 8, 18, 17}));
  EXPECT_EQ(medidas_resultado_importacao(2560, 1440),
            (MedidasResultadoImportacao{640, 205, 28, 20, 180, 60, 15, 34, 32}));
}

TEST_F(Importacao, ConvertsEveryKindToASmallJpegAt72Dpi) {
  // copy() changes the interpretation tag and leaves the pixels alone. With sRGB set, the fourth
  // band is alpha, here 0, so the red is fully transparent.
  const auto png_alfa = salvar("alfa.png", cor(1000, 500, {200, 10, 10, 0}).copy(
                                               VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB)));
  const auto cinza = salvar("cinza.png", cor(300, 300, {128}).copy(
                                             VImage::option()->set("interpretation", VIPS_INTERPRETATION_B_W)));
  // The same four bands tagged CMYK are inks, so the import must convert them to RGB and not drop
  // the fourth as alpha.
  const auto cmyk = salvar("cmyk.jpg", cor(4000, 3000, {0, 255, 255, 0}).copy(
                                           VImage::option()->set("interpretation", VIPS_INTERPRETATION_CMYK)));
  const auto pequena = salvar("pequena.bmp", cor(200, 100, {0, 0, 200}).copy(
                                                 VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB)));
  const ResultadoImportacao r = converter_e_importar({png_alfa, cinza, cmyk, pequena}, destino);
  EXPECT_EQ(r.falhas, 0) << r.primeiro_erro;
  // An assertion that stops the test, because the loop below indexes four paths.
  ASSERT_EQ(r.escritas.size(), 4u);
  struct Esperado {
    const char* nome;
    int w, h;
  };
  // Same order as the sources. The grey 300x300 is limited by height: 165/300 is 0.55, giving 165
  // on both sides.
  const Esperado esperados[] = {{"alfa.jpg", 245, 122}, {"cinza.jpg", 165, 165},
                                {"cmyk.jpg", 220, 165}, {"pequena.jpg", 200, 100}};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(r.escritas[i], destino / esperados[i].nome);
    VImage saida = VImage::new_from_file(r.escritas[i].c_str());
    EXPECT_EQ(saida.width(), esperados[i].w) << esperados[i].nome;
    EXPECT_EQ(saida.height(), esperados[i].h);
    EXPECT_EQ(saida.bands(), 3);
    // libvips keeps resolution in pixels per millimetre, so 25.4 turns it into dots per inch.
    EXPECT_NEAR(saida.xres() * 25.4, 72.0, 0.01);
  }
  // Transparency is dropped, not blended: the hidden red shows.
  const auto pixel = VImage::new_from_file(r.escritas[0].c_str()).getpoint(100, 60);
  // The source red is 200; the margin down to 150 allows for JPEG loss.
  EXPECT_GT(pixel[0], 150);
  EXPECT_EQ(std::distance(fs::directory_iterator(destino), {}), 4);  // no temporaries
}

TEST_F(Importacao, TakenNamesAreNumberedAndFailuresCountedWithTheFirstReason) {
  const auto gato = salvar("gato.png", cor(50, 40, {1, 2, 3}));
  const auto gato_jpeg = salvar("gato.jpeg", cor(50, 40, {1, 2, 3}));
  // Shrinking 2000x5 to the box leaves a height of 0, so this readable picture still fails.
  const auto fino = salvar("fino.png", cor(2000, 5, {9, 9, 9}));
  std::ofstream(fontes / "texto.png") << "not a picture";
  // Failures sit between the good sources to show that they use up no number and do not stop the
  // ones after them.
  const auto r = converter_e_importar(
      {gato, gato, fino, fontes / "texto.png", gato, gato_jpeg, fontes / "sumiu.png"}, destino);
  std::vector<std::string> nomes;
  for (const auto& p : r.escritas) nomes.push_back(p.filename().string());
  // gato.jpeg has the same stem as gato.png, so it competes for gato.jpg too and becomes the
  // fourth name.
  EXPECT_EQ(nomes, (std::vector<std::string>{"gato.jpg", "gato_1.jpg", "gato_2.jpg", "gato_3.jpg"}));
  EXPECT_EQ(r.falhas, 3);
  EXPECT_TRUE(r.primeiro_erro.starts_with("fino.png: ")) << r.primeiro_erro;
  EXPECT_EQ(std::distance(fs::directory_iterator(destino), {}), 4);
}

// A JPEG header followed by garbage decodes to a grey picture if damage is
// tolerated; the import refuses it and says why in the user's words (here
// the key, no catalogue being loaded).
TEST_F(Importacao, ADamagedJpegIsRefusedWithItsReason) {
  const std::vector<uint8_t> boa =
      imagem::codificar_jpeg(imagem::ImagemRgb::preenchida({64, 48}, {200, 30, 30}), 90);
  std::string bytes(boa.begin(), boa.end());
  // FF DA is the JPEG marker that starts a scan; the compressed picture data follows its header.
  const size_t sos = bytes.find("\xFF\xDA");
  ASSERT_NE(sos, std::string::npos);
  // The two bytes after the marker hold the header's length, high byte first, counting themselves.
  // A length of 00 0C puts the data at sos + 14. The casts to uint8_t keep a byte above 7F from
  // turning negative.
  const size_t dados =
      sos + 2 + (static_cast<uint8_t>(bytes[sos + 2]) << 8 | static_cast<uint8_t>(bytes[sos + 3]));
  bytes.resize(dados);
  // A fixed seed and wrapping 32-bit arithmetic give the same garbage on each run.
  uint32_t x = 12345;
  for (int i = 0; i < 3000; ++i)
    bytes.push_back(static_cast<char>((x = x * 1103515245 + 12345) >> 24));
  std::ofstream(fontes / "lixo.jpg", std::ios::binary) << bytes;
  // The untouched bytes of the same JPEG must pass, which ties the refusal to the damage and not
  // to the encoder.
  std::ofstream(fontes / "inteira.jpg", std::ios::binary) << std::string(boa.begin(), boa.end());

  const auto r = converter_e_importar({fontes / "lixo.jpg", fontes / "inteira.jpg"}, destino);
  EXPECT_EQ(r.falhas, 1);
  EXPECT_EQ(r.primeiro_erro, "lixo.jpg: editor.motivo_danificada");
  ASSERT_EQ(r.escritas.size(), 1u);
  EXPECT_EQ(r.escritas[0].filename(), "inteira.jpg");
}

// A name that is not UTF-8 would be written but never listed.
TEST_F(Importacao, ANameThatIsNotUtf8GetsOneTheGalleryLists) {
  const fs::path latin1 = fontes / "ma\xe7\xe3.png";
  fs::rename(salvar("ma.png", cor(50, 40, {1, 2, 3})), latin1);
  const auto r = converter_e_importar({latin1}, destino);
  ASSERT_EQ(r.escritas.size(), 1u) << r.primeiro_erro;
  // Each of the two invalid bytes becomes one replacement character.
  EXPECT_EQ(r.escritas[0].filename(), "ma\uFFFD\uFFFD.jpg");
  EXPECT_EQ(dados::listar_arquivos(destino, EXTS_IMG),
            std::vector<std::string>{"ma\uFFFD\uFFFD.jpg"});
}

TEST_F(Importacao, FolderImportListsPicturesOnlyAndAFifoDoesNotHang) {
  for (const char* n : {"b.png", "B.PNG", "a.JPEG", "nota.txt", ".png"}) {
    std::ofstream(fontes / n) << "x";
  }
  // A folder with a picture's extension is listed by name and fails later, at conversion.
  fs::create_directories(fontes / "sub.png");
  fs::create_directories(fontes / "funda");
  std::ofstream(fontes / "funda" / "z.png") << "x";
  // Opening a FIFO for reading blocks until a writer comes, and none does here.
  ASSERT_EQ(mkfifo((fontes / "x.png").c_str(), 0600), 0);
  const auto lista = figuras_da_pasta(fontes);
  std::vector<std::string> nomes;
  for (const auto& p : lista) nomes.push_back(p.filename().string());
  // Capitals sort first, as in byte order. ".png" is left out: std::filesystem takes a leading dot
  // as part of the stem, so it has no extension. funda/z.png shows that subfolders are not
  // searched.
  EXPECT_EQ(nomes, (std::vector<std::string>{"B.PNG", "a.JPEG", "b.png", "sub.png", "x.png"}));
  const auto r = converter_e_importar(lista, destino);  // every one fails, none blocks
  EXPECT_EQ(r.falhas, 5);
  EXPECT_TRUE(r.escritas.empty());
  // A missing folder throws, so it cannot be mistaken for one without pictures.
  EXPECT_THROW(figuras_da_pasta(fontes / "sumiu"), fs::filesystem_error);
}

}  // namespace
}  // namespace vorelian::telas
