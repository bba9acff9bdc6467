// The history screen's rules with no toolkit: formatters (with TZ fixed),
// periods, column widths, machine labels, menus, filters, the footer, the
// row and details texts and the export file's bytes.
#include "telas/historico/historico_tabela.h"

#include <gtest/gtest.h>

#include "suporte/fuso_fixo.h"

namespace vorelian::telas::historico {
namespace {

// These tests call the history's rules directly on JSON records, with no window and no server.
// Formatters turn single values into text, celulas and linhas_detalhe build a row and the details
// from them, and the filters feed the footer's counts. The screen's texts replace absent fields
// with defaults, while the export leaves them empty. Tests that format a time zone's hours use
// this fixture, which fixes the zone for as long as the test runs.
class FusoMenosTres : public ::testing::Test {
 protected:
  // POSIX zone strings count hours west of Greenwich, so 3 means UTC-3; no daylight saving rule is
  // given.
  teste::FusoFixo fuso{"<-03>3"};
};

TEST_F(FusoMenosTres, FmtDataConvertsZonedTimesAndKeepsNaiveOnes) {
  // A time with a zone is converted, 17:07 UTC to 14h07, and one without is taken as local. Text
  // that is not a date is cut to ten characters, which drops " xyz". "ontem às 3" has ten
  // characters but eleven bytes, so a cut by bytes would lose its last digit. Empty, null and
  // non-text values give a dash.
  const struct {
    Json iso;
    const char* texto;
  } casos[] = {
      {"2025-03-05T17:07:00Z", "05/03 14h07"},
      {"2025-03-05T17:07:00+00:00", "05/03 14h07"},
      {"2025-03-05T17:07:00.123456+00:00", "05/03 14h07"},
      {"2025-03-05T14:07:00", "05/03 14h07"},
      {"2025-03-05 14:07:00", "05/03 14h07"},
      {"2025-03-05", "05/03 00h00"},
      {"2025-03-05 xyz", "2025-03-05"},
      {"ontem às 3", "ontem às 3"},
      {"", "—"},
      {nullptr, "—"},
      {42, "—"},
  };
  for (const auto& c : casos) EXPECT_EQ(fmt_data(c.iso), c.texto) << c.iso;
}

TEST(FmtDur, SecondsAndMinutesWithoutHours) {
  // Minutes run past 60, so 3660 is "61m00s". A number's fraction is cut, 65.9 to 65 seconds. Text
  // is accepted when it holds a whole number, so "75" works and "7.5" gives a dash.
  const struct {
    Json seg;
    const char* texto;
  } casos[] = {{0, "0s"},         {45, "45s"},      {60, "1m00s"}, {65, "1m05s"},
               {3660, "61m00s"},  {65.9, "1m05s"},  {"75", "1m15s"}, {"7.5", "—"},
               {nullptr, "—"},    {"x", "—"}};
  for (const auto& c : casos) EXPECT_EQ(fmt_dur(c.seg), c.texto) << c.seg;
}

TEST(Historico, PeriodsAndColumnWidths) {
  EXPECT_EQ(dias_do_periodo("7 dias"), 7);
  EXPECT_EQ(dias_do_periodo("1 ano"), 365);
  // A label that is not a known period falls back to 30 days.
  EXPECT_EQ(dias_do_periodo("2 anos"), 30);
  using L = std::array<int, 7>;
  // The widths match the window less 50, shared as 2, 2, 4, 2, 1, 1, 2 parts of 14 and cut to
  // whole pixels. For 1366 that is 1316/14, or 94 a part. At 400 a part is 25, and the single-part
  // columns are raised to 30.
  EXPECT_EQ(larguras_colunas(1920), (L{267, 267, 534, 267, 133, 133, 267}));
  EXPECT_EQ(larguras_colunas(1366), (L{188, 188, 376, 188, 94, 94, 188}));
  EXPECT_EQ(larguras_colunas(400), (L{50, 50, 100, 50, 30, 30, 50}));
}

TEST(Historico, MenusFiltersAndFooter) {
  // The third record has no machine number and an empty experiment: it counts as machine 1 and
  // adds no name to the experiment menu.
  const std::vector<Json> registros = {
      {{"numero_maquina", 2}, {"experimento_nome", "beta"}, {"ambiente", "aula"}},
      {{"numero_maquina", 10}, {"experimento_nome", "Alfa"}, {"ambiente", "pesquisa"}},
      {{"experimento_nome", ""}, {"ambiente", "aula"}},
      {{"numero_maquina", 2}, {"experimento_nome", "beta"}, {"ambiente", "pesquisa"}},
  };
  const auto [maquinas, experimentos] = valores_menus(registros);
  // Machine 2 occurs twice and is listed once; the sort is by text, so 10 precedes 2.
  EXPECT_EQ(maquinas, (std::vector<std::string>{"Todas", "Máq. 1", "Máq. 10", "Máq. 2"}));
  EXPECT_EQ(experimentos, (std::vector<std::string>{"Todos", "Alfa", "beta"}));

  // Lists the machine labels of the records that pass, which shows both the choice and that the
  // original order is kept.
  const auto numeros = [&](const Filtros& f) {
    std::vector<std::string> r;
    for (const Json& j : aplicar_filtros(registros, f)) r.push_back(label_maquina(j));
    return r;
  };
  using V = std::vector<std::string>;
  EXPECT_EQ(numeros({}), (V{"Máq. 2", "Máq. 10", "Máq. 1", "Máq. 2"}));
  // The menu's "Pesquisa" must match the stored "pesquisa".
  EXPECT_EQ(numeros({.ambiente = "Pesquisa"}), (V{"Máq. 10", "Máq. 2"}));
  EXPECT_EQ(numeros({.ambiente = "Aula", .maquina = "Máq. 2"}), (V{"Máq. 2"}));
  EXPECT_EQ(numeros({.experimento = "beta"}), (V{"Máq. 2", "Máq. 2"}));
  // Empty filters let everything through, so the empty result comes from "BETA": experiment names
  // are compared with their case.
  EXPECT_EQ(numeros({.ambiente = "", .maquina = "", .experimento = "BETA"}), V{});
  // Only the texts that filter nothing let the loaded list through unfiltered.
  EXPECT_TRUE(filtra_nada({}));
  EXPECT_TRUE(filtra_nada({.ambiente = "", .maquina = "", .experimento = ""}));
  EXPECT_FALSE(filtra_nada({.ambiente = "Aula"}));
  EXPECT_FALSE(filtra_nada({.maquina = "Máq. 2"}));
  EXPECT_FALSE(filtra_nada({.experimento = "Todas"}));

  // The singular follows the number shown, not the 5 loaded.
  EXPECT_EQ(texto_rodape(1, 5), "1 sessão encontrada.");
  EXPECT_EQ(texto_rodape(25, 25), "25 sessões encontradas.");
  EXPECT_EQ(texto_rodape(0, 12), "0 sessões (de 12 no período).");
  EXPECT_EQ(texto_rodape(0, 0), "0 sessões.");
}

TEST_F(FusoMenosTres, RowAndDetailsTextsWithTheirDefaults) {
  const Json completo = {{"experimento_nome", "Treino"}, {"sujeito", "P01"},
                         {"iniciado_em", "2025-03-05T17:07:00Z"}, {"numero_maquina", 3},
                         {"ambiente", "aula"}, {"duracao_segundos", 125},
                         {"total_respostas", 40}, {"total_erros", 2}, {"total_reforcos", 7},
                         {"fase_final", 2}, {"total_fases", 3}, {"concluido", true}};
  // The sixth cell is the reinforcements, 7; the 2 errors and the duration appear in the details
  // alone.
  EXPECT_EQ(celulas(completo), (std::array<std::string, 7>{"05/03 14h07", "Máq. 3", "Treino", "P01",
                                                           "40", "7", "✓"}));
  EXPECT_EQ(linhas_detalhe(completo),
            (std::array<std::string, 3>{
                "Treino  —  P01  —  05/03 14h07", "Máq. 3  ·  Aula  ·  Duração: 2m05s",
                "Respostas: 40    Erros: 2    Reforços: 7    Fase final: 2 de 3    Concluído"}));

  // Absent fields, and null ones, which read as absent.
  for (const Json& vazio : {Json::object(),
                            Json{{"experimento_nome", nullptr}, {"sujeito", nullptr},
                                 {"iniciado_em", nullptr}, {"numero_maquina", nullptr},
                                 {"ambiente", nullptr}, {"duracao_segundos", nullptr},
                                 {"concluido", nullptr}}}) {
    // Missing counts read as 0 and a missing machine as 1, while missing names and dates become
    // dashes.
    EXPECT_EQ(celulas(vazio),
              (std::array<std::string, 7>{"—", "Máq. 1", "—", "—", "0", "0", "✗"}))
        << vazio;
    // A missing environment reads as research, missing phases as 1 of 1, and a missing end flag as
    // interrupted.
    EXPECT_EQ(linhas_detalhe(vazio),
              (std::array<std::string, 3>{
                  "—  —  —  —  —", "Máq. 1  ·  Pesquisa  ·  Duração: —",
                  "Respostas: 0    Erros: 0    Reforços: 0    Fase final: 1 de 1    Interrompido"}))
        << vazio;
  }
  // An empty pseudonym is a dash; only "aula" exactly is the class environment.
  EXPECT_EQ(celulas({{"sujeito", ""}})[3], "—");
  EXPECT_EQ(linhas_detalhe({{"ambiente", "Aula"}})[1], "Máq. 1  ·  Pesquisa  ·  Duração: —");
}

TEST(Historico, ExportBytes) {
  // The institution, machine id and host name are not columns and must stay out of the file. The
  // comma, quotes and line break test the quoting.
  const std::vector<Json> registros = {
      {{"iniciado_em", "2025-03-05T17:07:00.5+00:00"}, {"finalizado_em", "2025-03-05T17:09:05Z"},
       {"duracao_segundos", 125}, {"ambiente", "aula"}, {"experimento_nome", "Treino, \"A\""},
       {"sujeito", "Ana\nB"}, {"numero_maquina", 3}, {"total_respostas", 40},
       {"total_erros", 2}, {"total_reforcos", 7}, {"fase_final", 2}, {"total_fases", 3},
       {"concluido", true}, {"instituicao", "Escola"}, {"machine_id", "m-1"}},
      {{"sujeito", nullptr}, {"concluido", false}, {"hostname", "lab"}},
  };
  // Rows end in CR LF, but the line break inside "Ana\nB" stays as it was, protected by quotes.
  // Times keep their stored form, with no conversion to local time. The second record gives twelve
  // empty fields before False: null and absent both export as empty, not as the table's defaults.
  EXPECT_EQ(gerar_csv(registros),
            "\xEF\xBB\xBF"
            "iniciado_em,finalizado_em,duracao_segundos,ambiente,experimento_nome,sujeito,"
            "numero_maquina,total_respostas,total_erros,total_reforcos,fase_final,total_fases,"
            "concluido\r\n"
            "2025-03-05T17:07:00.5+00:00,2025-03-05T17:09:05Z,125,aula,\"Treino, \"\"A\"\"\","
            "\"Ana\nB\",3,40,2,7,2,3,True\r\n"
            ",,,,,,,,,,,,False\r\n");
}

}  // namespace
}  // namespace vorelian::telas::historico
