// The session's history record reaches the history client field by field:
// every field holds a value of its own here, so a field sent in another's
// place shows in the payload.
#include "telas/execucao/historico_sessao.h"

#include <gtest/gtest.h>

#include <chrono>

namespace vorelian::telas {
namespace {

using namespace std::chrono_literals;

TEST(HistoricoSessao, EveryFieldGoesToItsOwnPlace) {
  // A fixed instant keeps the expected text constant: 1700000000 s after the Unix epoch is
  // 2023-11-14 22:13:20 UTC. The end lies 95 s later, at 22:14:55, so it crosses a minute.
  const auto inicio = std::chrono::system_clock::time_point(1'700'000'000s);
  const sessao::RegistroHistorico registro{.instituicao = "Inst",
                                           .machine_id = "maq-id",
                                           .hostname = "host",
                                           .numero_maquina = 7,
                                           .experimento_nome = "Exp",
                                           .ambiente = "pesquisa",
                                           .sujeito = "P01",
                                           .iniciado_em = inicio,
                                           .finalizado_em = inicio + 95s,
                                           .total_respostas = 11,
                                           .total_erros = 12,
                                           .total_reforcos = 13,
                                           .fase_final = 2,
                                           .total_fases = 3,
                                           .concluido = true};
  // The record takes two steps: registro_para_envio turns the session's record into the client's,
  // and payload_historico gives each value its "p_" key. Comparing the whole dump also catches a
  // key that is missing, added or out of order. The duration has no field in the session's record;
  // it is derived from the two times, 22:14:55 - 22:13:20 = 95 s.
  EXPECT_EQ(dados::payload_historico(registro_para_envio(registro)).dump(),
            R"({"p_instituicao":"Inst","p_machine_id":"maq-id","p_hostname":"host",)"
            R"("p_numero_maquina":7,"p_experimento_nome":"Exp","p_ambiente":"pesquisa",)"
            R"("p_sujeito":"P01","p_iniciado_em":"2023-11-14T22:13:20+00:00",)"
            R"("p_finalizado_em":"2023-11-14T22:14:55+00:00","p_duracao_segundos":95,)"
            R"("p_total_respostas":11,"p_total_erros":12,"p_total_reforcos":13,)"
            R"("p_fase_final":2,"p_total_fases":3,"p_concluido":true})");
}

}  // namespace
}  // namespace vorelian::telas
