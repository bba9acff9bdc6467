// Installing a content package from the stand-in backend: pictures never replace
// what is there, experiments go to each target environment, a failure leaves
// everything as it was, and one package is never installed twice at once.
#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "atualizacao/instalados.h"
#include "atualizacao/pacotes.h"
#include "comum/arquivo.h"
#include "dados/gerenciador.h"
#include "fundacao/backend_instalado_teste.h"
#include "fundacao/base.h"
#include "plataforma/zip/zip.h"
#include "suporte/zip_cru.h"

namespace vorelian::atualizacao::pacotes {
namespace {

namespace fs = std::filesystem;
using nlohmann::ordered_json;

// Builds the archive in memory, handing over member names exactly as given, so a test can include
// paths such as "../../fora.jpg".
std::string zip(const std::vector<std::pair<std::string, std::string>>& membros) {
  plataforma::zip::EscritorZip escritor;
  for (const auto& [nome, conteudo] : membros) escritor.adicionar(nome, conteudo);
  return escritor.concluir();
}

// An experiment package named `nome` showing one picture.
std::string vorx(const std::string& nome, const std::string& figura) {
  ordered_json documento = {{"nome", nome},
                            {"fases", ordered_json::array({{{"estimulos", {figura}}}})}};
  // The description sits at the archive's root, which is what makes a mixed package count as one
  // experiment. The picture's content carries `nome`, so equal picture names can still differ in
  // content.
  return zip({{"experimento.json", documento.dump()}, {"figuras/" + figura, "foto " + nome}});
}

// What one installation reported: the progress texts in the order they came, then the outcome
// passed to the final callback.
struct Resultado {
  bool sucesso = false;
  std::string mensagem;
  std::vector<std::string> progresso;
};

class InstalacaoPacote : public teste::TesteComBackendInstalado {
 protected:
  // A catalogue row whose file the backend serves publicly.
  ordered_json oferecer(int id, const std::string& tipo, const std::string& conteudo,
                        ordered_json ambiente = "aula") {
    // The object name follows from the id: id 3 is served as pacotes/p3.zip. Tests that inject a
    // fault into a download spell out that path, so both must change together.
    const std::string objeto = "pacotes/p" + std::to_string(id) + ".zip";
    backend.enviar_objeto(objeto, conteudo);
    return {{"id", id},
            {"nome", "Pacote " + std::to_string(id)},
            {"url", backend.url() + "/storage/v1/object/public/" + objeto},
            {"tipo", tipo},
            {"versao", "1.0"},
            {"ambiente", std::move(ambiente)}};
  }

  // Starts an installation and returns at once, which lets a test overlap two of them. The
  // callbacks share ownership of the result, the counter and the promise, because they may run
  // after this function has returned.
  std::future<Resultado> iniciar(const ordered_json& pacote, const std::string& ambiente = "aula") {
    auto resultado = std::make_shared<Resultado>();
    auto chamadas = std::make_shared<int>(0);
    auto prometido = std::make_shared<std::promise<Resultado>>();
    auto futuro = prometido->get_future();
    instalar(
        pacote, ambiente, [resultado](const std::string& t) { resultado->progresso.push_back(t); },
        [resultado, chamadas, prometido](bool sucesso, const std::string& mensagem) {
          // A second call is reported as a test failure here; reaching set_value() again would
          // throw inside the installer's callback instead.
          if (++*chamadas > 1) return ADD_FAILURE() << "cb_done called again";
          resultado->sucesso = sucesso;
          resultado->mensagem = mensagem;
          // The future receives a copy, so it holds the progress texts that arrived before the
          // final callback.
          prometido->set_value(*resultado);
        });
    return futuro;
  }
  Resultado instalar_e_esperar(const ordered_json& pacote, const std::string& ambiente = "aula") {
    return iniciar(pacote, ambiente).get();
  }

  std::vector<std::string> nomes(const std::string& ambiente) {
    std::vector<std::string> saida;
    for (const auto& e : loja.listar(ambiente)) saida.push_back(e["nome"]);
    return saida;
  }
  std::vector<std::string> figuras() {
    std::vector<std::string> saida;
    // A missing folder counts as no pictures; directory_iterator would throw on it.
    if (!fs::exists(PASTA_FIGURAS())) return saida;
    for (const auto& f : fs::directory_iterator(PASTA_FIGURAS()))
      saida.push_back(f.path().filename().string());
    // Directory order is unspecified, so the names are sorted. The comparison is by byte, which
    // puts "Gato.PNG" before "existente.png".
    std::sort(saida.begin(), saida.end());
    return saida;
  }

  // Opened on the same data and picture folders as the installation under test, so the tests look
  // at the stored result and not only at the callback's message.
  dados::Gerenciador loja{{PASTA_DADOS(), PASTA_FIGURAS()}};
};

TEST_F(InstalacaoPacote, PicturesGoToThePictureFolderUnderTheirBaseNamesNeverReplacing) {
  fs::create_directories(PASTA_FIGURAS());
  comum::escrever_atomico(PASTA_FIGURAS() / "existente.png", "antiga");
  // Seven members, two new pictures. The first Gato.PNG wins over the later one, fora.jpg loses
  // its "../../", and existente.png is already there. The text file, the bare ".webp" and the
  // experiment package are passed over.
  const auto pacote = oferecer(1, "figuras",
                               zip({{"fotos/Gato.PNG", "gato"},
                                    {"notas.txt", "texto"},
                                    {"../../fora.jpg", "fora"},
                                    {"a/b/existente.png", "nova"},
                                    {"outra/Gato.PNG", "segundo gato"},
                                    {".webp", "sem extensão"},
                                    {"pacote.vorx", vorx("E", "e.png")}}));
  const Resultado r = instalar_e_esperar(pacote);
  EXPECT_TRUE(r.sucesso) << r.mensagem;
  EXPECT_EQ(r.mensagem, "\"Pacote 1\" instalado com sucesso.");
  EXPECT_EQ(r.progresso, (std::vector<std::string>{"Baixando...", "Instalando..."}));
  EXPECT_EQ(figuras(), (std::vector<std::string>{"Gato.PNG", "existente.png", "fora.jpg"}));
  EXPECT_EQ(comum::ler_arquivo(PASTA_FIGURAS() / "Gato.PNG"), "gato");
  EXPECT_EQ(comum::ler_arquivo(PASTA_FIGURAS() / "existente.png"), "antiga");
  // Had the "../../" been followed from the picture folder, the file could have landed outside it.
  EXPECT_FALSE(fs::exists(PASTA_BASE() / "fora.jpg"));
  EXPECT_TRUE(nomes("aula").empty());
  EXPECT_EQ(ler_instalados(), std::set<std::string>{"1-v1.0"});
}

TEST_F(InstalacaoPacote, ExperimentPackagesAreImportedIntoEachTargetEnvironment) {
  // The extension of an inner package is matched with its case: c.VORX is skipped, so neither C
  // nor c.png shows up below, although a picture ending in .PNG is accepted.
  const std::string arquivo = zip({{"a.vorx", vorx("A", "a.png")},
                                   {"sub/b.vorx", vorx("B", "b.png")},
                                   {"c.VORX", vorx("C", "c.png")}});
  // A null environment means both: A and B land in "aula" and in "pesquisa", while their pictures
  // are stored once.
  EXPECT_TRUE(instalar_e_esperar(oferecer(1, "experimentos", arquivo, nullptr)).sucesso);
  EXPECT_EQ(nomes("aula"), (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(nomes("pesquisa"), (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(figuras(), (std::vector<std::string>{"a.png", "b.png"}));

  // An environment of no known name installs into the caller's.
  EXPECT_TRUE(instalar_e_esperar(oferecer(2, "experimentos", arquivo, "laboratorio"), "pesquisa")
                  .sucesso);
  // The caller passed "pesquisa", so that environment goes from 2 to 4 and "aula" stays at 2.
  // Experiments of the same name are added again, not merged.
  EXPECT_EQ(nomes("aula").size(), 2u);
  EXPECT_EQ(nomes("pesquisa").size(), 4u);
  EXPECT_EQ(ler_instalados(), (std::set<std::string>{"1-v1.0", "2-v1.0"}));
}

TEST_F(InstalacaoPacote, MixedPackageIsOneExperimentOrAnArchiveOfThem) {
  // The row's own environment, "pesquisa", takes precedence over the caller's, which defaults to
  // "aula" here.
  EXPECT_TRUE(instalar_e_esperar(oferecer(1, "misto", vorx("Único", "u.png"), "pesquisa")).sucesso);
  EXPECT_EQ(nomes("pesquisa"), std::vector<std::string>{"Único"});
  EXPECT_TRUE(nomes("aula").empty());

  // "experimento.json" only inside a folder: not one package.
  const std::string arquivo =
      zip({{"pasta/experimento.json", "{}"}, {"pasta/x.vorx", vorx("X", "x.png")}});
  // An empty type is handled like "misto": the archive is searched for inner packages, in
  // subfolders too.
  EXPECT_TRUE(instalar_e_esperar(oferecer(2, "", arquivo, "aula")).sucesso);
  EXPECT_EQ(nomes("aula"), std::vector<std::string>{"X"});
}

// Whatever fails, the pictures, the store and the installed list stay as they were.
TEST_F(InstalacaoPacote, AFailureLeavesEverythingAsItWas) {
  // The damaged package sits between two good ones, so importing them one by one until the error
  // would leave "Primeiro" behind.
  const std::string com_defeito = zip({{"1.vorx", vorx("Primeiro", "p.png")},
                                       {"2.vorx", "não é um zip"},
                                       {"3.vorx", vorx("Terceiro", "t.png")}});
  struct Caso {
    const char* nome;
    ordered_json pacote;
  };
  auto ausente = oferecer(1, "figuras", zip({{"a.png", "a"}}));
  // The upload from oferecer() stays in place; changing the row's address is enough to make the
  // download fail.
  ausente["url"] = backend.url() + "/storage/v1/object/public/pacotes/nao-existe.zip";
  auto arquivo_local = oferecer(2, "figuras", zip({{"a.png", "a"}}));
  arquivo_local["url"] = "file:///etc/passwd";
  auto truncado = oferecer(3, "figuras", zip({{"a.png", std::string(100000, 'a')}}));
  // Matches the object of id 3 above, whose download is cut short.
  backend.servidor().injetar_falha("GET", "/storage/v1/object/public/pacotes/p3.zip",
                                   {.corpo_truncado = true});
  const Caso casos[] = {
      {"404", ausente},
      {"not http", arquivo_local},
      {"truncated", truncado},
      {"not a zip", oferecer(4, "figuras", "texto simples")},
      {"second of three inner packages damaged", oferecer(5, "experimentos", com_defeito, "ambos")},
  };
  // The cases run on one installation without a reset between them, so anything a failed case left
  // behind would also show up in the next.
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.nome);
    const Resultado r = instalar_e_esperar(caso.pacote);
    EXPECT_FALSE(r.sucesso);
    EXPECT_TRUE(r.mensagem.starts_with("Erro ao instalar: ")) << r.mensagem;
    EXPECT_TRUE(nomes("aula").empty());
    EXPECT_TRUE(nomes("pesquisa").empty());
    EXPECT_TRUE(figuras().empty());
    EXPECT_TRUE(ler_instalados().empty());
  }
}

// Inner packages each within their own caps, over the cap of all together:
// refused before any picture is written.
TEST_F(InstalacaoPacote, ThePicturesOfAllInnerPackagesAreCappedTogether) {
  std::vector<std::pair<std::string, std::string>> internos;
  // Rounded down, so the declared sizes within one inner package do not exceed that package's own
  // cap.
  const uint64_t por_pacote = dados::LIMITE_TOTAL_PACOTE / dados::LIMITE_FIGURA;
  // Goes one package past the shared cap. If it were four times the cap of one package, p would
  // run from 0 to 4, giving five packages.
  for (int p = 0; p * dados::LIMITE_TOTAL_PACOTE <= dados::LIMITE_TOTAL_LOTE; ++p) {
    // The raw string stops inside the name and the number is added to it: for p = 0 the
    // description reads {"nome": "P0"}.
    std::vector<teste::EntradaCrua> entradas = {
        {.nome = "experimento.json", .conteudo = R"({"nome": "P)" + std::to_string(p) + "\"}"}};
    for (uint64_t f = 0; f < por_pacote; ++f) {
      // The package number in the name keeps pictures of different packages apart, as in 0-0.png
      // and 1-0.png. Each declares the largest allowed size but holds one byte, so the archive
      // stays small and the refusal has to come from the declared sizes.
      entradas.push_back({.nome = "figuras/" + std::to_string(p) + "-" + std::to_string(f) + ".png",
                          .conteudo = "x",
                          .tamanho_falso = static_cast<uint32_t>(dados::LIMITE_FIGURA)});
    }
    internos.emplace_back(std::to_string(p) + ".vorx", teste::montar_zip_cru(entradas));
  }
  const Resultado r = instalar_e_esperar(oferecer(1, "experimentos", zip(internos)));
  EXPECT_FALSE(r.sucesso);
  EXPECT_NE(r.mensagem.find("packages' pictures are larger"), std::string::npos) << r.mensagem;
  EXPECT_TRUE(figuras().empty());
  EXPECT_TRUE(nomes("aula").empty());
  EXPECT_TRUE(ler_instalados().empty());
}

// A package that brings nothing of its kind says so and is not recorded.
TEST_F(InstalacaoPacote, APackageThatInstallsNothingSaysSo) {
  // Each archive holds something, but nothing its type can use: text and an experiment for
  // "figuras", a picture for "experimentos", and for "misto" a description inside a folder with no
  // inner package beside it.
  const ordered_json casos[] = {
      oferecer(1, "figuras", zip({{"leia-me.txt", "texto"}, {"a.vorx", vorx("A", "a.png")}})),
      oferecer(2, "experimentos", zip({{"a.png", "imagem"}})),
      oferecer(3, "misto", zip({{"pasta/experimento.json", "{}"}})),
  };
  for (const ordered_json& pacote : casos) {
    SCOPED_TRACE(pacote.dump());
    const Resultado r = instalar_e_esperar(pacote);
    EXPECT_FALSE(r.sucesso);
    EXPECT_EQ(r.mensagem, "Erro ao instalar: o pacote não traz nada a instalar");
  }
  EXPECT_TRUE(figuras().empty());
  EXPECT_TRUE(nomes("aula").empty());
  EXPECT_TRUE(ler_instalados().empty());
}

TEST_F(InstalacaoPacote, ThePackageCannotBeInstalledTwiceAtOnce) {
  const auto pacote = oferecer(1, "misto", vorx("Uma vez", "u.png"));
  // The delay applies to one download, the first. It keeps that installation busy for 500 ms, so
  // the second request, made after about 100 ms, falls inside it.
  backend.servidor().injetar_falha("GET", "/storage/v1/object/public/pacotes/p1.zip",
                                   {.atraso = std::chrono::milliseconds(500), .vezes = 1});
  auto primeira = iniciar(pacote);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  // Waited for before the first one: the refusal arrives on its own and does not queue behind the
  // running installation.
  const Resultado segunda = iniciar(pacote).get();
  EXPECT_FALSE(segunda.sucesso);
  EXPECT_EQ(segunda.mensagem, "Erro ao instalar: este pacote já está sendo instalado");
  // The refused attempt must not disturb the running one, which finishes and stores the experiment
  // a single time.
  EXPECT_TRUE(primeira.get().sucesso);
  EXPECT_EQ(nomes("aula"), std::vector<std::string>{"Uma vez"});
}

}  // namespace
}  // namespace vorelian::atualizacao::pacotes
