// Unpacking a release archive beside an installation: only program files of
// a newer release, the one offered, with their modes, in a preparation
// folder of their own; anything else refuses the whole archive, says why
// and leaves nothing behind.
#include "atualizacao/versao_programa.h"

#include <gtest/gtest.h>

#include <cstring>

#include "atualizacao/instalador.h"
#include "atualizacao/versao_teste.h"
#include "comum/arquivo.h"
#include "fundacao/versao.h"
#include "suporte/disco_cheio.h"
#include "suporte/pastas_teste.h"

namespace vorelian::atualizacao {
namespace {

namespace fs = std::filesystem;
using teste::ArquivoVersao;
using Tipo = teste::ArquivoVersao::Tipo;

TEST(ArquivoDePrograma, ProgramFilesOnlyNeverTheUsersDataOrAnEscapeWhateverTheCase) {
  for (const char* nome :
       {"vorelian", "libvorelian-http.so", "icone.png", "dados/idiomas/pt.json",
        "dados/fontes/Inter-Regular.otf", "DADOS/Idiomas/pt.json", "manual/Manual_Vorelian.pdf",
        "exemplos/aula/demo.vorx", "exemplos/figuras.zip", "versao.txt"})
    EXPECT_TRUE(arquivo_de_programa(nome)) << nome;
  for (const char* nome :
       {"", "/etc/passwd", "../vorelian", "manual/../../x", "a//b", "./vorelian", "manual/.",
        "a\\b", "linha\nnova", "dados/config.json", "dados/experimentos/aula/x.json",
        "dados/idiomas", "figuras/a.jpg", "instrucoes/x.png", "textos_entre_fases/t.txt",
        "servidor/banco.sqlite", "configuracao_instalacao.json",
        ".vorelian-atualizacao-abc/vorelian", ".vorelian-instancia",
        // What a case-insensitive file system takes for the user's data.
        "Figuras/a.jpg", "DADOS/config.json", "Configuracao_instalacao.json",
        "Servidor/banco.sqlite", "INSTRUCOES/x.png", "Textos_Entre_Fases/t.txt",
        "dados/Experimentos/x.json",
        "\xC5\xBF"
        "ervidor/banco.sqlite",  // "ſervidor": upper-cased, SERVIDOR
        ".Vorelian-Instancia"})
    EXPECT_FALSE(arquivo_de_programa(nome)) << nome;

  for (const char* pasta : {"dados", "Dados", "dados/idiomas", "manual", "exemplos/aula"})
    EXPECT_TRUE(pasta_de_programa(pasta)) << pasta;
  for (const char* pasta :
       {"figuras", "Figuras", "dados/experimentos", ".vorelian-atualizacao-x", ".."})
    EXPECT_FALSE(pasta_de_programa(pasta)) << pasta;
}

class Desempacotar : public teste::TesteComPastas {
 protected:
  Desempacotar() { fs::create_directories(instalacao()); }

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
  static std::vector<ArquivoVersao> com(ArquivoVersao extra) {
    auto v = teste::versao_minima("#!/bin/sh\n");
    v.push_back(std::move(extra));
    return v;
  }
  // The refusal of `arquivos` offered as `oferecida`; fails the test when
  // they are accepted or leave a folder.
  ErroAtualizacao recusa(const std::vector<ArquivoVersao>& arquivos,
                         const std::string& oferecida = teste::VERSAO_TESTE) {
    try {
      desempacotar_versao(arquivo(arquivos), instalacao(), oferecida);
      ADD_FAILURE() << "accepted";
    } catch (const ErroAtualizacao& e) {
      EXPECT_EQ(preparadas(), 0);
      return e;
    }
    return ErroAtualizacao(FalhaAtualizacao::cancelada, "");
  }
};

TEST_F(Desempacotar, TheProgramFilesLandInAPreparationFolderWithTheirModesAndList) {
  comum::escrever_atomico(instalacao() / "vorelian", "antigo");
  // As "zip -r" writes it: folder entries before their files.
  auto arquivos = teste::versao_minima("#!/bin/sh\n");
  arquivos.insert(arquivos.begin(), {{"dados/", "", false, Tipo::pasta},
                                     {"dados/idiomas/", "", false, Tipo::pasta},
                                     {"manual/", "", false, Tipo::pasta}});
  const fs::path pasta = desempacotar_versao(arquivo(arquivos), instalacao(), teste::VERSAO_TESTE);
  EXPECT_EQ(pasta.parent_path(), instalacao());
  EXPECT_TRUE(pasta.filename().string().starts_with(".vorelian-atualizacao-")) << pasta;
  const fs::path novos = pasta / PASTA_ARQUIVOS;
  EXPECT_EQ(comum::ler_arquivo(novos / "vorelian"), "#!/bin/sh\n");
  EXPECT_EQ(modo(novos / "vorelian"), static_cast<fs::perms>(0755));
  EXPECT_EQ(modo(novos / "dados" / "idiomas" / "pt.json"), static_cast<fs::perms>(0644));
  EXPECT_EQ(comum::ler_arquivo(novos / "manual" / "Manual_Vorelian.pdf"), "manual nova");
  EXPECT_EQ(comum::ler_arquivo(pasta / ARQUIVO_LISTA),
            "versao.txt\nvorelian\nlibvorelian-http.so\ndados/idiomas/pt.json\nmanual/"
            "Manual_Vorelian.pdf\n");
  EXPECT_EQ(comum::ler_arquivo(instalacao() / "vorelian"), "antigo");  // nothing replaced yet
}

TEST_F(Desempacotar, AnythingButAReleaseOfProgramFilesIsRefusedWholeAndSaysWhat) {
  const std::string longo(300, 'x');
  std::string fundo;
  for (int i = 0; i < 40; ++i) fundo += std::string(120, 'p') + "/";
  const struct {
    const char* caso;
    std::vector<ArquivoVersao> arquivos;
    const char* motivo;  // the key the user reads; "" for none
  } casos[] = {
      {"the user's settings", com({"dados/config.json", "{}"}), "atualizacao.recusa_entrada"},
      {"the settings, another case", com({"DADOS/config.json", "{}"}),
       "atualizacao.recusa_entrada"},
      {"the installation settings", com({"Configuracao_instalacao.json", "{}"}),
       "atualizacao.recusa_entrada"},
      {"a picture of the user's", com({"Figuras/a.jpg", "x"}), "atualizacao.recusa_entrada"},
      {"the backend's database", com({"Servidor/banco.sqlite", "x"}), "atualizacao.recusa_entrada"},
      {"a folder of the user's", com({"figuras/", "", false, Tipo::pasta}),
       "atualizacao.recusa_entrada"},
      {"an escape", com({"../fora", "x"}), "atualizacao.recusa_entrada"},
      {"the program's own lock", com({".vorelian-instancia", "x"}), "atualizacao.recusa_entrada"},
      {"a link", com({"manual/leia-me", "/etc/passwd", false, Tipo::link}),
       "atualizacao.recusa_tipo"},
      {"a name too long", com({"manual/" + longo, "x"}), "atualizacao.recusa_nome_longo"},
      {"a path too deep", com({fundo + "x", "x"}), "atualizacao.recusa_nome_longo"},
      {"one file twice, by case", com({"Vorelian", "x"}), "atualizacao.recusa_repetida"},
      {"a file where the release has a folder", com({"manual", "x"}),
       "atualizacao.recusa_repetida"},
      {"a folder where the release has a file", com({"vorelian/x", "x"}),
       "atualizacao.recusa_repetida"},
      {"no executable",
       {{"versao.txt", "99.0"}, {"vorelian", "x", false}},
       "atualizacao.recusa_sem_executavel"},
      {"no version", {{"vorelian", "x", true}}, "atualizacao.recusa_sem_versao"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.caso);
    const ErroAtualizacao e = recusa(c.arquivos);
    EXPECT_EQ(e.falha(), FalhaAtualizacao::pacote_invalido) << e.what();
    EXPECT_EQ(e.motivo().chave, c.motivo) << e.what();
  }
  const fs::path lixo = pastas.raiz() / "lixo.zip";
  comum::escrever_atomico(lixo, "not a zip");
  try {
    desempacotar_versao(lixo, instalacao(), teste::VERSAO_TESTE);
    ADD_FAILURE() << "a file that is no archive was accepted";
  } catch (const ErroAtualizacao& e) {
    EXPECT_EQ(e.falha(), FalhaAtualizacao::pacote_invalido);
  }
  EXPECT_EQ(preparadas(), 0);
}

// A release signed by the project's key but older, or served as another
// version than the one offered, would take the installation back.
TEST_F(Desempacotar, OnlyTheOfferedVersionNewerThanTheRunningOneIsTaken) {
  const std::string atual(VERSION);
  const struct {
    const char* caso;
    std::string versao, oferecida;
    const char* motivo;
  } casos[] = {
      {"older, offered as newer", "1.0.0", "99.0", "atualizacao.recusa_versao_antiga"},
      {"the running version", atual, atual, "atualizacao.recusa_versao_antiga"},
      {"not a version", "v99", "99.0", "atualizacao.recusa_versao_antiga"},
      {"newer, but not the one offered", "99.0", "99.1", "atualizacao.recusa_versao_diferente"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.caso);
    const ErroAtualizacao e =
        recusa(teste::versao_minima("#!/bin/sh\n", "nova", c.versao), c.oferecida);
    EXPECT_EQ(e.falha(), FalhaAtualizacao::versao_recusada) << e.what();
    EXPECT_EQ(e.motivo().chave, c.motivo);
  }
  EXPECT_NO_THROW(desempacotar_versao(
      arquivo(teste::versao_minima("#!/bin/sh\n", "nova", "99.0.0")), instalacao(), "99.0.0"));
}

// The sizes an archive declares, in its local header and its central
// directory, made `tamanho` for the entry `nome` (its data stays).
void declarar_tamanho(const fs::path& zip, const std::string& nome, uint32_t tamanho) {
  std::string bytes = comum::ler_arquivo(zip);
  for (const auto& [assinatura, campo, nome_em] :
       {std::tuple{std::string("PK\x03\x04"), 22, 30}, std::tuple{std::string("PK\x01\x02"), 24, 46}})
    for (size_t i = bytes.find(assinatura); i != std::string::npos; i = bytes.find(assinatura, i + 1))
      if (bytes.compare(i + nome_em, nome.size(), nome) == 0)
        std::memcpy(&bytes[i + campo], &tamanho, sizeof tamanho);  // little-endian, as zip is
  comum::escrever_atomico(zip, bytes);
}

// An entry that holds more than it declares would fill the disk, and the
// user would hear of a disk failure: it is a release this program cannot
// take. The disk here has room for 1 MiB; the entry holds 8.
TEST_F(Desempacotar, AnEntryThatHoldsMoreThanItDeclaresIsAnInvalidRelease) {
  auto arquivos = teste::versao_minima("#!/bin/sh\n");
  arquivos.push_back({"manual/grande.pdf", std::string(8 << 20, '\0')});
  const fs::path z = arquivo(arquivos);
  declarar_tamanho(z, "manual/grande.pdf", 100);
  const teste::DiscoCheio disco(1 << 20);
  try {
    desempacotar_versao(z, instalacao(), teste::VERSAO_TESTE);
    ADD_FAILURE() << "accepted";
  } catch (const ErroAtualizacao& e) {
    EXPECT_EQ(e.falha(), FalhaAtualizacao::pacote_invalido) << e.what();
  }
  EXPECT_EQ(preparadas(), 0);
}

// A full disk, or a folder this user cannot write, is said so, with what
// to do; nothing is left.
TEST_F(Desempacotar, AFullDiskOrAFolderThatCannotBeWrittenIsSaidInTheUsersTerms) {
  auto arquivos = teste::versao_minima("#!/bin/sh\n");
  arquivos.push_back({"manual/grande.pdf", std::string(2 << 20, 'x')});
  {
    const teste::DiscoCheio disco(1 << 20);
    const ErroAtualizacao e = recusa(arquivos);
    EXPECT_EQ(e.falha(), FalhaAtualizacao::disco);
    EXPECT_EQ(e.motivo().chave, "atualizacao.motivo_disco_cheio") << e.what();
  }
  try {
    desempacotar_versao(arquivo(arquivos), teste::pasta_sem_escrita(instalacao()),
                        teste::VERSAO_TESTE);
    ADD_FAILURE() << "unpacked into a folder that cannot be written";
  } catch (const ErroAtualizacao& e) {
    EXPECT_EQ(e.falha(), FalhaAtualizacao::disco);
    EXPECT_EQ(e.motivo().chave, "atualizacao.motivo_somente_leitura") << e.what();
  }
  // A read-only file system is no user's fault.
  EXPECT_EQ(
      motivo_escrita(std::make_error_code(std::errc::read_only_file_system), instalacao()).chave,
      "atualizacao.motivo_sistema_somente_leitura");
}

}  // namespace
}  // namespace vorelian::atualizacao
