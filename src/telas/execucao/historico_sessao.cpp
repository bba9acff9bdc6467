// The session's history record for the history client; see historico_sessao.h.
#include "telas/execucao/historico_sessao.h"

namespace vorelian::telas {

// Copies the engine's session record into the client's record type, member by member and under the
// same names, with no conversion or check. The designated initialisers have to follow the
// declaration order of the client's struct, and a member left out here takes its default.
dados::RegistroHistorico registro_para_envio(const sessao::RegistroHistorico& r) {
  return {.instituicao = r.instituicao,
          .machine_id = r.machine_id,
          .hostname = r.hostname,
          .numero_maquina = r.numero_maquina,
          .experimento_nome = r.experimento_nome,
          .ambiente = r.ambiente,
          .sujeito = r.sujeito,
          .iniciado_em = r.iniciado_em,
          .finalizado_em = r.finalizado_em,
          .total_respostas = r.total_respostas,
          .total_erros = r.total_erros,
          .total_reforcos = r.total_reforcos,
          .fase_final = r.fase_final,
          .total_fases = r.total_fases,
          .concluido = r.concluido};
}

}  // namespace vorelian::telas
