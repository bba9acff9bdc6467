// Picture paths as stored (relative, with slashes) and as handed out (absolute in
// this machine's picture folder).
#include "dados/caminhos_figuras.h"

#include "dados/erro_loja.h"

#include <gtest/gtest.h>

namespace vorelian::dados {
namespace {

using nlohmann::ordered_json;

// An installation whose own path contains "/figuras/", to show that a local
// path is never cut at the wrong segment.
const std::string P = "/srv/figuras/lab/figuras";
const CaminhosFiguras caminhos(P);

TEST(CaminhosFiguras, StoredFormIsRelativeWithSlashes) {
  const std::vector<std::pair<std::string, std::string>> casos = {
      {P + "/gato.png", "gato.png"},
      {P + "/animais/gato.png", "animais/gato.png"},
      {P + "/../../fotos/gato.png", "../../fotos/gato.png"},
      {"/srv/fotos/gato.png", "../../../fotos/gato.png"},
      {"C:\\Users\\x\\figuras\\animais\\gato.png", "gato.png"},  // no relative path from here
      {"\\\\servidor\\lab\\gato.png", "gato.png"},
      {"animais\\gato.png", "animais\\gato.png"},  // relative: left as it is
      {"", ""},
  };
  for (const auto& [caminho, esperado] : casos)
    EXPECT_EQ(caminhos.relativo(caminho), esperado) << caminho;
}

TEST(CaminhosFiguras, HandedOutFormIsAbsoluteInTheLocalPictureFolder) {
  const std::vector<std::pair<std::string, std::string>> casos = {
      {"gato.png", P + "/gato.png"},
      {"animais/gato.png", P + "/animais/gato.png"},
      {"animais\\gato.png", P + "/animais/gato.png"},
      {"../../fotos/gato.png", P + "/../../fotos/gato.png"},
      {P + "/animais/gato.png", P + "/animais/gato.png"},  // already local: as it is
      {"D:\\antigo\\figuras\\animais\\gato.png", P + "/animais/gato.png"},
      {"D:/antigo/figuras/animais/gato.png", P + "/animais/gato.png"},
      {"D:\\fotos\\gato.png", P + "/gato.png"},
      {"D:\\Antigo\\Figuras\\animais\\gato.png", P + "/gato.png"},  // case counts
      {"\\\\servidor\\lab\\figuras\\gato.png", P + "/gato.png"},
      {"/outra/instalacao/figuras/a/figuras/b.png", P + "/a/figuras/b.png"},  // first occurrence
      {"/home/fotos/gato.png", P + "/gato.png"},
      {"", ""},
  };
  for (const auto& [caminho, esperado] : casos)
    EXPECT_EQ(caminhos.absoluto(caminho), esperado) << caminho;
}

TEST(CaminhosFiguras, RecordConversionsTouchOnlyStimuliAndCopyDeeply) {
  const ordered_json original = {{"nome", "X"},
                                 {"fases",
                                  {{{"estimulos", {P + "/animais/gato.png", ""}},
                                    {"figura_fixa", "gato.png"},
                                    {"pasta_figuras", P}},
                                   {{"esquema", "CRF"}}}}};
  const ordered_json relativo = caminhos.para_relativo(original);
  EXPECT_EQ(relativo["fases"][0]["estimulos"], ordered_json({"animais/gato.png", ""}));
  EXPECT_EQ(relativo["fases"][0]["figura_fixa"], "gato.png");
  EXPECT_EQ(relativo["fases"][0]["pasta_figuras"], P);
  EXPECT_EQ(relativo["fases"][1],
            ordered_json({{"esquema", "CRF"}, {"estimulos", ordered_json::array()}}));
  EXPECT_EQ(caminhos.para_absoluto(relativo)["fases"][0], original["fases"][0]);
  EXPECT_EQ(original["fases"][1].size(), 1u);  // input untouched

  const ordered_json sem_fases = {{"nome", "Y"}};
  EXPECT_EQ(caminhos.para_absoluto(sem_fases), sem_fases);
  EXPECT_THROW(caminhos.para_absoluto({{"fases", {1}}}), ErroLoja);
}

}  // namespace
}  // namespace vorelian::dados
