// Private font registration: which files of the folder reach fontconfig.
#include <gtest/gtest.h>

#include <fontconfig/fontconfig.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "plataforma/sistema/fontes.h"
#include "suporte/pastas_teste.h"

namespace vorelian::sistema {
namespace {

namespace fs = std::filesystem;

// Copies of one real font are placed in a test folder under different names, the folder is
// registered, and fontconfig's application set is read back to see which paths arrived. That set
// belongs to the whole process, so the tests look for particular paths instead of comparing its
// full contents.
const fs::path INTER = "/usr/share/fonts/opentype/inter/Inter-Regular.otf";

// The files fontconfig holds as this application's own fonts.
std::set<std::string> fontes_da_aplicacao() {
  std::set<std::string> arquivos;
  FcFontSet* conjunto = FcConfigGetFonts(FcConfigGetCurrent(), FcSetApplication);
  for (int i = 0; conjunto != nullptr && i < conjunto->nfont; ++i) {
    FcChar8* arquivo = nullptr;
    // The returned string belongs to the pattern, so it is copied into the set and not freed here.
    if (FcPatternGetString(conjunto->fonts[i], FC_FILE, 0, &arquivo) == FcResultMatch) {
      arquivos.insert(reinterpret_cast<const char*>(arquivo));
    }
  }
  return arquivos;
}

using Fontes = teste::TesteComPastas;

TEST_F(Fontes, RegistersTrueTypeAndOpenTypeFilesOfTheFolderOnly) {
  const fs::path pasta = pastas.instalacao() / "fontes";
  fs::create_directories(pasta / "sub");
  fs::copy_file(INTER, pasta / "Maiusculas.OTF");
  fs::copy_file(INTER, pasta / "fonte.ttf");
  fs::copy_file(INTER, pasta / "fonte.woff2");
  fs::copy_file(INTER, pasta / "sub" / "aninhada.otf");
  std::ofstream(pasta / "quebrada.ttf") << "not a font";

  // Two of the five files count: the .ttf and the .OTF, whose capitals must not matter. The others
  // fail by extension, by lying in a subfolder, or by not containing a font.
  EXPECT_EQ(registrar_fontes_privadas(pasta), 2);
  const auto registradas = fontes_da_aplicacao();
  EXPECT_TRUE(registradas.contains((pasta / "Maiusculas.OTF").string()));
  EXPECT_TRUE(registradas.contains((pasta / "fonte.ttf").string()));
  EXPECT_FALSE(registradas.contains((pasta / "fonte.woff2").string()));
  EXPECT_FALSE(registradas.contains((pasta / "sub" / "aninhada.otf").string()));
}

TEST_F(Fontes, MissingFolderRegistersNothing) {
  EXPECT_EQ(registrar_fontes_privadas(pastas.instalacao() / "nenhuma"), 0);
}

}  // namespace
}  // namespace vorelian::sistema
