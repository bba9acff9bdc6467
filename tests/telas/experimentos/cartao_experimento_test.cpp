// The experiments browser's card texts: local short dates (under fixed time
// zones, one with daylight saving), schedule texts, the
// fixed-width phase lines, and the card as a whole (title, dates, info line,
// warning, laboratory state, availability, sort).
#include "telas/experimentos/cartao_experimento.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "comum/python.h"
#include "sessao/textos.h"
#include "telas/editor/editor_resumo.h"
#include "suporte/fuso_fixo.h"
#include "telas/quadro/listagem_experimentos.h"

namespace vorelian::telas {
namespace {

using Json = nlohmann::ordered_json;

using teste::FusoFixo;

// A POSIX zone rule, where the sign is reversed: -1 means one hour ahead of UTC. Summer time runs
// from the last Sunday of March, at the default 02:00, to the last Sunday of October at 03:00
// local time.
constexpr const char* EUROPA_CENTRAL = "CET-1CEST,M3.5.0,M10.5.0/3";

TEST(DataCurta, UtcFormsShownInLocalTimeWithDaylightSaving) {
  {
    // Three hours behind UTC with no daylight saving, so 14:05 UTC reads 11:05 and midnight UTC
    // falls on the previous day at 21:00. The inner block ends this zone's object before the next
    // one is created.
    FusoFixo fuso("<-03>3");
    const struct {
      Json iso;
      const char* esperado;
    } casos[] = {
        {"2025-03-07T14:05:09Z", "07/03 11:05"},
        {"2025-03-07T14:05:09+00:00", "07/03 11:05"},
        {"2025-03-07T14:05:09.123456+00:00", "07/03 11:05"},
        {"2025-03-07 14:05:09", "07/03 11:05"},   // no zone: UTC
        {"2025-03-07T14:05:09", "07/03 11:05"},   // no zone: UTC
        {"2025-03-07T16:05:09+02:00", "07/03 11:05"},
        {"2025-03-07", "06/03 21:00"},            // a date alone: midnight UTC
        {"", ""},
        {nullptr, ""},
        {17, ""},
        {"ontem", ""},
        {"2025-02-30T10:00:00Z", ""},
    };
    // Values that are no real date give an empty text instead of an error: null, a number, a word,
    // and also 30 February, which has the right shape but does not exist.
    for (const auto& c : casos) EXPECT_EQ(fmt_data_curta(c.iso), c.esperado) << c.iso;
  }
  FusoFixo fuso(EUROPA_CENTRAL);
  EXPECT_EQ(fmt_data_curta("2025-01-15T12:00:00Z"), "15/01 13:00");
  EXPECT_EQ(fmt_data_curta("2025-07-01T12:00:00Z"), "01/07 14:00");
  // The spring change at 01:00 UTC: the minute before is winter time.
  EXPECT_EQ(fmt_data_curta("2025-03-30T00:59:00Z"), "30/03 01:59");
  // One minute later the local clock has jumped from 01:59 to 03:00, so no instant is shown with
  // hour 02 on this day.
  EXPECT_EQ(fmt_data_curta("2025-03-30T01:00:00Z"), "30/03 03:00");
}

// A text without an offset counts as UTC, and fractions of a second take part in the comparison:
// 09 comes before 09.5. Text that cannot be parsed gives an empty optional, so the ordering check
// dereferences its two values.
TEST(ParseUtc, ComparesInstantsWhateverTheOffset) {
  EXPECT_EQ(parse_utc("2025-03-07T14:05:09Z"), parse_utc("2025-03-07T11:05:09-03:00"));
  EXPECT_EQ(parse_utc("2025-03-07T14:05:09"), parse_utc("2025-03-07T14:05:09+00:00"));
  EXPECT_LT(*parse_utc("2025-03-07T14:05:09+00:00"), *parse_utc("2025-03-07T14:05:09.5Z"));
  EXPECT_FALSE(parse_utc("março"));
  EXPECT_FALSE(parse_utc(""));
}

TEST(ResumirEsquema, EveryCodeWithStoredOrMissingParameters) {
  // One object holds the parameters of many schedules at once, so each row also proves that a code
  // reads only its own keys. Values are stored both as text and as numbers and must print alike.
  const Json params = {{"fr_valor", "3"},     {"vr_media", 4},      {"fi_segundos", "5"},
                       {"vi_media", "6"},     {"ft_segundos", 7},   {"vt_media", "8"},
                       {"drl_segundos", "9"}, {"drh_janela", "4"},  {"drh_respostas", "3"},
                       {"lag_n", "2"},        {"vr_lista", "1,2,3"}};
  const struct {
    const char* esquema;
    Json params;
    const char* esperado;
  } casos[] = {
      {"FR", params, "FR3"},
      {"VR", params, "VR4"},
      {"FI", params, "FI5s"},
      {"VI", params, "VI6s"},
      {"FT", params, "FT7s"},
      {"VT", params, "VT8s"},
      {"DRL", params, "DRL9s"},
      {"DRH", params, "DRH3/4s"},
      {"CRF", params, "CRF"},
      {"LAG", params, "LAG"},
      {"?", params, "?"},
      {"XYZ", params, "XYZ"},
      {"FR", Json::object(), "FR?"},
      {"DRH", Json::object(), "DRH?/?s"},
      {"FR", "not a mapping", "FR?"},
      {"Ext", {{"ext_inatividade", " 3 "}}, "Ext(3min)"},
      {"Ext", {{"ext_inatividade", 5}}, "Ext(5min)"},
      {"Ext", {{"ext_inatividade", ""}}, "Ext(∞)"},
      {"Ext", Json::object(), "Ext(∞)"},
  };
  // CRF, LAG and unknown codes come back as they are, even with parameters present. A missing
  // parameter prints "?", and parameters that are not an object count as empty. For Ext, a missing
  // or blank inactivity time means no limit and prints "∞", while " 3 " is trimmed first.
  for (const auto& c : casos)
    EXPECT_EQ(resumir_esquema(c.esquema, c.params), c.esperado) << c.esquema << c.params;
}

// The base phase that the tests below alter. Its criteria and schedule value are text while the
// counts and seconds are numbers, so both stored forms are exercised.
Json fase_fr() {
  return {{"esquema", "FR"},          {"params", {{"fr_valor", "3"}}},
          {"criterio_reforcos", "25"}, {"criterio_tempo_min", "5"},
          {"num_figuras", 4},          {"n_segundos", 10},
          {"x_segundos", 3},           {"figura_alvo", "Sorteada"},
          {"tipo_entre_fases", "Sem texto"}};
}

TEST(ResumirFase, ColumnsOfTheFullLine) {
  // Values are padded to a fixed width and followed by two spaces: the schedule has 10 places, so
  // "FR3" is followed by 7 of padding plus the 2 of the separator.
  const std::string linha = resumir_fase(1, fase_fr());
  EXPECT_EQ(linha,
            "F01  FR3         Enc: 25ref/5min       4 fig  Exib: 10s/3s          Alvo: "
            "Sorteada                Entre: Sem texto");
  EXPECT_EQ(comum::py_len(linha), 114u);
  // Padding must count code points, not bytes: "—" takes three bytes in UTF-8 but fills one place.
  // An empty phase still gives a full line, with zero counts, "Sorteada" as target and "Sem texto"
  // between phases.
  EXPECT_EQ(resumir_fase(2, Json::object()),
            "F02  ?           Enc: —                0 fig  Exib: 0s/0s           Alvo: "
            "Sorteada                Entre: Sem texto");
  // A phase that is not an object is read as an empty one, so a damaged entry still produces a
  // line.
  EXPECT_EQ(resumir_fase(2, "not a phase"), resumir_fase(2, Json::object()));
  // The number is padded to at least two digits and never cut, so phase 100 shifts its line by one
  // place.
  EXPECT_TRUE(resumir_fase(100, Json::object()).starts_with("F100  ?"));
}

TEST(ResumirFase, CriteriaTargetAndWideColumns) {
  // Returns the line of the base phase with some keys replaced. The update is shallow: passing
  // "params" replaces the whole parameter object, not single values in it.
  const auto com = [](Json mudancas) {
    Json fase = fase_fr();
    fase.update(mudancas);
    return resumir_fase(3, fase);
  };
  // Returns the value that follows a label, up to the next two spaces. This works because columns
  // are at least two spaces apart and the values read this way contain no double space.
  const auto pedaco = [](const std::string& linha, std::string_view antes) {
    const size_t i = linha.find(antes) + antes.size();
    return linha.substr(i, linha.find("  ", i) - i);
  };
  // Criteria: an Ext phase never counts reinforcers.
  EXPECT_EQ(pedaco(com({{"esquema", "Ext"}, {"criterio_tempo_min", ""}}), "Enc: "), "—");
  // The base phase still carries 25 reinforcers here, and they are left out because the schedule
  // is Ext. With the time blank as well, as in the check above, nothing remains and the dash is
  // shown.
  EXPECT_EQ(pedaco(com({{"esquema", "Ext"}}), "Enc: "), "5min");
  EXPECT_EQ(pedaco(com({{"criterio_tempo_min", " "}}), "Enc: "), "25ref");
  EXPECT_EQ(pedaco(com({{"criterio_reforcos", ""}}), "Enc: "), "5min");
  // From a minute upwards the time is split, so 90 reads "1m30s"; zero is still printed, as "0s".
  EXPECT_EQ(pedaco(com({{"n_segundos", 90}, {"x_segundos", 0}}), "Exib: "), "1m30s/0s");

  // Target: the file name of a fixed figure, cut to 22 code points.
  EXPECT_EQ(pedaco(com({{"figura_alvo", "Fixa"}, {"figura_fixa", "C:\\fig\\a\\estrela.png"}}),
                   "Alvo: "),
            "Fixa:estrela.png");
  // The prefix counts towards the limit: "Fixa:" is 5, "estrela_amarela_" is 16 and the ellipsis
  // 1, which makes 22. Both path separators are understood on any platform, since an experiment
  // may name a Windows path.
  EXPECT_EQ(pedaco(com({{"figura_alvo", "Fixa"},
                        {"figura_fixa", "/x/y/estrela_amarela_grande.png"}}),
                   "Alvo: "),
            "Fixa:estrela_amarela_…");
  // A fixed target without a file, whether the key is missing or null, keeps its prefix and shows
  // a dash.
  EXPECT_EQ(pedaco(com({{"figura_alvo", "Fixa"}}), "Alvo: "), "Fixa:—");
  EXPECT_EQ(pedaco(com({{"figura_alvo", "Fixa"}, {"figura_fixa", nullptr}}), "Alvo: "),
            "Fixa:—");
  const std::string manter = com({{"figura_alvo", "Manter da fase anterior"}});
  // The same limit applies to targets that are not files: 21 code points are kept and the ellipsis
  // takes the last place, so the next column does not move.
  EXPECT_NE(manter.find("Alvo: Manter da fase anteri…  Entre: "), std::string::npos);
  // Exactly 22 code points stay whole.
  EXPECT_NE(com({{"figura_alvo", "Fixa"}, {"figura_fixa", "ç234567890123.png"}})
                .find("Alvo: Fixa:ç234567890123.png  Entre:"),
            std::string::npos);

  // A value wider than its column pushes the rest right, uncut.
  const std::string largo =
      com({{"esquema", "DRH"}, {"params", {{"drh_respostas", "1000"}, {"drh_janela", "2000"}}}});
  // "DRH1000/2000s" has 13 characters for 10 places. The two separating spaces remain, so the line
  // can still be split at double spaces.
  EXPECT_NE(largo.find("F03  DRH1000/2000s  Enc: "), std::string::npos);
}

// A criterion stored as null, blank or missing is no criterion, and the
// editor's summary, the card and the operator's phase list say so alike.
TEST(ResumirFase, NoCriterionReadsAlikeInTheEditorTheCardAndThePanel) {
  // The three cases are a JSON null, a blank text and an empty optional, the last meaning that the
  // key is erased. The first optional does hold a value, the null itself, so it takes the
  // assignment branch below.
  for (const std::optional<Json>& nenhum : {std::optional<Json>(nullptr), std::optional<Json>("  "),
                                             std::optional<Json>()}) {
    Json fase = fase_fr();
    for (const char* chave : {"criterio_reforcos", "criterio_tempo_min"})
      if (nenhum)
        fase[chave] = *nenhum;
      else
        fase.erase(chave);
    // The editor has its own function of the same name, so the namespace decides which text is
    // tested. Its label is "Encerra:", the card's is "Enc: ".
    const std::string editor = editor::resumir_fase(1, fase);
    EXPECT_NE(editor.find("Encerra:— "), std::string::npos) << editor;
    const std::string cartao = resumir_fase(1, fase);
    EXPECT_NE(cartao.find("Enc: — "), std::string::npos) << cartao;
    // The operator's list returns separate lines, and the criterion is the third. `at` throws if
    // the list is shorter, which fails the test instead of reading past its end.
    EXPECT_EQ(sessao::detalhes_fase(fase).at(2), "Critério: —");
  }
  // With only one criterion absent, the other must stand alone, without a slash or a dash for the
  // missing half.
  Json so_tempo = fase_fr();
  so_tempo["criterio_reforcos"] = nullptr;
  EXPECT_NE(resumir_fase(1, so_tempo).find("Enc: 5min "), std::string::npos);
  EXPECT_NE(editor::resumir_fase(1, so_tempo).find("Encerra:5min "), std::string::npos);
  EXPECT_EQ(sessao::detalhes_fase(so_tempo).at(2), "Critério: 5 min");
}

// A complete experiment with two phases, whose top-level keys a test can replace. The creation
// date is already a display text and is shown unchanged, while the modification date is an ISO
// text that is converted to local time.
Json experimento(Json mudancas = Json::object()) {
  Json exp = {{"id", "e1"},
              {"nome", "Treino"},
              {"nome_exibido", "Treino de cores"},
              {"criado_em", "01/03/2025 10:00"},
              {"modificado_em", "2025-03-07T14:05:09+00:00"},
              {"fases", {fase_fr(), fase_fr()}},
              {"tempo_total_min", 12},
              {"tempo_total_indefinido", false},
              {"reforcos_total", 50},
              {"reforcos_indefinido", false}};
  exp.update(mudancas);
  return exp;
}

TEST(Cartao, TitleDatesAndInfoLine) {
  FusoFixo fuso("<-03>3");
  Cartao c = montar_cartao(experimento(), nullptr, "aula", "professor");
  EXPECT_EQ(c.titulo, "Treino  —  Treino de cores");
  EXPECT_EQ(c.datas, "Mod: 07/03 11:05");
  EXPECT_EQ(c.info, "Criado em: 01/03/2025 10:00  •  2 fases  •  12 min  •  50 reforços");
  ASSERT_EQ(c.resumo.size(), 2u);
  EXPECT_TRUE(c.resumo[1].starts_with("F02  FR3"));

  // Each of these display names adds nothing to the title, so the dash must disappear with it; the
  // check with "  Cores " then shows that a useful one is trimmed.
  for (const Json& exibido : {Json(""), Json("   "), Json("Treino"), Json(nullptr)})
    EXPECT_EQ(montar_cartao(experimento({{"nome_exibido", exibido}}), nullptr, "aula", "").titulo,
              "Treino");
  EXPECT_EQ(montar_cartao(experimento({{"nome_exibido", "  Cores "}}), nullptr, "aula", "").titulo,
            "Treino  —  Cores");

  // Half past midnight UTC is 21:30 of the day before in the fixed zone, so the publication date
  // proves that it is converted like the modification date.
  const Json publicado = {{"status", "verde"},
                          {"srv_status", "ativo_visivel"},
                          {"faltando", Json::array()},
                          {"publicado_em", "2025-03-08T00:30:00Z"}};
  EXPECT_EQ(montar_cartao(experimento(), &publicado, "aula", "").datas,
            "Mod: 07/03 11:05  ·  Pub: 07/03 21:30");
  // Either date can be absent, and the separator appears only between two that are present.
  EXPECT_EQ(montar_cartao(experimento({{"modificado_em", ""}}), &publicado, "aula", "").datas,
            "Pub: 07/03 21:30");
  Json sem_datas = experimento();
  sem_datas.erase("modificado_em");
  EXPECT_EQ(montar_cartao(sem_datas, nullptr, "aula", "").datas, "");

  // Absent totals read as variable, not as zero. A missing creation date gives a dash, whereas the
  // last row of the table below shows a stored empty text printed as it is.
  Json minimo = {{"id", "x"}, {"nome", "Só nome"}};
  EXPECT_EQ(montar_cartao(minimo, nullptr, "aula", "").info,
            "Criado em: —  •  0 fases  •  duração variável  •  reforços variáveis");
  // An indefinite total is a lower bound, so 12 becomes "≥ 12 min"; when that bound is zero it
  // says nothing and the text turns to "variável". A definite zero is a real value and prints as
  // 0.
  const struct {
    Json mudancas;
    const char* info;
  } totais[] = {
      {{{"fases", {fase_fr()}}, {"tempo_total_indefinido", true}, {"reforcos_indefinido", true}},
       "Criado em: 01/03/2025 10:00  •  1 fase  •  ≥ 12 min  •  ≥ 50 reforços"},
      {{{"tempo_total_min", 0}, {"reforcos_total", 0}}, "  •  0 min  •  0 reforços"},
      {{{"tempo_total_min", 0},
        {"tempo_total_indefinido", true},
        {"reforcos_total", 0},
        {"reforcos_indefinido", true}},
       "  •  duração variável  •  reforços variáveis"},
      {{{"criado_em", ""}}, "Criado em:   •  2 fases"},
  };
  // Only a fragment is searched for, so each row needs to name just the part of the line that its
  // changes affect.
  for (const auto& caso : totais) {
    const std::string info = montar_cartao(experimento(caso.mudancas), nullptr, "aula", "").info;
    EXPECT_NE(info.find(caso.info), std::string::npos) << info;
  }
}

TEST(Cartao, LaboratoryWarningAndStateFollowTheStatusEntry) {
  // Builds the entry of a published, visible experiment that every machine has received, then
  // applies the changes. `status({})` passes a null Json, and updating with null would throw,
  // hence the test before the update.
  const auto status = [](Json mudancas) {
    Json entrada = {{"status", "verde"},
                    {"srv_status", "ativo_visivel"},
                    {"faltando", Json::array()},
                    {"publicado_em", "2025-03-07T14:05:09Z"}};
    if (!mudancas.is_null()) entrada.update(mudancas);
    return entrada;
  };
  // `alterado`: changed here since the version this machine last published or received.
  struct Caso {
    const char* nome;
    std::optional<Json> entrada;
    bool alterado;
    std::string aviso, lab;
    AcaoLab acao;
    bool disponivel;
  };
  // The rows fix an order of precedence. Without an entry the card offers publishing, with no
  // warning, whatever `alterado` says. A change since publication comes next and hides the missing
  // machines, as in the row with "M2". Then comes waiting, which offers no action, and last the
  // visibility switch. An entry that exists but is empty reads as visible to students.
  const std::vector<Caso> casos = {
      {"never published", std::nullopt, false, "", "☁ Publicar\nno Lab de Aula", AcaoLab::publicar,
       true},
      {"changed, never published", std::nullopt, true, "", "☁ Publicar\nno Lab de Aula",
       AcaoLab::publicar, true},
      {"unchanged", status({}), false, "", "✓ Disponível\npara Alunos", AcaoLab::visibilidade,
       false},
      {"hidden", status({{"srv_status", "ativo_oculto"}}), false, "", "◉ Oculto\ndos Alunos",
       AcaoLab::visibilidade, false},
      {"changed, hidden, waiting",
       status({{"srv_status", "ativo_oculto"}, {"status", "amarelo"}, {"faltando", {"M2"}}}), true,
       "⚠ Modificado após última publicação", "⟳ Atualizar\n(oculto)", AcaoLab::publicar, false},
      // Whatever the stamps say: the card follows what this machine recorded.
      {"changed, published version stamped later", status({{"publicado_em", "2031-01-01T00:00:00Z"}}),
       true, "⚠ Modificado após última publicação", "⟳ Atualizar\nno Lab", AcaoLab::publicar, false},
      {"unchanged, published version stamped earlier",
       status({{"publicado_em", "2025-03-01T00:00:00Z"}}), false, "", "✓ Disponível\npara Alunos",
       AcaoLab::visibilidade, false},
      {"two missing", status({{"status", "amarelo"}, {"faltando", {"M2", "M3"}}}), false,
       "⚠ Faltando receber: M2, M3", "⏳ Aguardando\n2 máquinas", AcaoLab::nenhuma, false},
      {"one missing", status({{"status", "amarelo"}, {"faltando", {"M2"}}}), false,
       "⚠ Faltando receber: M2", "⏳ Aguardando\n1 máquina", AcaoLab::nenhuma, false},
      {"none listed", status({{"status", "amarelo"}}), false, "⚠ Aguardando download nas máquinas",
       "⏳ Aguardando\n0 máquinas", AcaoLab::nenhuma, false},
      {"empty entry", Json::object(), true, "", "✓ Disponível\npara Alunos", AcaoLab::visibilidade,
       false},
  };
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.nome);
    // An empty optional becomes a null pointer, the way a card is told that there is no status
    // entry; an empty object is a different case and must keep its pointer.
    const Cartao c = montar_cartao(experimento(), caso.entrada ? &*caso.entrada : nullptr, "aula",
                                   "pesquisador", true, caso.alterado);
    EXPECT_EQ(c.aviso, caso.aviso);
    // Stops the test before the next lines would dereference an empty optional.
    ASSERT_TRUE(c.lab);
    EXPECT_EQ(c.lab->botao.texto, caso.lab);
    EXPECT_EQ(c.lab->acao, caso.acao);
    // The local availability is shown only while there is no status entry; after that the
    // laboratory button takes over the subject.
    EXPECT_EQ(c.disponivel.has_value(), caso.disponivel);
  }
  // The environment changes the wording alone: the audience is "Alunos" in one and "Participantes"
  // in the other, with the same state behind it.
  const Json oculto = status({{"srv_status", "ativo_oculto"}});
  EXPECT_EQ(montar_cartao(experimento(), nullptr, "pesquisa", "professor").lab->botao.texto,
            "☁ Publicar\nno Lab de Pesquisa");
  EXPECT_EQ(montar_cartao(experimento(), &oculto, "pesquisa", "professor").lab->botao.texto,
            "◉ Oculto\ndos Participantes");
}

TEST(Cartao, ProfilesAndAvailability) {
  // These profiles get no laboratory button. The experiment has no "disponivel" key here, so the
  // green colour also shows that a missing value counts as available.
  for (const char* perfil : {"", "tecnico", "aluno"}) {
    const Cartao c = montar_cartao(experimento(), nullptr, "aula", perfil);
    EXPECT_FALSE(c.lab) << perfil;
    ASSERT_TRUE(c.disponivel);
    EXPECT_EQ(c.disponivel->cor, "#2E7D32");
  }
  // Without a loaded language the lookup gives the key itself.
  EXPECT_EQ(montar_cartao(experimento(), nullptr, "aula", "").disponivel->texto,
            "experimentos.disponivel_aluno");
  // The environment picks the audience in the text key and the flag picks both the state and the
  // colour, so an explicit false gives the hidden text in gray.
  const Cartao oculto = montar_cartao(experimento({{"disponivel", false}}), nullptr, "pesquisa", "");
  EXPECT_EQ(oculto.disponivel->texto, "experimentos.oculto_participante");
  EXPECT_EQ(oculto.disponivel->cor, "gray35");
}

TEST(OrdenarPorNome, LowerCasedCodePointOrderKeepingTies) {
  // Ids 2 and 3 become equal once lower-cased and must keep their order from this list. The last
  // entry has no name and sorts as an empty text, ahead of the others.
  std::vector<Json> lista = {{{"id", "1"}, {"nome", "beta"}},  {{"id", "2"}, {"nome", "Alpha"}},
                             {{"id", "3"}, {"nome", "alpha"}}, {{"id", "4"}, {"nome", "Ábaco"}},
                             {{"id", "5"}, {"nome", "Zebra"}}, {{"id", "6"}, {"nome", "Éter"}},
                             {{"id", "7"}}};
  std::vector<std::string> ids;
  for (const Json& exp : ordenar_por_nome(lista)) ids.push_back(exp["id"]);
  // Comparison is by code point and not by the rules of a language: "á" (U+00E1) and "é" (U+00E9)
  // come after "z", so "Ábaco" and "Éter" follow "Zebra".
  EXPECT_EQ(ids, (std::vector<std::string>{"7", "2", "3", "1", "5", "4", "6"}));
}

}  // namespace
}  // namespace vorelian::telas
