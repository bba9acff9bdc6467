// The editor's phase-panel model: stored records to panel values, panel
// values back to phase records, the target-figure chain and the phase count.
#include "telas/editor/editor_fase.h"

#include <gtest/gtest.h>

namespace vorelian::telas::editor {
namespace {

// Parsing throws on malformed text, so a typing slip in a table fails the test and cannot pass for
// a damaged record.
Json ler(const char* texto) { return Json::parse(texto); }

TEST(EstadoInicial, NovaFaseTemOsPadroes) {
  const EstadoFase e = estado_inicial(Json::object());
  EXPECT_EQ(e.esquema, "CRF");
  EXPECT_EQ(e.criterio_reforcos, "25");
  EXPECT_FALSE(e.sem_criterio_reforcos);
  EXPECT_EQ(e.criterio_tempo_min, "5");
  EXPECT_TRUE(e.estimulos.empty());
  // Times are shown as separate minute and second texts: 10 seconds is "0" and "10", 3 seconds is
  // "0" and "3".
  EXPECT_EQ((std::array{e.n_min, e.n_seg, e.x_min, e.x_seg}),
            (std::array<std::string, 4>{"0", "10", "0", "3"}));
  EXPECT_EQ(e.figura_alvo, "Sorteada");
  EXPECT_EQ(e.figura_fixa, "");
  EXPECT_EQ(e.tipo_entre_fases, "Sem texto");
  EXPECT_EQ(e.texto_entre_fases, "Fase concluída.\n\nAguarde para continuar.");
  EXPECT_TRUE(e.params.empty());
}

// Every stored value is read totally: nulls, texts where numbers belong and
// values of the wrong kind give the defaults instead of a panel that cannot
// be built.
TEST(EstadoInicial, ValoresArmazenadosEDanificados) {
  struct Caso {
    const char* registro;
    std::string ref;
    bool sem_ref;
    std::string tmp, n_min, n_seg;
  };
  // A null counts as absent and gives the default, but a blank criterion means none and ticks the
  // box. A stored time of 0 shows as empty. Seconds split by flooring: 125 is 2 min 5 s, and -30
  // is -1 min 30 s, since -60 + 30 = -30. A fraction is cut, 10.9 to 10, and `true` is not taken
  // for 1 but gives the default 10.
  const Caso casos[] = {
      {R"({"criterio_reforcos": "  12 "})", "12", false, "5", "0", "10"},
      {R"({"criterio_reforcos": 12})", "12", false, "5", "0", "10"},
      {R"({"criterio_reforcos": "   "})", "", true, "5", "0", "10"},
      {R"({"criterio_reforcos": null, "criterio_tempo_min": null})", "25", false, "5", "0", "10"},
      {R"({"criterio_tempo_min": ""})", "25", false, "", "0", "10"},
      {R"({"criterio_tempo_min": 0})", "25", false, "", "0", "10"},
      {R"({"criterio_tempo_min": 7})", "25", false, "7", "0", "10"},
      {R"({"n_segundos": 59})", "25", false, "5", "0", "59"},
      {R"({"n_segundos": 60})", "25", false, "5", "1", "0"},
      {R"({"n_segundos": 125})", "25", false, "5", "2", "5"},
      {R"({"n_segundos": 10.9})", "25", false, "5", "0", "10"},
      {R"({"n_segundos": " 125 "})", "25", false, "5", "2", "5"},
      {R"({"n_segundos": -30})", "25", false, "5", "-1", "30"},
      {R"({"n_segundos": "abc"})", "25", false, "5", "0", "10"},
      {R"({"n_segundos": null})", "25", false, "5", "0", "10"},
      {R"({"n_segundos": true})", "25", false, "5", "0", "10"},
      {R"({"n_segundos": [1]})", "25", false, "5", "0", "10"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.registro);
    const EstadoFase e = estado_inicial(ler(c.registro));
    EXPECT_EQ(e.criterio_reforcos, c.ref);
    EXPECT_EQ(e.sem_criterio_reforcos, c.sem_ref);
    EXPECT_EQ(e.criterio_tempo_min, c.tmp);
    EXPECT_EQ(e.n_min, c.n_min);
    EXPECT_EQ(e.n_seg, c.n_seg);
  }
  // A `params` that is not an object counts as empty, so FR gets its default "3". Stimuli that are
  // not texts are dropped and the rest keep their order.
  const EstadoFase e = estado_inicial(ler(
      R"({"esquema": "FR", "params": "x", "estimulos": ["/f/a.png", 3, null, "/f/b.png"],
          "figura_alvo": null, "tipo_entre_fases": "Sem texto", "texto_entre_fases": ""})"));
  EXPECT_EQ(e.params, (decltype(e.params){{"fr_valor", "3"}}));
  EXPECT_EQ(e.estimulos, (std::vector<std::string>{"/f/a.png", "/f/b.png"}));
  EXPECT_EQ(e.figura_alvo, "Sorteada");
  EXPECT_EQ(e.texto_entre_fases, "");  // a stored empty text stays empty
  // A record that is no object opens as a new phase, while an unknown scheme name is kept as
  // stored and not replaced by CRF.
  EXPECT_EQ(estado_inicial(Json("not an object")).esquema, "CRF");
  EXPECT_EQ(estado_inicial(ler(R"({"esquema": "XYZ"})")).esquema, "XYZ");
}

TEST(CamposParametros, CadaEsquemaTemSeusCampos) {
  // Keys are gathered in the order the scheme lists them, so the comparisons below hold the order
  // as well as the set.
  auto chaves = [](std::string_view esquema) {
    std::vector<std::string_view> r;
    for (const auto& c : campos_do_esquema(esquema)) r.push_back(c.chave);
    return r;
  };
  using V = std::vector<std::string_view>;
  EXPECT_EQ(chaves("CRF"), V{});
  // An unknown scheme has no fields, just like CRF; it is not an error.
  EXPECT_EQ(chaves("?"), V{});
  EXPECT_EQ(chaves("VR"), (V{"vr_media", "vr_lista"}));
  EXPECT_EQ(chaves("DRH"), (V{"drh_janela", "drh_respostas"}));
  EXPECT_EQ(chaves("Ext"), V{"ext_inatividade"});
  const auto drh = campos_do_esquema("DRH");
  EXPECT_EQ(drh[0].sufixo, "Segundos");
  EXPECT_EQ(drh[1].sufixo, "");
  EXPECT_EQ(campos_do_esquema("VI")[1].largura, 180);
  EXPECT_EQ(campos_do_esquema("VI")[1].rotulo, "editor.lista_param");
  EXPECT_EQ(escolhas_do_menu(TipoCampo::menu_lag).size(), 8u);
  EXPECT_EQ(escolhas_do_menu(TipoCampo::menu_ext).back(), "10");
}

TEST(CamposParametros, ValorInicialDeCadaTipo) {
  struct Caso {
    const char* esquema;
    const char* params;
    std::string texto;
    bool sem_inatividade;
  };
  // FR is a typed entry: absent or null gives "3", while an empty text or 0 shows empty. LAG is a
  // menu matched exactly: the number 3 and "3" fit, but " 3" and 9 fall back to "1". Ext trims, so
  // " 7 " finds "7"; an empty text or a value not on its menu, such as 15, ticks the no-inactivity
  // box and leaves the menu at "2".
  const Caso casos[] = {
      {"FR", R"({})", "3", false},
      {"FR", R"({"fr_valor": 7})", "7", false},
      {"FR", R"({"fr_valor": ""})", "", false},
      {"FR", R"({"fr_valor": 0})", "", false},
      {"FR", R"({"fr_valor": null})", "3", false},
      {"LAG", R"({"lag_n": 3})", "3", false},
      {"LAG", R"({"lag_n": "3"})", "3", false},
      {"LAG", R"({"lag_n": " 3"})", "1", false},
      {"LAG", R"({"lag_n": 9})", "1", false},
      {"LAG", R"({"lag_n": ""})", "1", false},
      {"Ext", R"({})", "2", false},
      {"Ext", R"({"ext_inatividade": ""})", "2", true},
      {"Ext", R"({"ext_inatividade": " 7 "})", "7", false},
      {"Ext", R"({"ext_inatividade": 15})", "2", true},
      {"Ext", R"({"ext_inatividade": "abc"})", "2", true},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(std::string(c.esquema) + " " + c.params);
    // Only the scheme's first field is tried, so a row needs a scheme that has fields: `front()`
    // of CRF's empty list would be undefined.
    const ValorInicial v = valor_inicial(campos_do_esquema(c.esquema).front(), ler(c.params));
    EXPECT_EQ(v.texto, c.texto);
    EXPECT_EQ(v.sem_inatividade, c.sem_inatividade);
  }
  // A ticked no-inactivity box gives the record the empty text.
  const EstadoFase e = estado_inicial(ler(R"({"esquema": "Ext", "params": {"ext_inatividade": ""}})"));
  EXPECT_EQ(e.params, (decltype(e.params){{"ext_inatividade", ""}}));
}

TEST(RegistroFase, SegundosDosCampos) {
  struct Caso {
    const char *min, *seg;
    std::int64_t total;
  };
  // The total is minutes * 60 + seconds, so "-1" and "30" give -30, which undoes the split made
  // when a record is read. An empty field counts as 0, but one that is not a whole number makes
  // the total 0: "1" with "a" is 0, not 60. A field of spaces alone is such a case, though spaces
  // around digits are allowed. The last row would pass 64 bits, at about 6e19, and stops at the
  // largest value.
  const Caso casos[] = {{"2", "5", 125},   {"", "30", 30},    {"", "", 0},
                        {"1", "a", 0},     {" 3 ", "0", 180}, {"-1", "30", -30},
                        {"1.5", "0", 0},   {"  ", "4", 0},    {"+2", "", 120},
                        {"999999999999999999", "0", INT64_MAX}};
  for (const Caso& c : casos) {
    EXPECT_EQ(segundos_dos_campos(c.min, c.seg), c.total) << c.min << "|" << c.seg;
  }
}

TEST(RegistroFase, ChavesNaOrdemEValoresComoDigitados) {
  EstadoFase e = estado_inicial(Json::object());
  e.esquema = "Ext";
  e.criterio_reforcos = "10";  // hidden for Ext: never recorded
  // The criterion is recorded with its spaces, unlike the text between phases, which is trimmed at
  // both ends.
  e.criterio_tempo_min = " 4 ";
  e.estimulos = {"/f/a.png", "/f/b.png"};
  e.n_min = "1";
  e.n_seg = "5";
  e.figura_alvo = "Sorteada";
  e.figura_fixa = "a.png";  // chosen earlier, not recorded while Sorteada
  e.params = {{"ext_inatividade", ""}};
  e.tipo_entre_fases = "Só texto";
  e.texto_entre_fases = "\n  Olá  \n\n";
  // The dumped text is compared so that the order of the keys is held too. The 65 comes from 1 *
  // 60 + 5 and the 3 from the untouched defaults; `num_figuras` is the number of stimuli and
  // `pasta_figuras` is the second argument.
  EXPECT_EQ(registro_fase(e, "/inst/figuras").dump(),
            R"({"esquema":"Ext","n_segundos":65,"x_segundos":3,"criterio_reforcos":"",)"
            R"("criterio_tempo_min":" 4 ","figura_alvo":"Sorteada","figura_fixa":"",)"
            R"("pasta_figuras":"/inst/figuras","estimulos":["/f/a.png","/f/b.png"],)"
            R"("num_figuras":2,"params":{"ext_inatividade":""},"tipo_entre_fases":"Só texto",)"
            R"("texto_entre_fases":"Olá"})");

  // The same state is now read under other choices: Fixa lets the earlier "a.png" through, Sem
  // texto drops the text, and the ticked box blanks the criterion. The panel still holds "10"
  // underneath, so unticking the box below brings it back.
  e.esquema = "FR";
  e.sem_criterio_reforcos = true;
  e.figura_alvo = "Fixa";
  e.tipo_entre_fases = "Sem texto";
  const Json r = registro_fase(e, "/inst/figuras");
  EXPECT_EQ(r["criterio_reforcos"], "");
  EXPECT_EQ(r["figura_fixa"], "a.png");
  EXPECT_EQ(r["texto_entre_fases"], "");
  e.sem_criterio_reforcos = false;
  EXPECT_EQ(registro_fase(e, "")["criterio_reforcos"], "10");
}

// What a panel records reopens as the same panel.
TEST(RegistroFase, RegistroReabreIgual) {
  // Values that differ from the defaults show what a lost field would do: `x_segundos` 0 must not
  // come back as 3, and 125 passes through "2" and "5" on its way. The folder matches because "/p"
  // is passed in again.
  const Json original = ler(
      R"({"esquema":"DRH","n_segundos":125,"x_segundos":0,"criterio_reforcos":"",)"
      R"("criterio_tempo_min":"3","figura_alvo":"Fixa","figura_fixa":"b.png",)"
      R"("pasta_figuras":"/p","estimulos":["/p/a.png","/p/b.png"],"num_figuras":2,)"
      R"("params":{"drh_janela":"6","drh_respostas":"2"},"tipo_entre_fases":)"
      R"("Texto + caixa de resposta","texto_entre_fases":"Escreva."})");
  EXPECT_EQ(registro_fase(estado_inicial(original), "/p"), original);
}

TEST(FiguraAlvo, CadeiaDeManterDaFaseAnterior) {
  // `indice` is the phase's number, counted from 1, while the second argument of
  // `validar_figura_alvo` is a position counted from 0: position 2 is phase 3.
  auto painel = [](std::int64_t indice, const char* json) { return PainelColetado{indice, ler(json)}; };
  const char* fixa_a = R"({"figura_alvo":"Fixa","figura_fixa":"a.png","estimulos":["/x/a.png"]})";
  const char* manter_sem_a = R"({"figura_alvo":"Manter da fase anterior","estimulos":["/x/b.png"]})";
  const char* manter_com_a =
      R"({"figura_alvo":"Manter da fase anterior","estimulos":["/y/b.png","/y/a.png"]})";

  const std::vector<PainelColetado> tres{painel(1, fixa_a), painel(2, manter_sem_a),
                                         painel(3, manter_com_a)};
  // Phase 3 keeps phase 1's figure through phase 2: it must be among phase 3's
  // own stimuli, whatever phase 2 holds.
  EXPECT_EQ(validar_figura_alvo(tres, 2), std::nullopt);
  // Phase 2 takes "a.png" from phase 1 but has only "b.png" itself. Figures are matched by file
  // name and not by path: phase 3 passes with /y/a.png although phase 1 has /x/a.png.
  EXPECT_EQ(validar_figura_alvo(tres, 1),
            "Figura-alvo 'a.png' não está entre os estímulos selecionados nesta fase.");
  EXPECT_EQ(validar_figura_alvo(tres, 0), std::nullopt);

  // The dash is what the menu offers when there are no stimuli, so it counts as no choice, as an
  // empty name does.
  EXPECT_EQ(validar_figura_alvo({painel(1, R"({"figura_alvo":"Fixa","figura_fixa":"—"})")}, 0),
            "Figura-alvo fixa não selecionada.");
  EXPECT_EQ(validar_figura_alvo({painel(1, R"({"figura_alvo":"Fixa","figura_fixa":""})")}, 0),
            "Figura-alvo fixa não selecionada.");
  // The first phase has none before it to take a figure from.
  EXPECT_EQ(validar_figura_alvo({painel(1, manter_com_a)}, 0),
            "Fase anterior não encontrada para 'Manter da fase anterior'.");
  // Numbers that do not match the positions would loop for ever.
  EXPECT_EQ(validar_figura_alvo({painel(2, manter_com_a)}, 0),
            "Referência circular em 'Manter da fase anterior'.");
  EXPECT_EQ(validar_figura_alvo({painel(1, R"({"figura_alvo":"Sorteada"})")}, 0), std::nullopt);
  // An unknown mode passes as Sorteada does; there is no fixed or inherited figure to look for.
  EXPECT_EQ(validar_figura_alvo({painel(1, R"({"figura_alvo":"outra"})")}, 0), std::nullopt);
}

TEST(FiguraAlvo, EscolhasDoMenu) {
  // Keeping the previous figure is offered only from phase 2 on, and the menu grows from 140 to
  // 220 where that longer choice can appear.
  EXPECT_EQ(modos_alvo(1), (std::vector<std::string>{"Sorteada", "Fixa"}));
  EXPECT_EQ(modos_alvo(2).back(), "Manter da fase anterior");
  EXPECT_EQ(largura_menu_alvo(1), 140);
  EXPECT_EQ(largura_menu_alvo(3), 220);
  // One path of each style: names are cut after the last slash or backslash.
  const std::vector<std::string> estimulos{"/f/a.png", "C:\\f\\b.png"};
  const auto nomes = escolhas_figura_fixa(estimulos);
  EXPECT_EQ(nomes, (std::vector<std::string>{"a.png", "b.png"}));
  EXPECT_EQ(escolhas_figura_fixa({}), std::vector<std::string>{"—"});
  // A name still on the menu is kept. A full path is not a name, so it gives way to the first
  // choice, and an empty one gives the dash when that is the sole choice.
  EXPECT_EQ(figura_fixa_mantida("b.png", nomes), "b.png");
  EXPECT_EQ(figura_fixa_mantida("/f/b.png", nomes), "a.png");
  EXPECT_EQ(figura_fixa_mantida("", {"—"}), "—");
  // The way back from a menu name to the stored path; upper and lower case must match.
  EXPECT_EQ(caminho_da_figura("b.png", estimulos), "C:\\f\\b.png");
  EXPECT_EQ(caminho_da_figura("B.png", estimulos), std::nullopt);
}

TEST(NumeroDeFases, LeituraDaEntrada) {
  struct Caso {
    const char* texto;
    std::optional<std::int64_t> n;
    std::string_view erro;
  };
  // Spaces around the number, a leading zero and a plus sign are accepted, and the range is 1 to
  // 10. Text that is not a whole number, such as "" or "2.5", gets one error; a whole number out
  // of range, such as 0, -2 or 11, gets the other.
  const Caso casos[] = {
      {" 3 ", 3, ""},  {"03", 3, ""},  {"+3", 3, ""},
      {"10", 10, ""},  {"1", 1, ""},   {"", std::nullopt, "editor.erro_num_fases_invalido"},
      {"abc", std::nullopt, "editor.erro_num_fases_invalido"},
      {"2.5", std::nullopt, "editor.erro_num_fases_invalido"},
      {"0", std::nullopt, "editor.erro_num_fases_range"},
      {"-2", std::nullopt, "editor.erro_num_fases_range"},
      {"11", std::nullopt, "editor.erro_num_fases_range"},
  };
  for (const Caso& c : casos) {
    const LeituraNumFases l = ler_num_fases(c.texto);
    // A reading gives either a number with an empty error or an error key without a number, so
    // both halves are checked in every row.
    EXPECT_EQ(l.numero, c.n) << c.texto;
    EXPECT_EQ(l.erro, c.erro) << c.texto;
  }
}

}  // namespace
}  // namespace vorelian::telas::editor
