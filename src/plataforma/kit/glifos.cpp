// FreeType rendering of symbol glyphs; see glifos.h.
//
// Fonts are found through fontconfig: the family "Symbola" when it covers the
// character, otherwise any outline font whose character set holds it. Faces
// stay open for the life of the process (a handful at most) and are used on
// the user-interface thread only.
#include "plataforma/kit/glifos.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <map>
#include <string>

namespace vorelian::kit {
namespace {

// The path of an installed outline font holding `simbolo`, or "" when none.
std::string arquivo_fonte_para(char32_t simbolo) {
  FcPattern* padrao = FcPatternCreate();
  FcCharSet* conjunto = FcCharSetCreate();
  FcCharSetAddChar(conjunto, simbolo);
  FcPatternAddCharSet(padrao, FC_CHARSET, conjunto);
  FcPatternAddString(padrao, FC_FAMILY, reinterpret_cast<const FcChar8*>("Symbola"));
  FcPatternAddBool(padrao, FC_SCALABLE, FcTrue);
  FcConfigSubstitute(nullptr, padrao, FcMatchPattern);
  FcDefaultSubstitute(padrao);
  FcResult resultado;
  FcFontSet* conjunto_fontes = FcFontSort(nullptr, padrao, FcTrue, nullptr, &resultado);
  std::string caminho;
  for (int i = 0; conjunto_fontes && i < conjunto_fontes->nfont && caminho.empty(); ++i) {
    FcPattern* f = conjunto_fontes->fonts[i];
    FcCharSet* cs = nullptr;
    FcChar8* arquivo = nullptr;
    FcBool escalavel = FcFalse;
    if (FcPatternGetCharSet(f, FC_CHARSET, 0, &cs) == FcResultMatch &&
        FcCharSetHasChar(cs, simbolo) &&
        FcPatternGetBool(f, FC_SCALABLE, 0, &escalavel) == FcResultMatch && escalavel &&
        FcPatternGetString(f, FC_FILE, 0, &arquivo) == FcResultMatch) {
      caminho = reinterpret_cast<const char*>(arquivo);
    }
  }
  if (conjunto_fontes) FcFontSetDestroy(conjunto_fontes);
  FcCharSetDestroy(conjunto);
  FcPatternDestroy(padrao);
  return caminho;
}

class Faces {
 public:
  // The open face of `arquivo`, opening it on first use; nullptr on failure.
  FT_Face face(const std::string& arquivo) {
    if (!biblioteca_ && FT_Init_FreeType(&biblioteca_) != 0) return nullptr;
    auto it = faces_.find(arquivo);
    if (it != faces_.end()) return it->second;
    FT_Face f = nullptr;
    if (FT_New_Face(biblioteca_, arquivo.c_str(), 0, &f) != 0) f = nullptr;
    faces_[arquivo] = f;
    return f;
  }

 private:
  FT_Library biblioteca_ = nullptr;
  std::map<std::string, FT_Face> faces_;  // nullptr for a file that failed to open
};

Faces& faces() {
  static Faces* f = new Faces;  // lives to the end of the process, like Tk's fonts
  return *f;
}

}  // namespace

std::optional<ImagemGlifo> renderizar_simbolo(char32_t simbolo, int tamanho_px, Rgb cor,
                                              int altura_linha, int ascendente) {
  if (tamanho_px <= 0 || altura_linha <= 0) return std::nullopt;
  static std::map<char32_t, std::string> arquivos;
  auto it = arquivos.find(simbolo);
  if (it == arquivos.end()) it = arquivos.emplace(simbolo, arquivo_fonte_para(simbolo)).first;
  if (it->second.empty()) return std::nullopt;
  FT_Face face = faces().face(it->second);
  if (!face || FT_Set_Pixel_Sizes(face, 0, tamanho_px) != 0) return std::nullopt;
  const FT_UInt indice = FT_Get_Char_Index(face, simbolo);
  if (indice == 0 || FT_Load_Glyph(face, indice, FT_LOAD_RENDER) != 0) return std::nullopt;

  const FT_GlyphSlot g = face->glyph;
  const FT_Bitmap& bm = g->bitmap;
  ImagemGlifo img;
  img.largura = std::max<int>(static_cast<int>(g->advance.x >> 6), g->bitmap_left + bm.width);
  img.altura = altura_linha;
  if (img.largura <= 0) return std::nullopt;
  img.rgba.assign(static_cast<size_t>(img.largura) * img.altura * 4, 0);
  for (int y = 0; y < img.altura; ++y) {
    for (int x = 0; x < img.largura; ++x) {
      uint8_t* p = &img.rgba[(static_cast<size_t>(y) * img.largura + x) * 4];
      p[0] = cor.r, p[1] = cor.g, p[2] = cor.b;
    }
  }
  for (unsigned int linha = 0; linha < bm.rows; ++linha) {
    const int y = ascendente - g->bitmap_top + static_cast<int>(linha);
    if (y < 0 || y >= img.altura) continue;
    for (unsigned int col = 0; col < bm.width; ++col) {
      const int x = g->bitmap_left + static_cast<int>(col);
      if (x < 0 || x >= img.largura) continue;
      const uint8_t cobertura = bm.buffer[linha * bm.pitch + col];
      img.rgba[(static_cast<size_t>(y) * img.largura + x) * 4 + 3] = cobertura;
    }
  }
  return img;
}

}  // namespace vorelian::kit
