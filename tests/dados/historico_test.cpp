// The history record's wire form and the list query, without a backend.
#include <gtest/gtest.h>

#include "dados/historico.h"
#include "plataforma/http/codificacao.h"

namespace vorelian::dados {
namespace {

using namespace std::chrono;

// Casts because the clock's own tick need not be a microsecond; a coarser one would not convert
// implicitly.
RelogioParede::time_point em(std::int64_t micros) {
  return RelogioParede::time_point(duration_cast<RelogioParede::duration>(microseconds(micros)));
}

TEST(Historico, PayloadHasSixteenKeysInOrderWithDefaults) {
  RegistroHistorico r;
  // Zeros are set by hand to show that the payload raises them to 1; the untouched fields show the
  // defaults.
  r.numero_maquina = 0;
  r.fase_final = 0;
  r.total_fases = 0;
  r.iniciado_em = em(1'741'971'600'900'000);    // 10:00:00.900 UTC
  r.finalizado_em = em(1'741'971'659'800'000);  // 10:00:59.800 UTC
  const Json p = payload_historico(r);
  // Collected by iteration, so the comparison below covers the order of the keys as well as their
  // presence.
  std::vector<std::string> chaves;
  for (const auto& [k, v] : p.items()) chaves.push_back(k);
  EXPECT_EQ(chaves,
            (std::vector<std::string>{
                "p_instituicao", "p_machine_id", "p_hostname", "p_numero_maquina",
                "p_experimento_nome", "p_ambiente", "p_sujeito", "p_iniciado_em", "p_finalizado_em",
                "p_duracao_segundos", "p_total_respostas", "p_total_erros", "p_total_reforcos",
                "p_fase_final", "p_total_fases", "p_concluido"}));
  // 59.8 s minus 0.9 s is 58.9 s, cut to 58. Rounding, or subtracting the whole seconds, would
  // both give 59.
  EXPECT_EQ(p["p_duracao_segundos"], 58);
  EXPECT_EQ(p["p_iniciado_em"], "2025-03-14T17:00:00.900000+00:00");
  EXPECT_EQ(p["p_numero_maquina"], 1);
  EXPECT_EQ(p["p_fase_final"], 1);
  EXPECT_EQ(p["p_total_fases"], 1);
  EXPECT_EQ(p["p_ambiente"], "aula");
  EXPECT_EQ(p["p_instituicao"], "");
  EXPECT_EQ(p["p_total_respostas"], 0);
  EXPECT_EQ(p["p_concluido"], false);  // a boolean, present
  EXPECT_TRUE(p["p_concluido"].is_boolean());
}

// With an institution set, the machine id is left out of the query, as the first case shows; it
// filters only when no institution is given.
TEST(Historico, ListQueryScopesByInstitutionFirst) {
  const auto agora = em(1'741'971'909'520'713);  // 2025-03-14T17:05:09.520713
  struct Caso {
    FiltroHistorico filtro;
    std::string consulta_final;  // after the time filter
  } casos[] = {
      {{.instituicao = "Escola X", .machine_id = "m1", .ambiente = "aula", .dias = 0},
       "&instituicao=eq.Escola+X&ambiente=eq.aula"},
      {{.machine_id = "m1", .dias = 0}, "&machine_id=eq.m1"},
      {{.dias = 0}, ""},
      {{.instituicao = "A&B é", .dias = 0}, "&instituicao=eq.A%26B+%C3%A9"},
  };
  // With zero days the time filter stays and starts at the given instant itself. The values are
  // form-encoded here: a space becomes "+", so a real "+" must become "%2B".
  for (const auto& c : casos) {
    EXPECT_EQ(http::montar_consulta(parametros_listar(c.filtro, agora)),
              "select=%2A&order=iniciado_em.desc&limit=300&iniciado_em=gte.2025-03-14T17%3A05%"
              "3A09.520713%2B00%3A00" +
                  c.consulta_final);
  }
  // Positions 2 and 3 rely on the order select, order, limit, iniciado_em. The values are still
  // unencoded at this stage.
  const auto semana = parametros_listar({.dias = 7, .limite = 5}, agora);
  EXPECT_EQ(semana[2].second, "5");
  EXPECT_EQ(semana[3].second, "gte.2025-03-07T17:05:09.520713+00:00");
}

TEST(Historico, NothingHappensWithoutABackend) {
  // No value at all, unlike the empty object that stands for an empty answer.
  EXPECT_EQ(req({}, "GET", "historico_experimentos"), std::nullopt);
  EXPECT_EQ(listar({}, {}), Json::array());
  const std::filesystem::path pasta = testing::TempDir();
  registrar({}, {}, pasta);  // returns without a thread or an error
  // With no backend configured the record is not queued either, unlike when a configured one
  // cannot be reached.
  EXPECT_FALSE(std::filesystem::exists(arquivo_pendentes(pasta)));
}

}  // namespace
}  // namespace vorelian::dados
