// Unpacking a release archive beside an installation: only program files,
// with their modes, in a preparation folder of their own; anything else
// refuses the whole archive and leaves nothing behind.
#include "atualizacao/versao_programa.h"

#include <gtest/gtest.h>

#include "atualizacao/instalador.h"
#include "atualizacao/versao_teste.h"
#include "comum/arquivo.h"
#include "suporte/pastas_teste.h"

namespace vorelian::atualizacao {
namespace {

namespace fs = std::filesystem;
using teste::ArquivoVersao;

TEST(ArquivoDePrograma, ProgramFilesOnlyNeverTheUsersDataOrAnEscape) {
  for (const char* nome : {"vorelian", "libvorelian-http.so", "icone.png", "dados/idiomas/pt.json",
                           "dados/fontes/Inter-Regular.otf", "manual/Manual_Vorelian.pdf",
                           "exemplos/aula/demo.vorx", "exemplos/figuras.zip"})
    EXPECT_TRUE(arquivo_de_programa(nome)) << nome;
  for (const char* nome :
       {"", "/etc/passwd", "../vorelian", "manual/../../x", "a//b", "./vorelian", "manual/.",
        "a\\b", "dados/config.json", "dados/experimentos/aula/x.json", "dados/idiomas",
        "figuras/a.jpg", "instrucoes/x.png", "textos_entre_fases/t.txt", "servidor/banco.sqlite",
        "configuracao_instalacao.json", ".vorelian-atualizacao-abc/vorelian"})
    EXPECT_FALSE(arquivo_de_programa(nome)) << nome;
}

class Desempacotar : public teste::TesteComPastas {
 protected:
  fs::path arquivo(const std::vector<ArquivoVersao>& arquivos) {
    const fs::path z = pastas.raiz() / "versao.zip";
    teste::gravar_versao(z, arquivos);
    return z;
  }
  fs::path instalacao() const { return pastas.instalacao(); }
  static fs::perms modo(const fs::path& p) { return fs::status(p).permissions(); }
  // Preparation folders left in the installation.
  int preparadas() const {
    int n = 0;
    for (const auto& e : fs::directory_iterator(instalacao()))
      n += e.path().filename().string().starts_with(".vorelian-atualizacao");
    return n;
  }
};

TEST_F(Desempacotar, TheProgramFilesLandInAPreparationFolderWithTheirModes) {
  fs::create_directories(instalacao());
  comum::escrever_atomico(instalacao() / "vorelian", "antigo");
  const fs::path pasta = desempacotar_versao(arquivo(teste::versao_minima("#!/bin/sh\n")), instalacao());
  EXPECT_EQ(pasta.parent_path(), instalacao());
  EXPECT_TRUE(pasta.filename().string().starts_with(".vorelian-atualizacao-")) << pasta;
  EXPECT_EQ(comum::ler_arquivo(pasta / "vorelian"), "#!/bin/sh\n");
  EXPECT_EQ(modo(pasta / "vorelian"), static_cast<fs::perms>(0755));
  EXPECT_EQ(modo(pasta / "dados" / "idiomas" / "pt.json"), static_cast<fs::perms>(0644));
  EXPECT_EQ(comum::ler_arquivo(pasta / "manual" / "Manual_Vorelian.pdf"), "manual nova");
  EXPECT_EQ(comum::ler_arquivo(instalacao() / "vorelian"), "antigo");  // nothing replaced yet
}

TEST_F(Desempacotar, AnythingButAReleaseOfProgramFilesIsRefusedWhole) {
  fs::create_directories(instalacao());
  auto com = [](ArquivoVersao extra) {
    auto v = teste::versao_minima("#!/bin/sh\n");
    v.push_back(std::move(extra));
    return v;
  };
  const struct {
    const char* caso;
    std::vector<ArquivoVersao> arquivos;
  } casos[] = {
      {"the user's settings", com({"dados/config.json", "{}"})},
      {"the installation settings", com({"configuracao_instalacao.json", "{}"})},
      {"a picture of the user's", com({"figuras/a.jpg", "x"})},
      {"an escape", com({"../fora", "x"})},
      {"a file where the release has a folder", com({"manual", "x"})},
      {"a folder where the release has a file", com({"vorelian/x", "x"})},
      {"no executable", {{"vorelian", "x", false}, {"manual/m.pdf", "x"}}},
      {"no program", {{"manual/m.pdf", "x"}}},
  };
  for (const auto& c : casos) {
    try {
      desempacotar_versao(arquivo(c.arquivos), instalacao());
      ADD_FAILURE() << c.caso << ": accepted";
    } catch (const ErroAtualizacao& e) {
      EXPECT_EQ(e.falha(), FalhaAtualizacao::pacote_invalido) << c.caso;
    }
    EXPECT_EQ(preparadas(), 0) << c.caso;
  }
  const fs::path lixo = pastas.raiz() / "lixo.zip";
  comum::escrever_atomico(lixo, "not a zip");
  try {
    desempacotar_versao(lixo, instalacao());
    ADD_FAILURE() << "a file that is no archive was accepted";
  } catch (const ErroAtualizacao& e) {
    EXPECT_EQ(e.falha(), FalhaAtualizacao::pacote_invalido);
  }
  EXPECT_EQ(preparadas(), 0);
}

}  // namespace
}  // namespace vorelian::atualizacao
