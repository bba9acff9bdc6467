// Experiment packages: export and import back, picture names, the size and nesting
// caps, and failed or bad packages that store nothing.
#include <gmock/gmock.h>

#include "comum/json.h"
#include "dados/gerenciador.h"
#include "loja_teste.h"
#include "plataforma/zip/zip.h"
#include "suporte/zip_cru.h"

namespace vorelian::dados {
namespace {

namespace fs = std::filesystem;
using plataforma::zip::ErroZip;
using plataforma::zip::LeitorZip;
using teste::EntradaCrua;
using teste::montar_zip_cru;

class Pacote : public LojaTeste {
 protected:
  std::string figura(const std::string& nome, const std::string& conteudo) {
    escrever(figuras() / nome, conteudo);
    return (figuras() / nome).string();
  }

  fs::path gravar_zip(const std::vector<EntradaCrua>& entradas,
                      const std::string& nome = "pacote.vorx") {
    const fs::path caminho = pastas.raiz() / nome;
    escrever(caminho, montar_zip_cru(entradas));
    return caminho;
  }

  static std::vector<std::string> nomes_na_pasta(const fs::path& pasta) {
    std::vector<std::string> nomes;
    for (const auto& e : fs::directory_iterator(pasta)) nomes.push_back(e.path().filename());
    std::sort(nomes.begin(), nomes.end());
    return nomes;
  }

  std::vector<std::string> nomes_entradas(const fs::path& caminho) {
    std::vector<std::string> nomes;
    const LeitorZip leitor(caminho);
    for (const auto& e : leitor.entradas()) nomes.push_back(e.nome);
    return nomes;
  }

  Registro experimento() {
    return {{"id", "orig"},
            {"nome", "Atenção"},
            {"criado_em", "07/03/2025 14:05"},
            {"modificado_em", "2025-03-07T17:05:09+00:00"},
            {"disponivel", false},
            {"desconhecida", {1, 2}},
            {"fases",
             {{{"esquema", "CRF"},
               {"estimulos",
                {figura("a.png", "A"), figura("b.png", "B"), (figuras() / "falta.png").string()}},
               {"figura_fixa", "b.png"},
               {"pasta_figuras", figuras().string()}},
              {{"esquema", "FR"},
               {"estimulos", {figura("a.png", "A")}},
               {"pasta_figuras", figuras().string()}}}}};
  }
};

TEST_F(Pacote, ExportedAndImportedBackIsTheOriginalUnderANewId) {
  const Registro original = experimento();
  const fs::path pacote = pastas.raiz() / "saida.vorx";
  Gerenciador::exportar(original, pacote);

  EXPECT_THAT(nomes_entradas(pacote),
              ::testing::ElementsAre("experimento.json", "figuras/a.png", "figuras/b.png"));
  const Registro documento = Gerenciador::ler_vorx(pacote);
  EXPECT_EQ(documento["fases"][0]["estimulos"], Registro({"a.png", "b.png", "falta.png"}));
  EXPECT_EQ(documento["fases"][0]["pasta_figuras"], "figuras");
  EXPECT_EQ(documento["desconhecida"], original["desconhecida"]);

  const Registro primeiro = loja.importar(pacote, "aula");
  const Registro segundo = loja.importar(pacote, "aula");
  EXPECT_NE(primeiro["id"], original["id"]);
  EXPECT_NE(primeiro["id"], segundo["id"]);
  Registro sem_id = primeiro;
  sem_id["id"] = original["id"];
  EXPECT_EQ(sem_id, original);  // dates, availability, unknown keys and paths kept
  EXPECT_EQ(loja.listar("aula"), (std::vector<Registro>{primeiro, segundo}));

  // Into another installation: the pictures travel and the paths follow.
  Gerenciador outra({pastas.raiz() / "outra" / "dados", pastas.raiz() / "outra" / "figuras"});
  fs::create_directories(pastas.raiz() / "outra" / "dados");
  const Registro instalado = outra.importar(pacote, "pesquisa");
  EXPECT_EQ(ler(pastas.raiz() / "outra" / "figuras" / "b.png"), "B");
  EXPECT_EQ(instalado["fases"][0]["estimulos"][2],
            (pastas.raiz() / "outra" / "figuras" / "falta.png").string());
  EXPECT_EQ(instalado["fases"][1]["pasta_figuras"], (pastas.raiz() / "outra" / "figuras").string());
}

TEST_F(Pacote, SameFileNameFromTwoFoldersTravelsOnceWithTheLastContent) {
  fs::create_directories(figuras() / "um");
  const Registro exp = {
      {"nome", "X"},
      {"fases", {{{"estimulos", {figura("um/g.png", "primeira"), figura("g.png", "segunda")}}}}}};
  const fs::path pacote = pastas.raiz() / "x.vorx";
  Gerenciador::exportar(exp, pacote);
  LeitorZip leitor(pacote);
  EXPECT_THAT(nomes_entradas(pacote), ::testing::ElementsAre("experimento.json", "figuras/g.png"));
  EXPECT_EQ(leitor.ler(1, 100), "segunda");
}

// Such packages hold one name twice; the last entry's picture is the one
// written, and the document is read as usual.
TEST_F(Pacote, TwoEntriesOfOneNameImportWithTheLastContent) {
  const Registro guardado = loja.importar(
      gravar_zip({{.nome = "experimento.json",
                   .conteudo = R"({"nome": "D", "fases": [{"estimulos": ["dup.png"]}]})"},
                  {.nome = "figuras/dup.png", .conteudo = "primeira"},
                  {.nome = "figuras/dup.png", .conteudo = "última", .deflate = true}}),
      "aula");
  EXPECT_EQ(ler(figuras() / "dup.png"), "última");
  EXPECT_EQ(guardado["fases"][0]["estimulos"], Registro({(figuras() / "dup.png").string()}));
  EXPECT_EQ(loja.listar("aula").size(), 1u);
}

TEST_F(Pacote, RecordsWithoutPhasesOrStimuli) {
  const fs::path pacote = pastas.raiz() / "x.vorx";
  Gerenciador::exportar({{"nome", "Sem fases"}}, pacote);
  EXPECT_THAT(nomes_entradas(pacote), ::testing::ElementsAre("experimento.json"));
  EXPECT_EQ(Gerenciador::ler_vorx(pacote), Registro({{"nome", "Sem fases"}}));

  Gerenciador::exportar({{"fases", {{{"esquema", "CRF"}}}}}, pacote);
  EXPECT_EQ(Gerenciador::ler_vorx(pacote)["fases"][0], Registro({{"esquema", "CRF"},
                                                                 {"estimulos", Registro::array()},
                                                                 {"pasta_figuras", "figuras"}}));
}

TEST_F(Pacote, AFailedExportLeavesTheOldFile) {
  const fs::path pacote = pastas.raiz() / "x.vorx";
  escrever(pacote, "antigo");
  fs::create_directories(figuras() / "pasta.png");
  const Registro ilegivel = {{"fases", {{{"estimulos", {figura("a.png", "A")}}}}}};
  EXPECT_THROW(Gerenciador::exportar(ilegivel, pastas.raiz() / "nao" / "existe.vorx"),
               std::system_error);
  EXPECT_THROW(Gerenciador::exportar({{"fases", 3}}, pacote), ErroLoja);
  EXPECT_EQ(ler(pacote), "antigo");
}

// Hostile names: every picture lands directly in the picture folder under a
// base name, nothing outside it is created and no link is followed.
TEST_F(Pacote, ImportTakesBaseNamesOnlyAndNeverWritesOutside) {
  fs::create_directories(figuras());
  fs::create_symlink(pastas.raiz() / "alvo.png", figuras() / "ligacao.png");
  escrever(figuras() / "minha.png", "do usuário");
  const fs::path pacote = gravar_zip({
      {.nome = "experimento.json",
       .conteudo = R"({"nome": "H", "fases": [{"estimulos": ["..", "C:\\x\\minha.png"]}]})"},
      {.nome = "figuras/../fora.png", .conteudo = "1"},
      {.nome = "../fora2.png", .conteudo = "2"},
      {.nome = "/etc/passwd", .conteudo = "3"},
      {.nome = "figuras//tmp/abs.png", .conteudo = "4"},
      {.nome = "figuras/a\\..\\b.png", .conteudo = "5"},
      {.nome = "figuras/..", .conteudo = "6"},
      {.nome = "figuras/", .conteudo = ""},
      {.nome = "figuras/sub/dup.png", .conteudo = "primeira"},
      {.nome = "figuras/dup.png", .conteudo = "última", .flag_utf8 = true},
      {.nome = "figuras/ma\x87\xa0.png", .conteudo = "cp437"},
      {.nome = "figuras/ligacao.png", .conteudo = "pela ligação"},
      {.nome = "figuras/minha.png", .conteudo = "do pacote"},
      {.nome = "Figuras/maiuscula.png", .conteudo = "ignorada"},
  });
  const Registro guardado = loja.importar(pacote, "aula");

  std::set<std::string> criados;
  for (const auto& e : fs::directory_iterator(figuras()))
    criados.insert(e.path().filename().string());
  // The names the link and the user's picture hold went to pictures of their own.
  std::set<std::string> proprios;
  for (const std::string& nome : criados)
    if (nome.starts_with("ligacao-") || nome.starts_with("minha-")) proprios.insert(nome);
  EXPECT_EQ(proprios.size(), 2u);
  for (const std::string& nome : proprios) criados.erase(nome);
  EXPECT_EQ(criados, (std::set<std::string>{"fora.png", "abs.png", "b.png", "dup.png", "maçá.png",
                                            "ligacao.png", "minha.png"}));
  EXPECT_EQ(ler(figuras() / "dup.png"), "última");
  EXPECT_EQ(ler(figuras() / "minha.png"), "do usuário");
  EXPECT_TRUE(fs::is_symlink(figuras() / "ligacao.png"));
  EXPECT_FALSE(fs::exists(pastas.raiz() / "alvo.png"));
  EXPECT_FALSE(fs::exists(pastas.instalacao() / "fora.png"));
  EXPECT_FALSE(fs::exists(pastas.raiz() / "fora2.png"));
  ASSERT_EQ(guardado["fases"][0]["estimulos"].size(), 2u);
  EXPECT_EQ(guardado["fases"][0]["estimulos"][0], "");
  EXPECT_EQ(ler(guardado["fases"][0]["estimulos"][1].get<std::string>()), "do pacote");
}

// A picture whose name the folder holds with other content lands under a
// name of its own, which only the arriving experiment (and its fixed target)
// names; the experiment already here keeps its picture. The same content
// arriving again finds the file it landed in, under either name.
TEST_F(Pacote, APictureWhoseNameIsTakenByOtherContentLandsUnderItsOwnName) {
  const std::string aqui = figura("Estimulo.png", "de cá");
  const Registro local = loja.importar(
      gravar_zip({{.nome = "experimento.json",
                   .conteudo = R"({"nome": "Cá", "fases": [{"estimulos": ["Estimulo.png"]}]})"}}),
      "aula");
  const auto chegada = [&](const std::string& conteudo) {
    return gravar_zip({{.nome = "experimento.json",
                        .conteudo = R"({"nome": "Lá", "fases": [{"estimulos": ["Estimulo.png"],
                                       "figura_fixa": "Estimulo.png"}]})"},
                       {.nome = "figuras/Estimulo.png", .conteudo = conteudo}},
                      "chegada.vorx");
  };
  const Registro outro = loja.importar(chegada("de lá"), "aula");
  const std::string caminho = outro["fases"][0]["estimulos"][0];
  EXPECT_NE(caminho, aqui);
  EXPECT_EQ(fs::path(caminho).parent_path(), figuras());
  EXPECT_EQ(ler(caminho), "de lá");
  EXPECT_EQ(outro["fases"][0]["figura_fixa"], fs::path(caminho).filename().string());
  EXPECT_EQ(ler(aqui), "de cá");
  EXPECT_EQ(loja.listar("aula")[0]["fases"][0]["estimulos"][0], aqui);
  EXPECT_EQ(local["fases"][0]["estimulos"][0], aqui);

  const auto antes = nomes_na_pasta(figuras());
  EXPECT_EQ(loja.importar(chegada("de lá"), "aula")["fases"][0]["estimulos"][0], caminho);
  const Registro igual = loja.importar(chegada("de cá"), "aula");
  EXPECT_EQ(igual["fases"][0]["estimulos"][0], aqui);
  EXPECT_EQ(igual["fases"][0]["figura_fixa"], "Estimulo.png");
  EXPECT_EQ(nomes_na_pasta(figuras()), antes);
}

// From another machine, a picture named but not carried is missing for the
// arriving experiment, whatever picture of that name is here; it keeps its
// file name for the pre-start check, and passed on it still travels as a name.
TEST_F(Pacote, APictureAnArrivalNamesWithoutCarryingItStaysMissing) {
  const std::string aqui = figura("falta.png", "de cá");
  const fs::path pacote = gravar_zip(
      {{.nome = "experimento.json",
        .conteudo = R"({"nome": "Lá", "fases": [{"estimulos": ["trazida.png", "falta.png"],
                       "figura_fixa": "falta.png"}]})"},
       {.nome = "figuras/trazida.png", .conteudo = "T"}});
  const Registro guardado = loja.importar(pacote, "aula", "lab", FiguraNaoTrazida::ausente);
  const Registro listado = loja.listar("aula")[0];
  EXPECT_EQ(listado, guardado);
  const Registro& fase = listado["fases"][0];
  EXPECT_EQ(fase["estimulos"][0], (figuras() / "trazida.png").string());
  const fs::path falta = fase["estimulos"][1].get<std::string>();
  EXPECT_EQ(falta.filename(), "falta.png");
  EXPECT_FALSE(fs::exists(falta)) << falta;
  EXPECT_EQ(fase["figura_fixa"], "falta.png");
  EXPECT_EQ(ler(aqui), "de cá");

  const fs::path adiante = pastas.raiz() / "adiante.vorx";
  Gerenciador::exportar(listado, adiante);
  EXPECT_THAT(nomes_entradas(adiante),
              ::testing::ElementsAre("experimento.json", "figuras/trazida.png"));
  EXPECT_EQ(Gerenciador::ler_vorx(adiante)["fases"][0]["estimulos"],
            Registro({"trazida.png", "falta.png"}));

  // Any other import shows the folder's picture of that name.
  EXPECT_EQ(loja.importar(pacote, "aula")["fases"][0]["estimulos"][1], aqui);
}

TEST_F(Pacote, PackagesOverTheCapsAreRefusedBeforeAnythingIsWritten) {
  const EntradaCrua documento = {.nome = "experimento.json", .conteudo = R"({"nome": "B"})"};
  const EntradaCrua primeira = {.nome = "figuras/a.png", .conteudo = "A"};
  // One entry over its own cap.
  std::vector<std::vector<EntradaCrua>> casos = {
      {documento,
       primeira,
       {.nome = "figuras/bomba.png", .conteudo = "x", .tamanho_falso = LIMITE_FIGURA + 1}}};
  // Entries each within their cap, over the cap of the whole package.
  casos.push_back({documento, primeira});
  for (uint64_t total = 0; total <= LIMITE_TOTAL_PACOTE; total += LIMITE_FIGURA)
    casos.back().push_back({.nome = "figuras/" + std::to_string(total) + ".png",
                            .conteudo = "x",
                            .tamanho_falso = static_cast<uint32_t>(LIMITE_FIGURA)});
  // More pictures than allowed.
  casos.push_back({documento});
  for (size_t i = 0; i <= LIMITE_FIGURAS_PACOTE; ++i)
    casos.back().push_back({.nome = "figuras/" + std::to_string(i) + ".png", .conteudo = "x"});

  for (const auto& entradas : casos) {
    EXPECT_THROW(loja.importar(gravar_zip(entradas), "aula"), ErroLoja);
    EXPECT_TRUE(fs::is_empty(figuras()));
    EXPECT_TRUE(loja.listar("aula").empty());
  }
  // Several names over one stored member are refused by the archive reader.
  EXPECT_THROW(loja.importar(gravar_zip({documento,
                                         primeira,
                                         {.nome = "figuras/b.png", .conteudo = "", .membro_de = 1},
                                         {.nome = "figuras/c.png", .conteudo = "", .membro_de = 1}}),
                             "aula"),
               ErroZip);
  EXPECT_TRUE(fs::is_empty(figuras()));
}

// Values nested side by side, each as deep as the document allows or more:
// the indented list file spends one indentation per level on every line.
TEST_F(Pacote, DeepNestingSideBySideIsRefusedAndWhatIsStoredStaysInProportion) {
  const auto documento = [](int profundidade, int copias) {
    // The record and its "x" list take two levels.
    const int k = profundidade - 2;
    const std::string valor = std::string(k, '[') + std::string(k, ']');
    std::string lista;
    for (int i = 0; i < copias; ++i) lista += (i ? "," : "") + valor;
    return R"({"nome": "N", "x": [)" + lista + "]}";
  };
  struct Caso {
    int profundidade;
    int copias;
  };
  for (const Caso caso : {Caso{PROFUNDIDADE_MAXIMA_EXPERIMENTO + 1, 1},
                          Caso{PROFUNDIDADE_MAXIMA_EXPERIMENTO + 1, 2000}, Caso{500, 400}}) {
    SCOPED_TRACE(caso.profundidade);
    const fs::path pacote = gravar_zip({{.nome = "experimento.json",
                                         .conteudo = documento(caso.profundidade, caso.copias)},
                                        {.nome = "figuras/a.png", .conteudo = "A"}});
    EXPECT_THROW(Gerenciador::ler_vorx(pacote), ErroDocumentoProfundo);
    EXPECT_THROW(loja.importar(pacote, "aula"), ErroDocumentoProfundo);
    EXPECT_FALSE(fs::exists(figuras() / "a.png"));
    EXPECT_FALSE(fs::exists(dados() / "experimentos_aula.json"));
  }

  // As deep as allowed, as wide as a package may be: the list file grows by
  // the indentation of eight levels at most, not by hundreds.
  const std::string texto = documento(PROFUNDIDADE_MAXIMA_EXPERIMENTO, 20000);
  loja.importar(gravar_zip({{.nome = "experimento.json", .conteudo = texto}}), "aula");
  EXPECT_LT(fs::file_size(dados() / "experimentos_aula.json"), 12 * texto.size());
}

// Empty phases, each stored with its picture fields added: a document within
// its cap adds a bounded amount to the list file, and a larger one is refused.
TEST_F(Pacote, ManyEmptyPhasesAreBoundedByTheDocumentsCap) {
  const auto documento = [](size_t fases) {
    std::string lista;
    for (size_t i = 0; i < fases; ++i) lista += i ? ",{}" : "{}";
    return R"({"nome": "N", "fases": [)" + lista + "]}";
  };
  const std::string grande = documento(LIMITE_DOCUMENTO / 3 + 1);
  ASSERT_GT(grande.size(), LIMITE_DOCUMENTO);
  const fs::path pacote_grande = gravar_zip({{.nome = "experimento.json", .conteudo = grande}});
  EXPECT_THROW(loja.importar(pacote_grande, "aula"), ErroZip);
  EXPECT_FALSE(fs::exists(dados() / "experimentos_aula.json"));

  const std::string no_limite = documento((LIMITE_DOCUMENTO - 40) / 3);
  ASSERT_LE(no_limite.size(), LIMITE_DOCUMENTO);
  loja.importar(gravar_zip({{.nome = "experimento.json", .conteudo = no_limite}}), "aula");
  EXPECT_LT(fs::file_size(dados() / "experimentos_aula.json"), 64 * LIMITE_DOCUMENTO);
}

TEST_F(Pacote, AFailedImportRemovesThePicturesItWrote) {
  escrever(figuras() / "antiga.png", "minha");
  const fs::path pacote = gravar_zip({
      {.nome = "experimento.json", .conteudo = R"({"nome": "B"})"},
      {.nome = "figuras/antiga.png", .conteudo = "outra"},
      {.nome = "figuras/a.png", .conteudo = "A"},
      {.nome = "figuras/danificada.png", .conteudo = "abc", .tamanho_falso = 2},
  });
  EXPECT_THROW(loja.importar(pacote, "aula"), ErroZip);
  EXPECT_EQ(nomes_na_pasta(figuras()), std::vector<std::string>{"antiga.png"});
  EXPECT_EQ(ler(figuras() / "antiga.png"), "minha");
  EXPECT_TRUE(loja.listar("aula").empty());
}

TEST_F(Pacote, ExpIdReplacesByIdElseAppendsBesideNamesakes) {
  escrever(
      dados() / "experimentos_aula.json",
      R"([{"id": "1", "nome": "Um"}, {"id": "2", "nome": "Dois"}, {"id": "3", "nome": "Três"}])");
  escrever(dados() / "lixeira_aula.json", R"([{"id": "2", "nome": "Dois"}])");
  const fs::path pacote =
      gravar_zip({{.nome = "experimento.json", .conteudo = R"({"id": "x", "nome": "Dois"})"}});

  loja.importar(pacote, "aula", "3");  // by id, in its place
  loja.importar(pacote, "aula", "9");  // no id 9: appended, the entry named Dois stays
  loja.importar(
      gravar_zip({{.nome = "experimento.json", .conteudo = R"({"nome": "Novo"})"}}, "novo.vorx"),
      "aula", "7");
  const Registro sem = loja.importar(pacote, "aula", "");  // empty counts as none

  std::vector<std::pair<std::string, std::string>> lista;
  for (const Registro& r : loja.listar("aula")) lista.emplace_back(r["id"], r["nome"]);
  EXPECT_EQ(lista,
            (std::vector<std::pair<std::string, std::string>>{
                {"1", "Um"}, {"2", "Dois"}, {"3", "Dois"}, {"9", "Dois"}, {"7", "Novo"},
                {sem["id"], "Dois"}}));
  EXPECT_EQ(ler(dados() / "lixeira_aula.json"), R"([{"id": "2", "nome": "Dois"}])");
}

TEST_F(Pacote, BadPackagesFailAndStoreNothing) {
  const std::string lista = R"([{"id": "1", "nome": "Um"}])";
  escrever(dados() / "experimentos_aula.json", lista);
  const std::vector<std::vector<EntradaCrua>> ruins = {
      {{.nome = "figuras/a.png", .conteudo = "A"}},  // no document
      {{.nome = "experimento.json", .conteudo = "{nome"},
       {.nome = "figuras/a.png", .conteudo = "A"}},                     // bad JSON
      {{.nome = "experimento.json", .conteudo = "[1]"}},                // not an object
      {{.nome = "experimento.json", .conteudo = R"({"fases": [1]})"}},  // phase not a record
      {{.nome = "experimento.json", .conteudo = R"({"nome": "N", "n": 1e400})"}},
      {{.nome = "experimento.json", .conteudo = std::string(100000, '[')}},
      // Readable alone, but one level too deep inside the list file.
      {{.nome = "experimento.json",
        .conteudo = "{\"x\": " + std::string(comum::PROFUNDIDADE_MAXIMA_JSON - 1, '[') +
                    std::string(comum::PROFUNDIDADE_MAXIMA_JSON - 1, ']') + "}"}},
  };
  for (const auto& entradas : ruins) {
    const fs::path pacote = gravar_zip(entradas);
    EXPECT_THROW(loja.importar(pacote, "aula"), ErroLoja);
    EXPECT_FALSE(fs::exists(figuras() / "a.png"));
  }
  escrever(pastas.raiz() / "texto.vorx", "não é zip");
  EXPECT_THROW(loja.importar(pastas.raiz() / "texto.vorx", "aula"), ErroZip);
  EXPECT_THROW(Gerenciador::ler_vorx(pastas.raiz() / "nada.vorx"), ErroZip);
  EXPECT_EQ(ler(dados() / "experimentos_aula.json"), lista);

  // A damaged list fails the import, stays as it was, and takes no pictures.
  escrever(dados() / "experimentos_aula.json", "");
  const fs::path bom =
      gravar_zip({{.nome = "experimento.json", .conteudo = "\xEF\xBB\xBF{\"nome\": \"B\"}"},
                  {.nome = "figuras/a.png", .conteudo = "A"}});
  EXPECT_EQ(Gerenciador::ler_vorx(bom)["nome"], "B");  // a byte-order mark is accepted here
  EXPECT_THROW(loja.importar(bom, "aula"), ErroLoja);
  EXPECT_FALSE(fs::exists(figuras() / "a.png"));
  EXPECT_EQ(ler(dados() / "experimentos_aula.json"), "");
}

}  // namespace
}  // namespace vorelian::dados
