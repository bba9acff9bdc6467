// The example import of start-up: when it runs and sets its flag, pictures that
// replace nothing, packages in name order, and a failure tried again next start.
#include "shell/exemplos.h"

#include <gtest/gtest.h>

#include "comum/arquivo.h"
#include "fundacao/configuracao.h"
#include "fundacao/instalacao_teste.h"
#include "plataforma/zip/zip.h"

namespace vorelian {
namespace {

namespace fs = std::filesystem;
using nlohmann::ordered_json;

// Each test gets its own fixture object and therefore its own store. The helpers build the example
// tree on disk, and the tests then check the store, the picture folder and the configuration.
class Exemplos : public teste::TesteComInstalacao {
 protected:
  fs::path exemplos() const { return PASTA_BASE() / "exemplos"; }

  // Writes an archive of (name, content) entries, creating its folder.
  static void gravar_zip(const fs::path& caminho,
                         const std::vector<std::pair<std::string, std::string>>& entradas) {
    plataforma::zip::EscritorZip escritor;
    for (const auto& [nome, conteudo] : entradas) escritor.adicionar(nome, conteudo);
    fs::create_directories(caminho.parent_path());
    comum::escrever_atomico(caminho, escritor.concluir());
  }

  // The document goes into the archive as raw text and is never parsed here, so a test can ship
  // broken JSON inside a well-formed zip.
  void pacote(const std::string& ambiente, const std::string& arquivo,
              const std::string& documento) {
    gravar_zip(exemplos() / ambiente / arquivo, {{"experimento.json", documento}});
  }

  // Names come back in the store's own order. The "-" fallback keeps an entry with no name apart
  // from one whose name is "".
  std::vector<std::string> nomes(const std::string& ambiente) {
    std::vector<std::string> saida;
    for (const auto& r : loja.listar(ambiente)) saida.push_back(r.value("nome", "-"));
    return saida;
  }

  // A missing key reads as false too, so tests that need to prove nothing was written check for
  // the configuration file itself.
  bool flag() { return ler_config().value("exemplos_importados", false); }

  // Initialised after the base class constructor but before GoogleTest calls SetUp(), so both
  // folder paths must already be resolvable at construction.
  dados::Gerenciador loja{{PASTA_DADOS(), PASTA_FIGURAS()}};
};

TEST_F(Exemplos, DoesNothingOnceTheFlagIsSet) {
  alterar_config("exemplos_importados", true);
  pacote("aula", "a.vorx", R"({"nome": "A"})");
  importar_exemplos_se_necessario(loja, exemplos());
  // With the flag set, not even the empty picture folder is created, unlike a run that finds
  // nothing to import.
  EXPECT_FALSE(fs::exists(PASTA_FIGURAS()));
  EXPECT_TRUE(nomes("aula").empty());
}

// Closing the program stops the import: the flag stays unset and the next
// start installs what was left.
TEST_F(Exemplos, AStoppedImportLeavesTheFlagUnsetForTheNextStart) {
  gravar_zip(exemplos() / "figuras.zip", {{"a.png", "A"}, {"b.png", "B"}});
  pacote("aula", "a.vorx", R"({"nome": "A"})");
  std::stop_source parar;
  // Stopping before the call keeps the test free of timing: the import sees the request from its
  // first check.
  parar.request_stop();
  // A stop counts as success, not as a failure. is_empty throws on a missing path, so the next
  // check also requires the folder to exist.
  EXPECT_TRUE(importar_exemplos_na_partida(loja, exemplos(), parar.get_token()));
  EXPECT_TRUE(fs::is_empty(PASTA_FIGURAS()));
  EXPECT_TRUE(nomes("aula").empty());
  EXPECT_FALSE(flag());

  EXPECT_TRUE(importar_exemplos_na_partida(loja, exemplos()));
  EXPECT_EQ(nomes("aula"), std::vector<std::string>{"A"});
  EXPECT_TRUE(fs::exists(PASTA_FIGURAS() / "b.png"));
  EXPECT_TRUE(flag());
}

TEST_F(Exemplos, NothingToImportLeavesTheFlagUnset) {
  importar_exemplos_se_necessario(loja, exemplos());
  EXPECT_TRUE(fs::is_directory(PASTA_FIGURAS()));
  EXPECT_FALSE(fs::exists(caminho_config()));

  pacote("aula", "ruim.vorx", "{nome");
  // Written directly because this file must not be an archive at all; the pacote call above has
  // already created the folder.
  comum::escrever_atomico(exemplos() / "aula" / "lixo.vorx", "não é zip");
  // Called without the start-up wrapper, so an exception escaping from a damaged package would
  // fail the test.
  importar_exemplos_se_necessario(loja, exemplos());
  EXPECT_FALSE(fs::exists(caminho_config()));
}

TEST_F(Exemplos, PicturesGoToTheTopOfThePictureFolderWithoutReplacingAny) {
  fs::create_directories(PASTA_FIGURAS());
  comum::escrever_atomico(PASTA_FIGURAS() / "cao.jpg", "do usuário");
  alterar_config("idioma", "en");
  // Folders inside the archive are dropped, so both gato.png entries compete for one name and the
  // first wins. The folder entry, the text file and the bare ".png" are left out, while the
  // upper-case extension is accepted with its spelling kept.
  gravar_zip(exemplos() / "figuras.zip", {{"animais/gato.png", "primeiro"},
                                          {"outros/gato.png", "segundo"},
                                          {"animais/", ""},
                                          {"leia.txt", "texto"},
                                          {"GRANDE.PNG", "maiúsculo"},
                                          {".png", "sem extensão"},
                                          {"cao.jpg", "do exemplo"},
                                          {"f.webp", "w"}});
  importar_exemplos_se_necessario(loja, exemplos());

  // A set, because directory_iterator gives no fixed order.
  std::set<std::string> copiadas;
  for (const auto& e : fs::directory_iterator(PASTA_FIGURAS()))
    copiadas.insert(e.path().filename().string());
  EXPECT_EQ(copiadas, (std::set<std::string>{"gato.png", "GRANDE.PNG", "cao.jpg", "f.webp"}));
  EXPECT_EQ(comum::ler_arquivo(PASTA_FIGURAS() / "gato.png"), "primeiro");
  EXPECT_EQ(comum::ler_arquivo(PASTA_FIGURAS() / "cao.jpg"), "do usuário");
  EXPECT_TRUE(flag());
  EXPECT_EQ(ler_config()["idioma"], "en");  // the other settings survive
}

TEST_F(Exemplos, EveryPictureAlreadyThereStillSetsTheFlag) {
  fs::create_directories(PASTA_FIGURAS());
  comum::escrever_atomico(PASTA_FIGURAS() / "a.png", "meu");
  gravar_zip(exemplos() / "figuras.zip", {{"a.png", "exemplo"}});
  importar_exemplos_se_necessario(loja, exemplos());
  // Nothing was copied, yet the archive held a usable picture, and that is enough to finish the
  // import.
  EXPECT_TRUE(flag());
  EXPECT_EQ(comum::ler_arquivo(PASTA_FIGURAS() / "a.png"), "meu");
}

TEST_F(Exemplos, PackagesInstallInNameOrderSkippingKnownNamesAndBadPackages) {
  loja.criar("aula", "Existente");
  loja.criar("pesquisa", "");
  // Written before A.VORX, so creation order differs from name order.
  pacote("aula", "b.vorx", R"({"nome": "Beta", "id": "exemplo-beta"})");
  pacote("aula", "A.VORX", R"({"nome": "Alfa"})");
  pacote("aula", "c.vorx", R"({"nome": "Alfa"})");  // same name as an earlier package
  pacote("aula", "d.vorx", R"({"nome": "Existente"})");
  pacote("aula", "e.vorx", "[1]");  // damaged
  // Balanced brackets are valid JSON, but nested 100,000 deep they could exhaust the stack of
  // recursive code; the package must be skipped without a crash.
  pacote("aula", "f.vorx", std::string(100000, '[') + std::string(100000, ']'));  // damaged
  // 1e400 is beyond the range of a double (about 1.8e308), so the JSON library rejects the number
  // although its syntax is valid.
  pacote("aula", "g.vorx", R"({"nome": "Gama", "n": 1e400})");                    // damaged
  comum::escrever_atomico(exemplos() / "aula" / "notas.txt", "ignorado");
  pacote("pesquisa", "x.vorx", R"({"nome": "Existente"})");  // other environment: installed
  pacote("pesquisa", "y.vorx", R"({"fases": []})");          // no name, and "" exists: skipped

  EXPECT_TRUE(importar_exemplos_na_partida(loja, exemplos()));
  // Existente was there first, A.VORX then adds Alfa and b.vorx adds Beta; c.vorx and d.vorx
  // repeat names already held.
  EXPECT_EQ(nomes("aula"), (std::vector<std::string>{"Existente", "Alfa", "Beta"}));
  EXPECT_EQ(nomes("pesquisa"), (std::vector<std::string>{"", "Existente"}));
  EXPECT_TRUE(flag());
  // An example keeps the id it ships with, so every machine holds it under one id.
  EXPECT_EQ(loja.listar("aula")[2]["id"], "exemplo-beta");
}

TEST_F(Exemplos, AFailureIsReportedAndTheNextStartTriesAgain) {
  pacote("aula", "a.vorx", R"({"nome": "A"})");
  // An empty file is not valid JSON, so the failure comes from the store and not from the package.
  comum::escrever_atomico(PASTA_DADOS() / "experimentos_aula.json", "");
  EXPECT_THROW(importar_exemplos_se_necessario(loja, exemplos()), dados::ErroLoja);

  ::testing::internal::CaptureStderr();
  // The wrapper turns the exception seen above into a false result and a message on stderr.
  EXPECT_FALSE(importar_exemplos_na_partida(loja, exemplos()));
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("example import failed"),
            std::string::npos);
  EXPECT_FALSE(flag());

  // Removing the bad file clears the cause; the same store object then succeeds without being
  // rebuilt.
  fs::remove(PASTA_DADOS() / "experimentos_aula.json");
  EXPECT_TRUE(importar_exemplos_na_partida(loja, exemplos()));
  EXPECT_EQ(nomes("aula"), std::vector<std::string>{"A"});
  EXPECT_TRUE(flag());
}

}  // namespace
}  // namespace vorelian
