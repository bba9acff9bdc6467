// The editor monitor's phase lines and the experiment totals.
#include "telas/editor/editor_resumo.h"

#include <gtest/gtest.h>

#include "comum/python.h"

namespace vorelian::telas::editor {
namespace {

// Fixtures stay as raw JSON text, so a case can leave keys out or hold a number as a string, and
// the tests below rely on both.
Json ler(const char* texto) { return Json::parse(texto); }

TEST(ResumoFase, ColunasContadasEmCaracteres) {
  const Json fase = ler(
      R"({"esquema":"FR","params":{"fr_valor":"3"},"criterio_reforcos":"25",)"
      R"("criterio_tempo_min":"5","num_figuras":9,"n_segundos":10,"x_segundos":3,)"
      R"("figura_alvo":"Sorteada","tipo_entre_fases":"Sem texto"})");
  const std::string linha = resumir_fase(1, fase);
  // The scheme text fills 18 columns (7 for "FR  N=3" plus 11 spaces), the display times 10 and
  // the target 22, so the fields of successive phases line up.
  EXPECT_EQ(linha,
            "  F01  FR  N=3" + std::string(11, ' ') + "  Encerra:25ref/5min    9fig.  Exibição:10s/3s" +
                std::string(4, ' ') + "  Alvo:Sorteada" + std::string(14, ' ') + "  Entre:Sem texto");
  // This counts characters, not bytes: "ç" and "ã" take two bytes each in UTF-8, so linha.size()
  // would be 123 here.
  EXPECT_EQ(comum::py_len(linha), 121u);

  // "média", "Exibição" and "—" are one column each; a text longer than its
  // column is used whole and pushes the rest along.
  const std::string longa = resumir_fase(
      12, ler(R"({"esquema":"VR","params":{"vr_media":"4"},"criterio_reforcos":"9",)"
              R"("figura_alvo":"Manter da fase anterior","tipo_entre_fases":"Só texto"})"));
  // "Manter da fase anterior" has 23 characters for a column of 22, so only the two-space gap
  // follows it. Keys left out of the phase read as 0, hence "0fig." and "0s/0s".
  EXPECT_EQ(longa, "  F12  VR  média=4" + std::string(7, ' ') + "  Encerra:9ref" +
                       std::string(8, ' ') + "  0fig.  Exibição:0s/0s" + std::string(5, ' ') +
                       "  Alvo:Manter da fase anterior  Entre:Só texto");
}

TEST(ResumoFase, CriteriosEAlvo) {
  struct Caso {
    const char* fase;
    const char* encerra;  // the criteria column, trimmed
    const char* alvo;
  };
  // Criteria are trimmed before use, and a blank one counts as absent. Ext drops its reinforcer
  // criterion, so 10 and 2 give just "2min". A fixed target shows the file name after the last
  // backslash, and a phase without a target key reads as "Sorteada".
  const Caso casos[] = {
      {R"({"criterio_reforcos":" 25 ","criterio_tempo_min":"5"})", "25ref/5min", "Sorteada"},
      {R"({"criterio_tempo_min":"5"})", "5min", "Sorteada"},
      {R"({"criterio_reforcos":"","criterio_tempo_min":" "})", "—", "Sorteada"},
      {R"({"esquema":"Ext","criterio_reforcos":"10","criterio_tempo_min":"2"})", "2min", "Sorteada"},
      {R"({"figura_alvo":"Fixa","figura_fixa":""})", "—", "Fixa:—"},
      {R"({"figura_alvo":"Fixa"})", "—", "Fixa:—"},
      {R"({"figura_alvo":"Fixa","figura_fixa":"C:\\p\\gato.png"})", "—", "Fixa:gato.png"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.fase);
    const std::string linha = resumir_fase(1, ler(c.fase));
    // The label in front and the space behind pin both ends of the value: "Encerra:5min " cannot
    // match inside "Encerra:25ref/5min ".
    EXPECT_NE(linha.find("Encerra:" + std::string(c.encerra) + " "), std::string::npos) << linha;
    EXPECT_NE(linha.find("Alvo:" + std::string(c.alvo) + " "), std::string::npos) << linha;
  }
}

TEST(ResumoEsquema, CadaEsquema) {
  struct Caso {
    const char* esquema;
    const char* params;
    const char* texto;
  };
  // A missing value shows as "?" for FR but as "—" for Ext, where a blank one does the same. VR
  // shows its mean and ignores the list, and an unknown scheme name comes back bare.
  const Caso casos[] = {
      {"FR", R"({"fr_valor":"5"})", "FR  N=5"},
      {"FR", R"({})", "FR  N=?"},
      {"VR", R"({"vr_media":"3","vr_lista":"1,2"})", "VR  média=3"},
      {"FI", R"({"fi_segundos":"5"})", "FI  T=5s"},
      {"VI", R"({"vi_media":"6"})", "VI  média=6s"},
      {"FT", R"({"ft_segundos":"7"})", "FT  T=7s"},
      {"VT", R"({"vt_media":"8"})", "VT  média=8s"},
      {"DRL", R"({"drl_segundos":"4"})", "DRL  mín=4s"},
      {"DRH", R"({"drh_janela":"4","drh_respostas":"3"})", "DRH  N=3 / 4s"},
      {"Ext", R"({"ext_inatividade":"2"})", "Ext  inativ=2min"},
      {"Ext", R"({"ext_inatividade":""})", "Ext  inativ=—"},
      {"Ext", R"({})", "Ext  inativ=—"},
      {"LAG", R"({"lag_n":"2"})", "LAG  N=2"},
      {"CRF", R"({})", "CRF"},
      {"?", R"({})", "?"},
  };
  for (const Caso& c : casos) {
    EXPECT_EQ(resumir_esquema(c.esquema, ler(c.params)), c.texto) << c.esquema << " " << c.params;
  }
}

TEST(ResumoSegundos, FormatosDeTempo) {
  // Minutes never roll over into hours: 3661 is 61 * 60 + 1, so "61m01s". Seconds after a minute
  // get two digits, fractions are cut (10.9 gives 10), numeric text is read after trimming, and
  // what is not a number counts as 0.
  const std::pair<Json, const char*> casos[] = {
      {0, "0s"},        {59, "59s"},       {60, "1min"},        {61, "1m01s"},
      {90, "1m30s"},    {3600, "60min"},   {3661, "61m01s"},    {-5, "-5s"},
      {"abc", "0s"},    {10.9, "10s"},     {" 75 ", "1m15s"},   {nullptr, "0s"},
  };
  for (const auto& [seg, texto] : casos) EXPECT_EQ(fmt_seg(seg), texto) << seg;
}

TEST(Totais, ReforcosETempo) {
  EXPECT_EQ(texto_total_fases(1), "1 fase configuradas");
  EXPECT_EQ(texto_total_fases(3), "3 fases configuradas");
  auto fases = [](const char* json) {
    std::vector<Json> r;
    for (const Json& f : Json::parse(json)) r.push_back(f);
    return r;
  };
  using Par = std::pair<std::int64_t, bool>;
  // The pair holds the sum and whether some phase leaves it open. Ext is left out of the
  // reinforcer total, so its missing criterion does not set the flag: 25 + 10 = 35, false.
  EXPECT_EQ(calcular_total_reforcos(fases(
                R"([{"criterio_reforcos":"25"},{"criterio_reforcos":" 10 "},{"esquema":"Ext"}])")),
            (Par{35, false}));
  EXPECT_EQ(calcular_total_reforcos(fases(R"([{"criterio_reforcos":""},{"criterio_reforcos":"10"}])")),
            (Par{10, true}));
  // Text that is not a whole number adds nothing and sets the flag, just as a blank does.
  EXPECT_EQ(calcular_total_reforcos(fases(R"([{"criterio_reforcos":"2.5"}])")), (Par{0, true}));
  EXPECT_EQ(calcular_total_reforcos(fases(R"([{"criterio_reforcos":"-3"},{}])")), (Par{-3, true}));
  // Unlike the reinforcer total, the time total does count Ext: its missing time criterion leaves
  // 5 + 3 = 8 open.
  EXPECT_EQ(calcular_tempo_total(
                fases(R"([{"criterio_tempo_min":"5"},{"criterio_tempo_min":"3"},{"esquema":"Ext"}])")),
            (Par{8, true}));
  EXPECT_EQ(calcular_tempo_total(fases(R"([{"criterio_tempo_min":"5"},{"criterio_tempo_min":"3"}])")),
            (Par{8, false}));
}

}  // namespace
}  // namespace vorelian::telas::editor
