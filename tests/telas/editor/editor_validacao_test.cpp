// The editor's checks (texts, values and order over the three passes), the
// records it builds, and saving through the store in a temporary folder.
#include "telas/editor/editor_validacao.h"

#include <gtest/gtest.h>

#include <fstream>

#include "dados/gerenciador.h"
#include "fundacao/instalacao_teste.h"
#include "sessao/fora_do_alcance.h"
#include "suporte/disco_cheio.h"
#include "telas/editor/editor_gravacao.h"
#include "telas/quadro/i18n.h"

namespace vorelian::telas::editor {
namespace {

namespace fs = std::filesystem;

// A translation table whose texts show the key's short name and every
// placeholder, so a problem line tells which text and which values it got.
class Verificacoes : public teste::TesteComInstalacao {
 protected:
  // The table must be on disk before carregar reads it. The temporary ofstream is destroyed at the
  // end of its statement, which flushes and closes the file in time.
  void SetUp() override {
    fs::create_directories(PASTA_IDIOMAS());
    std::ofstream(PASTA_IDIOMAS() / "pt.json") << R"({
      "editor.erro_nome": "nome",
      "editor.erro_tempo_invalido": "tempo_invalido {n}",
      "editor.erro_n_range": "n_range {n}",
      "editor.erro_ciclo_excede": "ciclo {n} {ciclo} {tmp_min} {teto}",
      "editor.erro_n_excede": "n_excede {n} {esquema} {n_seg} {tmp_min} {teto}",
      "editor.erro_min_figuras": "min_figuras {n}",
      "editor.erro_sem_tempo": "sem_tempo {n} {esquema}",
      "editor.erro_criterio_invalido": "criterio {n} {label}",
      "editor.erro_param_obrigatorio": "obrigatorio {n} {esquema} {label}",
      "editor.erro_param_positivo": "positivo {n} {esquema} {label}",
      "editor.erro_param_lista_invalida": "lista {n} {esquema} {label}",
      "editor.erro_lag_n_excede": "lag {n} {lag_n} {n_figs}",
      "editor.erro_salvar": "salvar: {erro}",
      "editor.erro_acima_do_maximo": "maximo {n} {esquema} {label} {maximo}",
      "editor.tela_vazia": "X", "editor.vt_lista": "VTL",
      "editor.criterio_reforcos": "REF", "editor.criterio_tempo": "TMP",
      "editor.fr_valor": "R", "editor.vr_media": "VRM", "editor.vr_lista": "VRL",
      "editor.drh_janela": "J", "editor.drh_respostas": "RESP"
    })";
    carregar("pt");
  }

  // A phase that passes every check; `mudancas` is merged over it.
  static Json fase(const char* mudancas = "{}") {
    // The base phase has a cycle of 10 + 3 = 13 s, well under its 5 minute limit, and two figures
    // that match its list, so a problem in a test comes from that test's own changes.
    Json f = Json::parse(
        R"({"esquema":"CRF","n_segundos":10,"x_segundos":3,"criterio_reforcos":"25",)"
        R"("criterio_tempo_min":"5","figura_alvo":"Sorteada","figura_fixa":"",)"
        R"("estimulos":["/f/a.png","/f/b.png"],"num_figuras":2,"params":{}})");
    // The merge is by top-level key: a "params" in mudancas replaces the whole object instead of
    // adding to it.
    f.update(Json::parse(mudancas));
    return f;
  }
  // Panels are numbered from 1, and that number is what the problem lines show as the phase.
  static std::vector<PainelColetado> paineis(const std::vector<Json>& fases) {
    std::vector<PainelColetado> r;
    for (size_t i = 0; i < fases.size(); ++i) r.push_back({static_cast<int64_t>(i) + 1, fases[i]});
    return r;
  }
  // The name is a valid one, because a blank name would hide the phase problems these tests look
  // for.
  static std::string salvar(const std::vector<Json>& fases) {
    return verificar("Exp", paineis(fases), Verificacao::salvar);
  }
};

TEST_F(Verificacoes, NomeVazioApareceSozinho) {
  // The phase given here breaks both the time range and the figure minimum, yet a name of only
  // blanks ends the check before any phase is looked at.
  EXPECT_EQ(verificar("  \t", paineis({fase(R"({"n_segundos":0,"num_figuras":0})")}),
                      Verificacao::salvar),
            "nome");
  EXPECT_EQ(salvar({fase(), fase()}), "");
}

// Problems come grouped by pass, and within a pass by phase.
TEST_F(Verificacoes, OrdemDasPassadas) {
  // Phase 2 fails the first pass (display time 0) and the third (no fixed target chosen), phase 1
  // the second (no figures). Its line for pass one therefore comes ahead of phase 1's, which going
  // phase by phase would put first.
  EXPECT_EQ(salvar({fase(R"({"num_figuras":0,"estimulos":[]})"),
                    fase(R"({"n_segundos":0,"figura_alvo":"Fixa","figura_fixa":"—"})")}),
            "• n_range 2\n• min_figuras 1\n• Fase 2: Figura-alvo fixa não selecionada.");
}

TEST_F(Verificacoes, TemposELimite) {
  struct Caso {
    const char* mudancas;
    // The whole result is compared, so a case also fails when a further problem is reported; ""
    // means the phase is accepted.
    const char* problemas;
  };
  // The display time may be at most 3600 s. The cycle, display plus blank time, may equal the time
  // limit but not pass it: 50 + 10 = 60 fits in 1 minute, 55 + 10 = 65 does not. The first case
  // needs 61 minutes because its cycle is 3603 s. A limit typed as " 1 " is read as 1 but quoted
  // as typed, hence the doubled spaces in its text. Ext may leave both criteria blank, and its
  // reinforcer criterion is not checked.
  const Caso casos[] = {
      {R"({"n_segundos":3600,"criterio_tempo_min":"61"})", ""},
      {R"({"n_segundos":3601,"criterio_tempo_min":"100"})", "• n_range 1"},
      {R"({"n_segundos":"x"})", "• tempo_invalido 1"},
      {R"({"criterio_tempo_min":"1","n_segundos":50,"x_segundos":10})", ""},
      {R"({"criterio_tempo_min":"1","n_segundos":55,"x_segundos":10})", "• ciclo 1 65 1 60"},
      {R"({"criterio_tempo_min":" 1 ","n_segundos":55,"x_segundos":10})", "• ciclo 1 65  1  60"},
      // Below 1 minute it is no limit the session runs, whatever the cycle.
      {R"({"criterio_tempo_min":"0","n_segundos":1,"x_segundos":0})", "• criterio 1 TMP"},
      {R"({"criterio_tempo_min":"-2"})", "• criterio 1 TMP"},
      // A time-based schedule whose display alone passes the limit: only
      // possible with a negative blank time; never both texts.
      {R"({"esquema":"FI","params":{"fi_segundos":"5"},"criterio_tempo_min":"1",)"
       R"("n_segundos":70,"x_segundos":-20})",
       "• n_excede 1 FI 70 1 60"},
      {R"({"esquema":"FI","params":{"fi_segundos":"5"},"criterio_tempo_min":"1",)"
       R"("n_segundos":70,"x_segundos":0})",
       "• ciclo 1 70 1 60"},
      {R"({"criterio_tempo_min":"1","n_segundos":70,"x_segundos":-20})", ""},
      // Not a whole number: no time-limit check, no "missing" problem, but the
      // engine could not run it as a limit.
      {R"({"criterio_tempo_min":"2.5"})", "• criterio 1 TMP"},
      {R"({"criterio_tempo_min":"abc"})", "• criterio 1 TMP"},
      {R"({"criterio_tempo_min":"  "})", "• sem_tempo 1 CRF"},
      {R"({"esquema":"Ext","criterio_tempo_min":"","criterio_reforcos":""})", ""},
      {R"({"esquema":"Ext","criterio_tempo_min":"1","n_segundos":60,"x_segundos":1})",
       "• ciclo 1 61 1 60"},
      {R"({"criterio_reforcos":"12x"})", "• criterio 1 REF"},
      // The engine would end the phase at its first point.
      {R"({"criterio_reforcos":"0"})", "• criterio 1 REF"},
      {R"({"criterio_reforcos":" -3 "})", "• criterio 1 REF"},
      {R"({"criterio_reforcos":"1"})", ""},
      {R"({"esquema":"Ext","criterio_reforcos":"0","criterio_tempo_min":"1","n_segundos":50})", ""},
      {R"({"criterio_reforcos":""})", ""},
  };
  for (const Caso& c : casos) {
    EXPECT_EQ(salvar({fase(c.mudancas)}), c.problemas) << c.mudancas;
  }
}

TEST_F(Verificacoes, ParametrosDosEsquemas) {
  struct Caso {
    const char* mudancas;
    const char* problemas;
  };
  // A comma separates list entries, so "2,5" is a valid list of 2 and 5 but not a valid single
  // value. Empty entries are skipped, yet a list with nothing left, such as ",,,", is refused. LAG
  // needs its number below num_figuras: 1 passes with two figures, 2 does not. That count comes
  // from num_figuras, not from the length of estimulos, as the case with num_figuras 1 shows. For
  // LAG, texts such as "9", "0" and "+1" are reported as if no value had been chosen, without the
  // comparison to the figures.
  const Caso casos[] = {
      {R"({"esquema":"FR","params":{"fr_valor":"7"}})", ""},
      {R"({"esquema":"FR","params":{"fr_valor":" 7 "}})", ""},
      {R"({"esquema":"FR","params":{"fr_valor":""}})", "• obrigatorio 1 FR R"},
      {R"({"esquema":"FR","params":{"fr_valor":"   "}})", "• obrigatorio 1 FR R"},
      {R"({"esquema":"FR","params":{}})", "• obrigatorio 1 FR R"},
      // The engine runs whole numbers only: a fraction would run as its default.
      {R"({"esquema":"FR","params":{"fr_valor":"2.5"}})", "• positivo 1 FR R"},
      {R"({"esquema":"FR","params":{"fr_valor":"1e2"}})", "• positivo 1 FR R"},
      {R"({"esquema":"FR","params":{"fr_valor":"2,5"}})", "• positivo 1 FR R"},
      {R"({"esquema":"FR","params":{"fr_valor":"abc"}})", "• positivo 1 FR R"},
      {R"({"esquema":"FR","params":{"fr_valor":"0"}})", "• positivo 1 FR R"},
      {R"({"esquema":"FR","params":{"fr_valor":"-1"}})", "• positivo 1 FR R"},
      {R"({"esquema":"VR","params":{"vr_media":"3","vr_lista":"1, 2,,3"}})", ""},
      {R"({"esquema":"VR","params":{"vr_media":"3","vr_lista":"2,5"}})", ""},
      {R"({"esquema":"VR","params":{"vr_media":"3","vr_lista":",,,"}})", "• lista 1 VR VRL"},
      {R"({"esquema":"VR","params":{"vr_media":"3","vr_lista":"0,3"}})", "• lista 1 VR VRL"},
      {R"({"esquema":"VR","params":{"vr_media":"3","vr_lista":"1;2"}})", "• lista 1 VR VRL"},
      {R"({"esquema":"VR","params":{"vr_media":"3","vr_lista":"1.5,2"}})", "• lista 1 VR VRL"},
      {R"({"esquema":"VR","params":{"vr_media":"","vr_lista":""}})",
       "• obrigatorio 1 VR VRM\n• obrigatorio 1 VR VRL"},
      {R"({"esquema":"DRH","params":{"drh_janela":"0","drh_respostas":""}})",
       "• positivo 1 DRH J\n• obrigatorio 1 DRH RESP"},
      {R"({"esquema":"LAG","params":{"lag_n":"1"}})", ""},
      {R"({"esquema":"LAG","params":{"lag_n":"2"}})", "• lag 1 2 2"},
      {R"({"esquema":"LAG","params":{"lag_n":" 2 "},"num_figuras":1})", "• lag 1 2 1"},
      {R"({"esquema":"LAG","params":{"lag_n":"1"},"num_figuras":0,"estimulos":[]})",
       "• min_figuras 1\n• lag 1 1 0"},
      {R"({"esquema":"LAG","params":{"lag_n":"9"}})", "• obrigatorio 1 LAG N"},
      {R"({"esquema":"LAG","params":{"lag_n":"0"}})", "• obrigatorio 1 LAG N"},
      {R"({"esquema":"LAG","params":{"lag_n":""}})", "• obrigatorio 1 LAG N"},
      {R"({"esquema":"LAG","params":{"lag_n":"+1"}})", "• obrigatorio 1 LAG N"},
      {R"({"esquema":"Ext","params":{"ext_inatividade":""},"criterio_reforcos":""})", ""},
  };
  // Each phase keeps the base criteria unless a case replaces them, so the time checks stay silent
  // and only the parameter problems remain.
  for (const Caso& c : casos) {
    EXPECT_EQ(salvar({fase(c.mudancas)}), c.problemas) << c.mudancas;
  }
}

TEST_F(Verificacoes, FiguraAlvoPorPainel) {
  // LAG panels are never checked; Ext panels are.
  const std::vector<Json> fases{
      fase(R"({"esquema":"LAG","params":{"lag_n":"1"},"figura_alvo":"Fixa","figura_fixa":"—"})"),
      fase(R"({"esquema":"Ext","criterio_reforcos":"","figura_alvo":"Fixa","figura_fixa":"z.png"})"),
      fase(R"({"figura_alvo":"Manter da fase anterior"})")};
  // Phase 3 keeps the target of the phase before it, so it inherits "z.png" and is checked against
  // its own list of a.png and b.png. Phase 1 has no target chosen either, but gives no line
  // because it is LAG.
  EXPECT_EQ(salvar(fases),
            "• Fase 2: Figura-alvo 'z.png' não está entre os estímulos selecionados nesta fase.\n"
            "• Fase 3: Figura-alvo 'z.png' não está entre os estímulos selecionados nesta fase.");
}

// The pre-test runs without the second pass.
TEST_F(Verificacoes, PreTesteDispensaSegundaPassada) {
  const std::vector<Json> fases{
      fase(R"({"num_figuras":0,"estimulos":[],"criterio_tempo_min":""})"),
      fase(R"({"esquema":"LAG","params":{"lag_n":"5"}})"),
      fase(R"({"esquema":"VR","params":{"vr_media":"","vr_lista":"x"}})")};
  // Each of the three phases breaks a rule of the second pass: no figures and no time limit, a lag
  // of 5 for two figures, and a blank mean with a list that holds no number.
  EXPECT_EQ(verificar("Exp", paineis(fases), Verificacao::pre_teste), "");
  EXPECT_NE(verificar("Exp", paineis(fases), Verificacao::salvar), "");
  // From here on, the checks a pre-test still makes: the display range, the cycle against the
  // limit (60 + 5 = 65 s for 60), the target figure and the name.
  EXPECT_EQ(verificar("Exp", paineis({fase(R"({"n_segundos":0})")}), Verificacao::pre_teste),
            "• n_range 1");
  EXPECT_EQ(verificar("Exp",
                      paineis({fase(R"({"criterio_tempo_min":"1","n_segundos":60,"x_segundos":5})")}),
                      Verificacao::pre_teste),
            "• ciclo 1 65 1 60");
  EXPECT_EQ(verificar("Exp", paineis({fase(R"({"figura_alvo":"Fixa","figura_fixa":"—"})")}),
                      Verificacao::pre_teste),
            "• Fase 1: Figura-alvo fixa não selecionada.");
  EXPECT_EQ(verificar("", paineis(fases), Verificacao::pre_teste), "nome");
}

// What the editor saves, the session runs: every value the session would
// refuse (too large, a criterion below 1) is refused by both kinds of check,
// and the largest value it runs passes both.
TEST_F(Verificacoes, AceitaSoOQueASessaoRoda) {
  // The largest accepted value is 1000000000, itself included. Twenty nines do not fit in 64 bits
  // and must still be reported as too large, not as something that is no number. The x_segundos
  // case raises the time limit to the maximum as well: its cycle of 1000000011 s would otherwise
  // pass the base limit of 300 s and add a second problem.
  const struct {
    const char* mudancas;
    const char* problema;  // "" when the phase runs
  } casos[] = {
      {R"({"esquema":"FR","params":{"fr_valor":"1000000000"}})", ""},
      {R"({"esquema":"FR","params":{"fr_valor":"1000000001"}})", "• maximo 1 FR R 1000000000"},
      {R"({"esquema":"FR","params":{"fr_valor":"99999999999999999999"}})",
       "• maximo 1 FR R 1000000000"},
      {R"({"esquema":"VT","params":{"vt_media":"5","vt_lista":"3, 2000000000"}})",
       "• maximo 1 VT VTL 1000000000"},
      {R"({"x_segundos":1000000001,"criterio_tempo_min":"1000000000"})",
       "• maximo 1 CRF X 1000000000"},
      {R"({"criterio_reforcos":"99999999999999999999"})", "• maximo 1 CRF REF 1000000000"},
      {R"({"criterio_reforcos":"5000000000"})", "• maximo 1 CRF REF 1000000000"},
      {R"({"criterio_tempo_min":"10000000000"})", "• maximo 1 CRF TMP 1000000000"},
      {R"({"criterio_tempo_min":"1000000000","criterio_reforcos":"1000000000"})", ""},
      // Below 1 the session would end the phase at its first point.
      {R"({"criterio_reforcos":" 0 "})", "• criterio 1 REF"},
  };
  for (const auto& c : casos) {
    const Json f = fase(c.mudancas);
    SCOPED_TRACE(f.dump());
    // Both kinds must give the same text, so these limits cannot depend on the pass that a
    // pre-test skips.
    for (const Verificacao tipo : {Verificacao::salvar, Verificacao::pre_teste})
      EXPECT_EQ(verificar("Exp", paineis({f}), tipo), c.problema);
    // Ties the editor to the session: the session's own check must find a value out of reach
    // exactly in the cases where the editor names a problem.
    EXPECT_EQ(sessao::valor_fora_do_alcance(Json::array({f})).has_value(), *c.problema != '\0');
  }
  // Every such value of a phase is named, not only the first.
  EXPECT_EQ(salvar({fase(), fase(R"({"criterio_reforcos":"5000000000",)"
                                 R"("esquema":"DRH","params":{"drh_janela":"4000000000",)"
                                 R"("drh_respostas":"4000000000"}})")}),
            "• maximo 2 DRH REF 1000000000\n• maximo 2 DRH J 1000000000\n"
            "• maximo 2 DRH RESP 1000000000");
}

// A time criterion typed must be a whole number of at least 1, though the
// session runs a stored 0 or below (the phase ends at its first check) and
// one that is no whole number (no criterion).
TEST_F(Verificacoes, CriterioDeTempoDigitadoEInteiroMaiorQueZero) {
  // These values are kept apart from the table above because editor and session disagree on them:
  // the editor refuses each one, while the session's check finds nothing out of reach.
  for (const char* valor : {"0", " -1 ", "1,5", "abc"}) {
    // The c_str() pointer is valid only until the end of this statement. That is enough, since
    // fase parses the text before it returns.
    const Json f = fase(Json{{"criterio_tempo_min", valor}}.dump().c_str());
    SCOPED_TRACE(f.dump());
    for (const Verificacao tipo : {Verificacao::salvar, Verificacao::pre_teste})
      EXPECT_EQ(verificar("Exp", paineis({f}), tipo), "• criterio 1 TMP");
    EXPECT_EQ(sessao::valor_fora_do_alcance(Json::array({f})), std::nullopt);
  }
}

// Each field has its own kind of surrounding blanks, so the tests can tell which ones are trimmed:
// the first three are, while the instructions keep their spaces as typed.
const CamposExperimento CAMPOS{" Exp 1 ", " Nome  ", "\n Descrição \n", "  Leia.  "};

TEST(RegistrosDoEditor, ExperimentoComOnzeChaves) {
  const std::vector<Json> fases{Json::parse(R"({"esquema":"CRF","criterio_reforcos":"20",)"
                                            R"("criterio_tempo_min":"5"})"),
                                Json::parse(R"({"esquema":"Ext","criterio_reforcos":"",)"
                                            R"("criterio_tempo_min":""})")};
  // Comparing the dump fixes the order of the keys as well as their values. The Ext phase has no
  // time limit, so the 5 minutes are marked as open; it is left out of the reinforcer total, so 20
  // is not. A new experiment has neither id nor creation date yet, and both stay null.
  EXPECT_EQ(registro_experimento(CAMPOS, fases).dump(),
            R"({"nome":"Exp 1","nome_exibido":"Nome","descricao":"Descrição",)"
            R"("instrucoes":"  Leia.  ","fases":[{"esquema":"CRF","criterio_reforcos":"20",)"
            R"("criterio_tempo_min":"5"},{"esquema":"Ext","criterio_reforcos":"",)"
            R"("criterio_tempo_min":""}],"tempo_total_min":5,"tempo_total_indefinido":true,)"
            R"("reforcos_total":20,"reforcos_indefinido":false,"id":null,"criado_em":null})");
}

TEST(RegistrosDoEditor, RegistroDePreTeste) {
  const std::vector<Json> fases{Json::object()};
  // A pre-test record has the same leading keys but none of the four totals. With nothing open,
  // whether null or an empty object, id and creation date are null.
  EXPECT_EQ(registro_pre_teste(CAMPOS, fases, nullptr).dump(),
            R"({"nome":"Exp 1","nome_exibido":"Nome","descricao":"Descrição",)"
            R"("instrucoes":"  Leia.  ","fases":[{}],"id":null,"criado_em":null})");
  EXPECT_EQ(registro_pre_teste(CAMPOS, fases, Json::object())["id"], nullptr);
  const Json aberto = Json::parse(R"({"id":"abc","criado_em":"01/02/2026 10:00","disponivel":false})");
  const Json r = registro_pre_teste(CAMPOS, fases, aberto);
  // Only the id and the creation date are taken from the open record; its "disponivel" is not
  // carried over, which keeps the size at 7.
  EXPECT_EQ(r["id"], "abc");
  EXPECT_EQ(r["criado_em"], "01/02/2026 10:00");
  EXPECT_EQ(r.size(), 7u);
  EXPECT_EQ(registro_pre_teste(CAMPOS, fases, Json::parse(R"({"nome":"x"})"))["criado_em"], nullptr);
}

class GravacaoNaLoja : public teste::TesteComInstalacao {
 protected:
  // The initializer reads pastas, which comes from the base class and so exists before this member
  // is built. Each test gets a store of its own inside that test's folder.
  dados::Gerenciador loja{{pastas.instalacao() / "dados", pastas.instalacao() / "figuras"}};

  // Goes through registro_experimento, so what is saved has the same keys as a record made by the
  // editor, only with no phases.
  static Json registro(const std::string& nome, const std::string& descricao = "") {
    return registro_experimento({nome, "", descricao, ""}, {});
  }
};

TEST_F(GravacaoNaLoja, NovoExperimentoCriaUmaEntrada) {
  GravacaoEditor gravacao("aula", nullptr);
  const ResultadoGravacao r = gravacao.gravar(loja, registro("Novo"));
  // An unset registro means the save failed, and erro then holds the text to print. ASSERT is
  // needed because the record is dereferenced further down.
  ASSERT_TRUE(r.registro) << r.erro;
  const auto lista = loja.listar("aula");
  ASSERT_EQ(lista.size(), 1u);
  std::vector<std::string> chaves;
  for (const auto& [chave, valor] : lista[0].items()) chaves.push_back(chave);
  // The first eleven keys are those of the editor's record in their order; modificado_em is the
  // one that saving adds at the end. The creation date, null in the record handed in, has become
  // text by then.
  EXPECT_EQ(chaves, (std::vector<std::string>{"nome", "nome_exibido", "descricao", "instrucoes",
                                              "fases", "tempo_total_min", "tempo_total_indefinido",
                                              "reforcos_total", "reforcos_indefinido", "id",
                                              "criado_em", "modificado_em"}));
  EXPECT_EQ(lista[0]["id"], (*r.registro)["id"]);
  EXPECT_TRUE(lista[0]["criado_em"].is_string());
}

// Editing keeps what the editor does not show: a hidden experiment stays
// hidden, a package's own keys stay, and no entry is added.
TEST_F(GravacaoNaLoja, EdicaoMantemChavesQueOEditorNaoEscreve) {
  Json antigo = loja.criar("pesquisa", "Antigo");
  antigo["origem_pacote"] = "lab";
  loja.salvar("pesquisa", antigo);
  loja.set_disponivel("pesquisa", antigo["id"].get<std::string>(), false);
  // The record is read back from the store because the local antigo was not touched by
  // set_disponivel, which gets only its id. aberto thus stands for what the editor would have
  // open, hidden flag included.
  const Json aberto = loja.listar("pesquisa").at(0);

  GravacaoEditor gravacao("pesquisa", aberto);
  ASSERT_TRUE(gravacao.gravar(loja, registro("Renomeado")).registro);
  const auto lista = loja.listar("pesquisa");
  ASSERT_EQ(lista.size(), 1u);
  EXPECT_EQ(lista[0]["nome"], "Renomeado");
  EXPECT_EQ(lista[0]["id"], antigo["id"]);
  EXPECT_EQ(lista[0]["criado_em"], antigo["criado_em"]);
  EXPECT_EQ(lista[0]["disponivel"], false);
  EXPECT_EQ(lista[0]["origem_pacote"], "lab");
  // What the editor does write is replaced, not merged: the record handed in has no phases, so the
  // stored list ends up empty.
  EXPECT_EQ(lista[0]["fases"], Json::array());

  // A record opened with an id but without a creation date takes the stored one.
  Json sem_data = aberto;
  // Only the date is removed. The id stays, and it is what lets the save find the stored entry and
  // its date.
  sem_data.erase("criado_em");
  ASSERT_TRUE(GravacaoEditor("pesquisa", sem_data).gravar(loja, registro("X")).registro);
  EXPECT_EQ(loja.listar("pesquisa").at(0)["criado_em"], antigo["criado_em"]);
}

// A save whose second write fails reports it, and the next press reuses the
// entry the first one made.
TEST_F(GravacaoNaLoja, FalhaNaSegundaEscritaReusaAEntrada) {
  // One object serves both presses on purpose: it has to remember the entry made by the failed
  // save, since it was opened with no record and so with no id.
  GravacaoEditor gravacao("aula", nullptr);
  ResultadoGravacao falha;
  {
    // The inner block ends the life of disco before the second press, which is expected to
    // succeed. The 4000 character description makes the complete record far larger than an entry
    // holding little more than a name.
    teste::DiscoCheio disco(600);
    falha = gravacao.gravar(loja, registro("Novo", std::string(4000, 'x')));
  }
  EXPECT_FALSE(falha.registro);
  EXPECT_FALSE(falha.erro.empty());
  ASSERT_EQ(loja.listar("aula").size(), 1u);  // made by the first write

  const ResultadoGravacao ok = gravacao.gravar(loja, registro("Novo", "curta"));
  ASSERT_TRUE(ok.registro) << ok.erro;
  const auto lista = loja.listar("aula");
  // Still one entry, now with the second description: the retry filled the existing one and did
  // not create another.
  ASSERT_EQ(lista.size(), 1u);
  EXPECT_EQ(lista[0]["descricao"], "curta");
}

TEST_F(GravacaoNaLoja, ListaDanificadaNaoGravaNada) {
  // The folder has to exist first, because an ofstream does not create missing directories.
  fs::create_directories(pastas.instalacao() / "dados");
  const fs::path arquivo = pastas.instalacao() / "dados" / "experimentos_aula.json";
  // This text breaks off before any value or closing brace, so it does not parse as JSON. The save
  // must answer with an error text and no record.
  std::ofstream(arquivo) << "{danificado";
  const ResultadoGravacao r = GravacaoEditor("aula", nullptr).gravar(loja, registro("Novo"));
  EXPECT_FALSE(r.registro);
  EXPECT_FALSE(r.erro.empty());
}

}  // namespace
}  // namespace vorelian::telas::editor
