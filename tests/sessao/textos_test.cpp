// U, the parameter summaries and the two progress texts.
#include "sessao/textos.h"

#include <gtest/gtest.h>

namespace vorelian::sessao {
namespace {

using V = std::vector<std::int64_t>;

// U is the entropy of the clicks divided by the largest possible for n_figs figures. For 15 and 5
// the shares 0.75 and 0.25 give 0.8113 of a maximum of 1; for 10, 10 and 0 it is log 2 / log 3 =
// 0.6309. Results are rounded to four places. Too few clicks give no value, nor does a single
// figure, whose maximum is log 1 = 0.
TEST(U, MinimoDeRespostasELimiares) {
  for (auto [n, m] : {std::pair{1, 20}, {2, 20}, {3, 20}, {4, 30}, {6, 30}, {7, 50}, {9, 50}})
    EXPECT_EQ(min_resp_u(n), m) << n;
  struct Caso {
    V cliques;
    std::int64_t n_figs;
    std::optional<double> u;
  } casos[] = {
      {{15, 5}, 2, 0.8113},
      {{10, 10, 0}, 3, 0.6309},
      {{5, 5, 5, 5, 5, 5, 5, 5, 5}, 9, std::nullopt},  // 45 < 50
      {{10, 9}, 2, std::nullopt},                      // 19 < 20
      {{10, 10}, 2, 1.0},
      {{30, 0, 0, 0}, 4, 0.0},  // all on one figure
      {{29}, 4, std::nullopt},
      {{100}, 1, std::nullopt},
      {{}, 0, std::nullopt},
      {{12, 12, 12, 12, 1}, 7, std::nullopt},  // 50 needed for seven figures
  };
  // The divisor comes from n_figs and not from the length of the list, so the two may differ.
  for (const auto& c : casos) EXPECT_EQ(calcular_u(c.cliques, c.n_figs), c.u);
  // Zeros for figures without clicks change nothing.
  EXPECT_EQ(calcular_u(V{15, 5, 0, 0}, 2), calcular_u(V{15, 5}, 2));
}

// All the parameters are given at once, so each schedule has to pick out its own. CRF, LAG and an
// unknown schedule give an empty text. A missing value is "?" for FR but a dash for Ext, where
// blanks count as missing too.
TEST(ResumoParams, CadaEsquema) {
  const Json p = {{"fr_valor", "5"},          {"vr_media", "3"},    {"fi_segundos", "5"},
                  {"vi_media", "6"},          {"ft_segundos", "7"}, {"vt_media", "8"},
                  {"drl_segundos", "4"},      {"drh_janela", "4"},  {"drh_respostas", "3"},
                  {"ext_inatividade", " 2 "}, {"lag_n", "2"}};
  struct Caso {
    const char* esq;
    const char* texto;
  } casos[] = {{"FR", "n=5"},        {"VR", "m=3"},  {"FI", "5s"},      {"VI", "m=6s"},
               {"FT", "7s"},         {"VT", "m=8s"}, {"DRL", "min=4s"}, {"DRH", "j=4s/3r"},
               {"Ext", "inat=2min"}, {"CRF", ""},    {"LAG", ""},       {"XYZ", ""}};
  for (const auto& c : casos) EXPECT_EQ(resumo_params(c.esq, p), c.texto) << c.esq;
  EXPECT_EQ(resumo_params("FR", Json::object()), "n=?");
  EXPECT_EQ(resumo_params("Ext", {{"ext_inatividade", "   "}}), "inat=—");
  EXPECT_EQ(resumo_params("Ext", Json::object()), "inat=—");
}

TEST(Progresso, RotuloETextoCompacto) {
  const Instante t0{};
  // 3250 ms after t0 is an exact tie at one decimal and shows as 3.2 for FI, not 3.3.
  const Instante agora = t0 + milliseconds(3250);
  auto st = [](Codigo c, std::string esq) {
    EstadoEsquema s;
    s.codigo = c;
    s.esq = std::move(esq);
    return s;
  };
  EstadoEsquema fr = st(Codigo::FR, "FR");
  fr.n = 3, fr.cont = 1;
  EstadoEsquema vr = st(Codigo::VR, "VR");
  vr.lista = {5, 2}, vr.cont = 2;
  EstadoEsquema fi = st(Codigo::FI, "FI");
  fi.lista = {5}, fi.ultimo_ref = t0;
  EstadoEsquema vt = st(Codigo::VT, "VT");
  // idx is already 1 while the text shows 4, the first entry: it points past the interval that is
  // running.
  vt.lista = {4, 9}, vt.idx = 1, vt.ms = 1700;  // the first interval runs
  EstadoEsquema drl = st(Codigo::DRL, "DRL");
  drl.min_ms = 4000, drl.ms = 2300;
  EstadoEsquema drl_disp = drl;
  drl_disp.esperando = false;
  EstadoEsquema drh = st(Codigo::DRH, "DRH");
  // Both responses are 3.25 s old, still inside the 4 s window, so they count as 2 of 3.
  drh.janela = 4, drh.n_req = 3, drh.alvo_ts = {t0, t0};
  EstadoEsquema ext = st(Codigo::Ext, "Ext");
  ext.ms_ext = 75400, ext.inativ_ms = 120000;
  EstadoEsquema ext_livre = ext;
  ext_livre.inativ_ms.reset();
  EstadoEsquema ext_par = ext_livre;
  ext_par.ms_ext = 12500;  // ties go to even
  EstadoEsquema lag = st(Codigo::LAG, "LAG");

  struct Caso {
    const EstadoEsquema* st;
    const char* rotulo;
    const char* csv;
  } casos[] = {
      {&fr, "FR3: 1/3 resp", "FR3:1/3"},
      {&vr, "VR: 2/5 resp", "VR:2/5"},
      {&fi, "3.2 / 5s", "FI5:3.2/5s"},
      {&vt, "1.7 / 4s", "VT4:1.7/4s"},
      {&drl, "2.3 / 4s", "IRT4:2.3/4s(aguard)"},
      {&drl_disp, "2.3 / 4s", "IRT4:2.3/4s(disp)"},
      {&drh, "DRH: 2/3 resp | janela 4s", "DRH:2/3|4s"},
      {&ext, "75 / 120s", "Ext:75/120s"},
      {&ext_livre, "75s", "Ext:75s"},
      {&ext_par, "12s", "Ext:12s"},
      {&lag, "—", "—"},
  };
  for (const auto& c : casos) {
    EXPECT_EQ(progresso_rotulo(*c.st, 2, agora), c.rotulo);
    EXPECT_EQ(progresso_csv(*c.st, 2, agora), c.csv);
  }
  // No counter is set in this state: the 2 shown comes from the second argument.
  EstadoEsquema crf = st(Codigo::CRF, "CRF");
  EXPECT_EQ(progresso_rotulo(crf, 2, agora), "CRF: 2 reforço(s)");
  EXPECT_EQ(progresso_csv(crf, 2, agora), "CRF:2");
}

}  // namespace
}  // namespace vorelian::sessao
