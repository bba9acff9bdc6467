// The results file: its bytes for short sessions run in virtual time, the
// parameter texts, the column widening, the file name rules, the folder
// choice and the never-overwrite, never-partial save.
#include "sessao/resultados.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <fstream>

#include "comum/arquivo.h"
#include "comum/json.h"
#include "falsos.h"
#include "suporte/disco_cheio.h"
#include "suporte/pastas_teste.h"

namespace vorelian::sessao {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono;
using teste::Bancada;
using teste::fase;

// 15 March 2024 at `h`:`m`:`s`, local time being UTC in these tests.
RelogioParede::time_point em(int h, int m, int s) {
  // Built on sys_days, so the instant is fixed in UTC and does not move with the machine's zone.
  // Each call gives the same date and only the clock time varies.
  return sys_days(year(2024) / March / 15) + hours(h) + minutes(m) + seconds(s);
}

// The identification and end time are a common starting point. GoogleTest builds a new fixture for
// each test, so a test may change id without another one seeing it.
class Resultados : public ::vorelian::teste::TesteComPastas {
 protected:
  void SetUp() override {
    // File names and golden copies hold clock times as text, so the zone is pinned before the test
    // body runs. tzset makes the C library take up the new TZ.
    setenv("TZ", "UTC", 1);
    tzset();
  }
  IdentificacaoSessao id{.experimento = {{"nome", "exp_1"}, {"nome_exibido", "Treino FR 5"}},
                         .participante = "Ana/Bia: 1",
                         .instalacao = {{"instituicao", "Escola"}, {"numero_maquina", 2}},
                         .host = "lab01",
                         .inicio = em(14, 30, 0)};
  const RelogioParede::time_point fim = em(14, 30, 5);

  // The file compared with its golden copy; on a difference the actual bytes
  // are left beside the build for a look.
  void conferir_golden(const std::string& nome, const std::string& csv) {
    const fs::path golden = fs::path(VORELIAN_TESTES_SESSAO) / "golden" / nome;
    // Existence is tested first, so a missing golden file is not read: the case fails with its
    // actual bytes already written. ADD_FAILURE does not end the test.
    if (!fs::exists(golden) || csv != comum::ler_arquivo(golden)) {
      comum::escrever_atomico(::vorelian::teste::pasta_artefatos() / nome, csv);
      ADD_FAILURE() << nome << " differs; actual in "
                    << (::vorelian::teste::pasta_artefatos() / nome);
    }
  }
};

// Splits at CR LF alone, so a bare line feed inside a quoted field stays within its row. An empty
// line is kept as an empty string, which the row indexes in the tests count on; text after the
// last CR LF is dropped.
std::vector<std::string> linhas(const std::string& csv) {
  std::vector<std::string> r;
  std::size_t i = 3;  // after the byte-order mark
  for (std::size_t fim; (fim = csv.find("\r\n", i)) != std::string::npos; i = fim + 2)
    r.push_back(csv.substr(i, fim - i));
  return r;
}

// Counts commas without regard to quotes, so it suits only rows whose fields hold no comma.
// "1,1,0" gives 3 and an empty row gives 1.
std::size_t campos(const std::string& linha) {
  return std::count(linha.begin(), linha.end(), ',') + 1;
}

TEST_F(Resultados, GoldenParticipantSessionWithBetweenPhaseAnswer) {
  Bancada b;
  // The text between the phases has a comma and quotes, and the answer typed below adds outer
  // blanks and a line feed, so both put the CSV quoting to work. x_segundos comes once as an
  // integer and once as 1.0.
  b.iniciar(Json::array({fase("FR", {{"fr_valor", "2"}},
                              {{"n_segundos", 2},
                               {"x_segundos", 1},
                               {"criterio_reforcos", "1"},
                               {"num_figuras", 3},
                               {"tipo_entre_fases", "Texto + caixa de resposta"},
                               {"texto_entre_fases", "Diga, \"algo\""}}),
                         fase("LAG", {{"lag_n", "1"}},
                              {{"n_segundos", 2},
                               {"x_segundos", 1.0},
                               {"criterio_reforcos", "1"},
                               {"estimulos", {"/f/b.png", "/f/d.png"}}})}));
  b.ate(500);
  b.clicar("a.png");
  b.clicar("a.png");  // the FR 2 point; the phase ends 400 ms later
  b.ate(1500);
  b.motor->continuar_entre_fases("  sim, \"claro\"\nfim ");
  b.ate(2500);
  b.clicar("d.png");  // the LAG point
  b.ate(6000);
  // An unfinished session would also differ from the golden copy, so the test stops here and names
  // the real cause.
  ASSERT_TRUE(b.motor->concluido());
  conferir_golden("participante.csv", gerar_csv(id, *b.motor, fim));
}

TEST_F(Resultados, GoldenPreTestStoppedInItsFirstPhase) {
  Bancada b;
  b.iniciar(Json::array({fase("Ext", {{"ext_inatividade", " 2 "}},
                              {{"n_segundos", 1}, {"x_segundos", 1}, {"figura_alvo", "Fixa"}}),
                         fase("DRH", {{"drh_respostas", "3"}, {"drh_janela", "4"}}),
                         Json{{"esquema", "CRF"}}}),
            true);
  b.ate(200);
  b.clicar("b.png");
  b.clicar_vazia();
  b.ate(3500);
  b.motor->parar();
  b.motor->encerrar();
  const std::string csv = gerar_csv(id, *b.motor, fim);
  conferir_golden("pre_teste.csv", csv);
  // 24 fixed lines, one line for each of the three phases, even the two never reached, and then
  // the rows of the engine's three tables. A row lost or written twice breaks the sum even if the
  // golden copy were replaced.
  EXPECT_EQ(linhas(csv).size(), 24 + 3 + b.motor->linhas_p1().size() + b.motor->linhas_p2().size() +
                                    b.motor->linhas_p3().size());
}

TEST_F(Resultados, GoldenSessionWithoutPhases) {
  Bancada b;
  b.iniciar(Json::array());
  id.instalacao = nullptr;  // no machine number: 1
  // em puts both times on 15 March, so the end passed below is an earlier instant than this start,
  // although the clock reads as a session that ran past midnight.
  id.inicio = em(23, 59, 58);
  conferir_golden("sem_fases.csv", gerar_csv(id, *b.motor, em(0, 0, 3)));
}

// A row has 19 columns besides the figures, and the figures take at least nine. Four figures are
// padded to nine, giving 19 + 9 = 28; five figures and then seven new ones make twelve, giving 19
// + 12 = 31.
TEST_F(Resultados, ClickColumnsWidenToEveryFigureMet) {
  struct Caso {
    std::vector<std::string> fase1, fase2;
    std::size_t colunas;
  } casos[] = {
      {{"a", "b", "c", "d"}, {}, 28},  // four figures and five placeholders
      {{"a", "b", "c", "d", "e"}, {"f", "g", "h", "i", "j", "k", "l"}, 31},
  };
  for (const auto& c : casos) {
    auto caminhos = [](const std::vector<std::string>& nomes) {
      Json r = Json::array();
      for (const auto& n : nomes) r.push_back("/f/" + n + ".png");
      return r;
    };
    Json fases = Json::array({fase(
        "CRF", {}, {{"n_segundos", 2}, {"x_segundos", 0}, {"estimulos", caminhos(c.fase1)}})});
    if (!c.fase2.empty()) {
      // One point ends the first phase, so the click below brings in the second phase and its
      // seven figures before the file is made.
      fases[0]["criterio_reforcos"] = "1";
      fases.push_back(fase("CRF", {}, {{"estimulos", caminhos(c.fase2)}}));
    }
    Bancada b;
    b.iniciar(fases);
    // Second 1 must be filed before the click ends the phase, or there would be no row from the
    // time when only the first phase's figures were known.
    b.ate(1500);
    b.clicar("a.png");
    b.ate(4000);
    const std::vector<std::string> l = linhas(gerar_csv(id, *b.motor, fim));
    // Index of the display table's header: the lines before it grow by one with each phase, so it
    // is 10 for one phase and 11 for two.
    const std::size_t cabecalho = 6 + 1 + fases.size() + 2;
    SCOPED_TRACE(c.colunas);
    EXPECT_EQ(campos(l[cabecalho]), c.colunas);
    // 36 is the length of the expected text, so this checks the first three columns and leaves the
    // others to the count above.
    EXPECT_EQ(l[cabecalho].substr(0, 36), "Tempo_em_segundos,Fase,Cliques_a.png");
    for (std::size_t i = cabecalho + 1; i < cabecalho + 1 + b.motor->linhas_p1().size(); ++i)
      EXPECT_EQ(campos(l[i]), c.colunas) << l[i];
    // The first row was recorded before the later figures were met: zeros.
    EXPECT_EQ(l[cabecalho + 1].substr(0, 4), "1,1,");
  }
}

// A missing value shows a dash inside the schedule's own wording, as in "—s" or "media=—", and a
// VR list does not stand in for its mean. Ext drops its unit when the value is absent or blank.
// CRF, an unknown schedule and a phase without one give the bare dash, and null params count as
// absent.
TEST(ParamEsquema, TextsOfEverySchedule) {
  struct Caso {
    Json fase;
    std::string texto;
  } casos[] = {
      {{{"esquema", "FR"}, {"params", {{"fr_valor", "3"}}}}, "3"},
      {{{"esquema", "FR"}}, "—"},
      {{{"esquema", "VR"}, {"params", {{"vr_lista", "1,2"}}}}, "media=—"},
      {{{"esquema", "VR"}, {"params", {{"vr_media", 3}}}}, "media=3"},
      {{{"esquema", "FI"}, {"params", {{"fi_segundos", "5"}}}}, "5s"},
      {{{"esquema", "VI"}, {"params", {{"vi_media", "5"}}}}, "media=5s"},
      {{{"esquema", "FT"}}, "—s"},
      {{{"esquema", "VT"}, {"params", {{"vt_media", "7"}}}}, "media=7s"},
      {{{"esquema", "DRL"}, {"params", {{"drl_segundos", "4"}}}}, "4s"},
      {{{"esquema", "DRH"}, {"params", {{"drh_respostas", "3"}, {"drh_janela", "4"}}}}, "3resp/4s"},
      {{{"esquema", "Ext"}, {"params", {{"ext_inatividade", "2"}}}}, "2min"},
      {{{"esquema", "Ext"}, {"params", {{"ext_inatividade", "   "}}}}, "—"},
      {{{"esquema", "Ext"}}, "—"},
      {{{"esquema", "LAG"}, {"params", {{"lag_n", "1"}}}}, "LAG 1"},
      {{{"esquema", "CRF"}, {"params", {{"fr_valor", "3"}}}}, "—"},
      {{{"esquema", "XYZ"}}, "—"},
      {Json::object(), "—"},
      {{{"esquema", "FR"}, {"params", nullptr}}, "—"},
  };
  for (const auto& c : casos) EXPECT_EQ(param_esquema(c.fase), c.texto) << c.fase.dump();
}

// Each forbidden character, blank or control character becomes one underscore and runs are not
// merged: the colon and the space of "Ana/Bia: 1" give two. Accented letters stay. A pre-test
// ignores the participant and takes nome_exibido, then nome if that is empty, then "exp".
TEST_F(Resultados, FileNames) {
  struct Caso {
    Json experimento;
    std::string participante;
    bool pre_teste;
    std::string nome;
  } casos[] = {
      {{}, "Ana/Bia: 1", false, "Ana_Bia__1_20240315_143005"},
      {{}, "", false, "_20240315_143005"},
      {{}, "a\\b\"c*d?e<f>g|h", false, "a_b_c_d_e_f_g_h_20240315_143005"},
      {{}, "Zé\nda\tSilva\x01", false, "Zé_da_Silva__20240315_143005"},
      {{{"nome_exibido", "Treino FR 5"}, {"nome", "t"}},
       "x",
       true,
       "pre_teste_Treino_FR_5_20240315_143005"},
      {{{"nome_exibido", ""}, {"nome", "t:1"}}, "x", true, "pre_teste_t_1_20240315_143005"},
      {Json::object(), "x", true, "pre_teste_exp_20240315_143005"},
  };
  for (const auto& c : casos) {
    id.experimento = c.experimento;
    id.participante = c.participante;
    EXPECT_EQ(nome_base_resultados(id, c.pre_teste, fim), c.nome);
  }
}

// With 8 bytes kept for "_100.csv", the name may have 247. The time suffix takes 16 of them, which
// leaves 231 for the participant: an odd number, so a cut by bytes alone would split a two-byte
// "é".
TEST_F(Resultados, LongNameIsCutOnACharacterAndStillSaves) {
  id.participante.clear();
  for (int i = 0; i < 200; ++i) id.participante += "é";  // 400 bytes
  const std::string nome = nome_base_resultados(id, false, fim);
  EXPECT_LE(nome.size() + std::string("_100.csv").size(), 255u);
  EXPECT_TRUE(comum::utf8_valido(nome));
  Bancada b;
  b.iniciar(Json::array());
  const fs::path caminho = salvar_csv(id, *b.motor, "", std::nullopt, fim).caminho;
  EXPECT_EQ(caminho.filename().string(), nome + ".csv");
}

TEST_F(Resultados, FolderChoice) {
  const fs::path documentos = pastas.home() / "Documents" / "Resultados_Vorelian";
  const fs::path so_home = pastas.home() / "Resultados_Vorelian";
  // No Documents folder: the home folder itself.
  EXPECT_EQ(pasta_csv_valida(""), so_home);
  EXPECT_TRUE(fs::is_directory(so_home));
  fs::create_directories(pastas.home() / "Documents");
  // The folder made by the first call still exists, but Documents is looked at again on each call
  // and wins once it is there.
  EXPECT_EQ(pasta_csv_valida(""), documentos);
  EXPECT_TRUE(fs::is_directory(documentos));

  // A configured folder is created and used; the probe leaves nothing and
  // never touches a file of the user's with the old probe name.
  const fs::path escolhida = pastas.raiz() / "meus" / "dados";
  comum::escrever_atomico(pastas.raiz() / ".write_test", "do usuário");
  EXPECT_EQ(pasta_csv_valida(escolhida.string()), escolhida);
  EXPECT_TRUE(fs::is_empty(escolhida));
  // Here the configured folder is the one that holds the user's .write_test, so a probe under that
  // name would overwrite or delete it.
  EXPECT_EQ(pasta_csv_valida(pastas.raiz().string()), pastas.raiz());
  EXPECT_EQ(comum::ler_arquivo(pastas.raiz() / ".write_test"), "do usuário");

  // One that cannot be made (a file stands in its path): the default, silently.
  comum::escrever_atomico(pastas.raiz() / "arquivo", "x");
  EXPECT_EQ(pasta_csv_valida((pastas.raiz() / "arquivo" / "sub").string()), documentos);
}

TEST_F(Resultados, SaveNeverOverwritesAndStoresTheWholeFile) {
  Bancada b;
  b.iniciar(Json::array({fase("CRF")}));
  b.ate(2500);
  const fs::path pasta = pastas.raiz() / "r";
  std::vector<std::string> nomes;
  // The same end time gives the same base name three times, so only the check for existing files
  // can tell the saves apart. The first has no number and the count starts at 2.
  for (int i = 0; i < 3; ++i)
    nomes.push_back(salvar_csv(id, *b.motor, pasta.string(), std::nullopt, fim).caminho.filename());
  EXPECT_EQ(nomes, (std::vector<std::string>{"Ana_Bia__1_20240315_143005.csv",
                                             "Ana_Bia__1_20240315_143005_2.csv",
                                             "Ana_Bia__1_20240315_143005_3.csv"}));
  EXPECT_EQ(comum::ler_arquivo(pasta / nomes[0]), gerar_csv(id, *b.motor, fim));
  // A chosen folder wins over the settings.
  const ArquivoSalvo escolhido =
      salvar_csv(id, *b.motor, pasta.string(), pastas.raiz() / "outra", fim);
  EXPECT_EQ(escolhido.caminho.parent_path(), pastas.raiz() / "outra");
  EXPECT_TRUE(escolhido.pasta_recusada.empty());
}

TEST_F(Resultados, FullDiskLeavesNoPartialFileAnywhere) {
  Bancada b;
  b.iniciar(Json::array({fase("CRF")}));
  b.ate(5000);
  const fs::path pasta = pastas.raiz() / "r";
  fs::create_directories(pasta);
  // Both folders are made beforehand because fs::is_empty throws on a path that does not exist.
  // The default one is checked too, since a failed save must not leave a piece there either.
  fs::create_directories(pastas.home() / "Documents" / "Resultados_Vorelian");
  {
    ::vorelian::teste::DiscoCheio disco(100);
    // The full disk lasts as long as disco, so the block ends before the folders are looked at.
    EXPECT_THROW(salvar_csv(id, *b.motor, pasta.string(), std::nullopt, fim), std::system_error);
  }
  EXPECT_TRUE(fs::is_empty(pasta));
  EXPECT_TRUE(fs::is_empty(pastas.home() / "Documents" / "Resultados_Vorelian"));
}

TEST_F(Resultados, UnwritableSettingsFolderFallsBackToTheDefault) {
  Bancada b;
  b.iniciar(Json::array());
  comum::escrever_atomico(pastas.raiz() / "arquivo", "x");
  // The path runs through a regular file, so the folder cannot be created even by root, which
  // permission bits alone would not ensure.
  const fs::path recusada = pastas.raiz() / "arquivo" / "r";
  const ArquivoSalvo salvo = salvar_csv(id, *b.motor, recusada.string(), std::nullopt, fim);
  // This test makes no Documents folder, so the default lies directly in the home folder.
  EXPECT_EQ(salvo.caminho.parent_path(), pastas.home() / "Resultados_Vorelian");
  EXPECT_EQ(salvo.pasta_recusada, recusada);
  // With no folder configured the default is no detour.
  EXPECT_TRUE(salvar_csv(id, *b.motor, "", std::nullopt, fim).pasta_recusada.empty());
  // A chosen folder that cannot be made is an error, not a silent detour.
  EXPECT_THROW(salvar_csv(id, *b.motor, "", pastas.raiz() / "arquivo" / "r", fim),
               std::system_error);
}

}  // namespace
}  // namespace vorelian::sessao
