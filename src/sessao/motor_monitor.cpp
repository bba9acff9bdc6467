// The operator monitor of a pre-test: the engine's refresh chain and the
// model of everything the monitor shows for the running phase.
#include <chrono>

#include "comum/python.h"
#include "sessao/motor.h"
#include "sessao/textos.h"

namespace vorelian::sessao {

using comum::py_strip;

namespace {

const std::string TRACO = "—";

// Whole seconds as minutes (not wrapped at the hour) and two-digit seconds.
std::string minutos_segundos(std::int64_t s) {
  // Only the seconds are padded: 65 s gives "5" from 65 % 60 and so "1:05", while 3725 s gives
  // "62:05".
  std::string seg = std::to_string(s % 60);
  return std::to_string(s / 60) + ":" + (seg.size() < 2 ? "0" + seg : seg);
}

}  // namespace

// Each step draws first and then files the next one 200 ms after its own deadline, not after the
// time it ran, so a late callback does not shift the chain. The chain ends by returning before it
// schedules again.
void MotorSessao::tick_monitor(Instante prazo) {
  if (encerrado_ || !pre_teste_) return;
  atualizar_monitor();
  const Instante proximo = prazo + milliseconds(200);
  job_monitor_ = agendar(proximo, [this, proximo] { tick_monitor(proximo); });
}

void MotorSessao::atualizar_monitor() {
  // The empty check must come before `fase_atual()`, which indexes the phase list without a bounds
  // check.
  if (!pre_teste_ || fases_.empty()) return;
  const Json& fase = fase_atual();
  ModeloMonitor m;
  m.fase = std::to_string(fase_idx_ + 1) + " de " + std::to_string(fases_.size());

  const std::string codigo = texto_campo(fase, "esquema", TRACO);
  const Json* p = campo(fase, "params");
  // A missing, null or non-object `params` becomes an empty object, so the reads below fall back
  // to their placeholders.
  const Json params = p && p->is_object() ? *p : Json::object();
  m.esquema = texto_esquema(codigo, params);
  m.n_visivel = texto_campo(fase, "n_segundos", "?") + "s";
  m.x_intervalo = texto_campo(fase, "x_segundos", "0") + "s";

  const std::string crit_ref = valor_criterio(fase, "criterio_reforcos");
  const bool extincao = codigo == "Ext";
  const bool lag = codigo == "LAG";
  m.criterio = texto_criterio(fase, FormaCriterio::espacada);

  m.secao_alvo = !extincao && !lag;
  if (m.secao_alvo) {
    m.alvo_nome = alvo_nome_ && !alvo_nome_->empty() ? *alvo_nome_ : TRACO;
    m.alvo_tipo = texto_campo(fase, "figura_alvo", TRACO);
  }
  m.secao_lag = lag;
  if (lag)
    m.lag_apresentado =
        std::to_string(lag_apresentado_) + " / " + texto_campo(params, "lag_n", "?");

  atualizar_progresso();

  m.secao_reforcos = !extincao;
  if (m.secao_reforcos)
    m.reforcos = std::to_string(reforcos_fase_) + (crit_ref.empty() ? "" : " / " + crit_ref);

  // The cast drops the fraction: 59.9 s into the phase still shows 0:59.
  const auto decorrido =
      std::chrono::duration_cast<std::chrono::seconds>(agora() - tempo_fase_).count();
  m.tempo_fase = minutos_segundos(decorrido);

  // Without a target name every click counts as "other". With target A and clicks A=4, B=2, C=3,
  // the loop gives 4 and 5.
  const bool tem_alvo = alvo_nome_ && !alvo_nome_->empty();
  std::int64_t cl_alvo = 0, cl_outros = 0;
  for (const auto& [nome, c] : cliques_fig_)
    (tem_alvo && nome == *alvo_nome_ ? cl_alvo : cl_outros) += c;
  m.cl_alvo = std::to_string(cl_alvo);
  m.cl_outros = std::to_string(cl_outros);
  m.cl_vazia = std::to_string(cliques_vazia_);

  for (std::size_t i = 0; i < 9; ++i) {
    const std::string& nome = posicoes_[i];
    const bool eh_alvo = tem_alvo && !nome.empty() && nome == *alvo_nome_;
    CelulaMini& pos = m.posicoes[i];
    pos.texto = std::to_string(i + 1);
    // The hidden grid is tested first, so no cell shows as target or empty while the grid is off.
    // The click cells below ignore `grade_vis_` and follow `posicoes_` alone.
    pos.sentido = !grade_vis_    ? SentidoCelula::oculta
                  : nome.empty() ? SentidoCelula::vazia
                  : eh_alvo      ? SentidoCelula::alvo
                                 : SentidoCelula::neutra;

    CelulaMini& clq = m.cliques[i];
    if (nome.empty()) {
      clq = {TRACO, SentidoCelula::vazia};
      continue;
    }
    // A figure without an entry in the counts shows 0, which keeps it apart from the dash of an
    // empty cell.
    std::int64_t n = 0;
    for (const auto& [nm, c] : cliques_fig_)
      if (nm == nome) n = c;
    clq = {std::to_string(n), eh_alvo ? SentidoCelula::alvo : SentidoCelula::neutra};
  }
  vista_.atualizar_monitor(m);
}

}  // namespace vorelian::sessao
