// Schedule parameters, variable lists and the response decisions of the
// response-decided schedules, as tables of responses in and points out.
#include "sessao/esquema.h"

#include <gtest/gtest.h>

#include "falsos.h"

namespace vorelian::sessao {
namespace {

using teste::fase;
using V = std::vector<std::int64_t>;

TEST(ParseLista, TextosEListasPadrao) {
  constexpr std::int64_t M = MAXIMO_PARAMETRO;
  struct Caso {
    Json texto;
    std::int64_t media;
    V esperado;
  } casos[] = {
      {"4, ,6", 3, {4, 6}},
      {" 0, -2 ,7 ", 3, {1, 1, 7}},
      {"3, 2.5", 3, {1, 2, 3, 4, 5}},  // one bad piece replaces the whole list
      {",,,", 5, {3, 4, 5, 6, 7}},
      {"abc", 5, {3, 4, 5, 6, 7}},
      {"   ", 1, {1, 2, 3}},
      {"", 2, {1, 2, 3, 4}},
      {"99999999999999999999", 3, {1, 2, 3, 4, 5}},  // beyond 64 bits: not a number
      // Stored numbers near the 64-bit limit run at the largest usable value.
      {"9223372036854775807, 2", 3, {MAXIMO_PARAMETRO, 2}},
      {"", INT64_MAX, {M - 2, M - 1, M, M + 1, M + 2}},
      {"", INT64_MAX - 1, {M - 2, M - 1, M, M + 1, M + 2}},
      {"", INT64_MIN, {1, 2, 3}},
  };
  for (const auto& c : casos) EXPECT_EQ(parse_lista(c.texto, c.media), c.esperado) << c.texto;
}

TEST(Parametros, LeituraComPadroesEMinimos) {
  struct Caso {
    Json valor;
    std::int64_t esperado;
  } casos[] = {{"2.5", 5}, {"0", 1},  {"", 5},      {" 7 ", 7},
               {"-4", 1},  {"5s", 5}, {nullptr, 5}, {12, 12},
               {"9223372036854775807", MAXIMO_PARAMETRO}, {INT64_MAX, MAXIMO_PARAMETRO}};
  for (const auto& c : casos) {
    Json params = {{"fi_segundos", c.valor}};
    EXPECT_EQ(parametro_inteiro(params, "fi_segundos", 5), c.esperado) << c.valor;
  }
  EXPECT_EQ(parametro_inteiro(Json::object(), "fi_segundos", 5), 5);
}

TEST(IniciarEstado, ChavesDeCadaEsquema) {
  AleatorioMt a(1);
  const Instante t0{};
  EXPECT_EQ(iniciar_estado(fase("LAG", {{"lag_n", "12"}}), t0, a).n, 8);
  EXPECT_EQ(iniciar_estado(fase("LAG", {{"lag_n", "0"}}), t0, a).n, 1);
  EXPECT_EQ(iniciar_estado(fase("DRL", {{"drl_segundos", "3"}}), t0, a).min_ms, 3000);
  auto ext = iniciar_estado(fase("Ext", {{"ext_inatividade", " 2 "}}), t0, a);
  EXPECT_EQ(ext.inativ_ms, 120000);
  EXPECT_FALSE(iniciar_estado(fase("Ext", {{"ext_inatividade", "2.5"}}), t0, a).inativ_ms);
  EXPECT_EQ(iniciar_estado(fase("Ext", {{"ext_inatividade", "0"}}), t0, a).inativ_ms, 60000);

  Json sem_esquema = fase("x");
  sem_esquema.erase("esquema");
  EXPECT_EQ(iniciar_estado(sem_esquema, t0, a).codigo, Codigo::CRF);
  EXPECT_EQ(iniciar_estado(fase(""), t0, a).codigo, Codigo::outro);

  // A variable list is its values in a shuffled order.
  auto vr = iniciar_estado(fase("VR", {{"vr_media", "3"}, {"vr_lista", ""}}), t0, a);
  V ordenada = vr.lista;
  std::sort(ordenada.begin(), ordenada.end());
  EXPECT_EQ(ordenada, (V{1, 2, 3, 4, 5}));
}

// Responses `a` (target) and `b`, each at a time in ms; the points they earn.
struct Resposta {
  std::int64_t ms;
  bool alvo;
};
std::vector<int> pontuadas(EstadoEsquema st, const std::vector<Resposta>& respostas) {
  std::vector<int> r;
  for (std::size_t i = 0; i < respostas.size(); ++i) {
    const auto& resp = respostas[i];
    if (decidir(st, resp.alvo ? "a" : "b", resp.alvo, Instante{} + milliseconds(resp.ms)) ==
        Decisao::reforcada)
      r.push_back(static_cast<int>(i));
  }
  return r;
}

TEST(Decidir, EsquemasDeRazaoEIntervaloPorTabela) {
  AleatorioMt a(1);
  auto estado = [&](std::string esq, Json params) {
    return iniciar_estado(fase(esq, params), Instante{}, a);
  };
  const Resposta A{0, true}, B{0, false};
  EXPECT_EQ(pontuadas(estado("CRF", {}), {A, B, A}), (std::vector<int>{0, 2}));
  EXPECT_EQ(pontuadas(estado("FR", {{"fr_valor", "1"}}), {A, A}), (std::vector<int>{0, 1}));
  EXPECT_EQ(pontuadas(estado("FR", {{"fr_valor", "3"}}), {A, B, A, A, A, A, B, A}),
            (std::vector<int>{3, 7}));
  EXPECT_EQ(pontuadas(estado("VR", {{"vr_lista", "2,1"}}), {A, A, A}).size(), 2u);
  EXPECT_TRUE(pontuadas(estado("FT", {}), {A, A, A}).empty());
  EXPECT_TRUE(pontuadas(estado("nada", {}), {A, A, A}).empty());

  // FI 5 s: 4.9 s earns nothing and does not restart; 5.0 s earns; the next
  // interval runs from that point.
  EXPECT_EQ(pontuadas(estado("FI", {{"fi_segundos", "5"}}),
                      {{4900, true}, {5000, true}, {9900, true}, {10000, true}, {10000, false}}),
            (std::vector<int>{1, 3}));
}

TEST(Decidir, VrUsaCadaRequisitoUmaVezPorVoltaNaOrdemSorteada) {
  AleatorioMt a(3);
  EstadoEsquema st = iniciar_estado(fase("VR", {{"vr_media", "3"}}), Instante{}, a);
  const V ordem = st.lista;
  V requisitos;
  std::int64_t desde = 0;
  for (int i = 0; i < 30; ++i) {
    ++desde;
    if (decidir(st, "a", true, Instante{}) == Decisao::reforcada) {
      requisitos.push_back(desde);
      desde = 0;
    }
  }
  ASSERT_EQ(requisitos.size(), 10u);  // 1+2+3+4+5 = 15 responses per pass
  for (std::size_t i = 0; i < requisitos.size(); ++i) EXPECT_EQ(requisitos[i], ordem[i % 5]);
}

TEST(Decidir, DrhJanelaDeslizanteInclusiva) {
  AleatorioMt a(1);
  auto drh = iniciar_estado(fase("DRH", {{"drh_janela", "4"}, {"drh_respostas", "3"}}), {}, a);
  // Three within 4 s earn (the oldest exactly 4 s old still counts); the count
  // then starts from nothing; a response 4.001 s old has left the window.
  EXPECT_EQ(pontuadas(drh, {{0, true},
                            {2000, true},
                            {4000, true},
                            {5000, true},
                            {6000, true},
                            {9001, true},
                            {9500, false}}),
            (std::vector<int>{2}));
  auto um = iniciar_estado(fase("DRH", {{"drh_respostas", "1"}}), {}, a);
  EXPECT_EQ(pontuadas(um, {{0, true}, {10, true}, {20, false}}), (std::vector<int>{0, 1}));
}

TEST(Decidir, LagComparaComAsUltimasNRespostas) {
  AleatorioMt a(1);
  auto st = iniciar_estado(fase("LAG", {{"lag_n", "3"}}), {}, a);
  std::vector<std::string> ganhos;
  for (std::string nome : {"A", "B", "A", "C", "D", "A"})
    if (decidir(st, nome, false, {}) == Decisao::reforcada) ganhos.push_back(nome);
  EXPECT_EQ(ganhos, (std::vector<std::string>{"A", "B", "C", "D"}));
  EXPECT_EQ(st.buffer, (std::deque<std::string>{"C", "D", "A"}));

  auto lag1 = iniciar_estado(fase("LAG"), {}, a);
  EXPECT_EQ(decidir(lag1, "A", false, {}), Decisao::reforcada);  // the first always earns
  EXPECT_EQ(decidir(lag1, "A", false, {}), Decisao::contada);
}

}  // namespace
}  // namespace vorelian::sessao
