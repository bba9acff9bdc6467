// The session engine: runs an experiment's phases one after another on the
// 3x3 grid, decides points by the phase's schedule, ends phases by their
// criteria and records one results row per second.
//
// It is the whole run state of the session screen without the toolkit: the
// Tk screen forwards clicks and the between-phase answer, and draws what the
// engine tells its view. Everything runs on one thread, from the scheduler's
// timers and the screen's events; every timer step and click first checks
// that the session has not ended.
//
// Timing is deadline based: each chain (display cycle, recorder, schedule
// ticks, monitor refresh) computes its next deadline from its previous one,
// so a sum of ticks equals the time that passed. When a recorder tick and a
// grid change fall due together, the tick runs first and files the second
// that just ended; so a display of n seconds gives n part-1 rows and a blank
// of x seconds x part-2 rows, besides the blank row every phase starts with.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "comum/vida.h"
#include "sessao/esquema.h"
#include "sessao/portas.h"
#include "sessao/registro.h"
#include "sessao/valores.h"

namespace vorelian::sessao {

struct ConfigSessao {
  Json fases = Json::array();  // the experiment's `fases`; not a list: no phases
  bool pre_teste = false;
  // Screen width and side-panel width in pixels: in a pre-test, blank-screen
  // clicks over the panels are not counted.
  std::int64_t largura_tela = 0;
  std::int64_t largura_painel = 0;
};

struct PortasSessao {
  Relogio& relogio;
  Agendador& agendador;
  FonteAleatoria& aleatorio;
  FonteFiguras& figuras;
  Vista& vista;
  FimDaSessao& fim;
};

class MotorSessao {
 public:
  MotorSessao(ConfigSessao config, PortasSessao portas);
  ~MotorSessao();
  MotorSessao(const MotorSessao&) = delete;
  MotorSessao& operator=(const MotorSessao&) = delete;

  // Starts the run 300 ms from now: the first phase, or the end at once when
  // there is none.
  void iniciar();

  // A press on grid cell `idx` (0..8).
  void clicar(int idx);
  // Any left press in the window, at horizontal screen position `x`.
  void clicar_fora(std::int64_t x);
  // The between-phase screen's continue button, with the answer box's whole
  // content (ignored without a box). Does nothing unless a screen is waiting.
  void continuar_entre_fases(std::string_view resposta);

  // Marks the session ended. True only for the call that ended it; from then
  // on every timer step and click does nothing. The normal end calls it
  // itself before telling FimDaSessao; early endings call it directly.
  bool encerrar();
  // Stops the running phase's display cycle, recorder and schedule timers
  // (early endings call it before `encerrar`). A recorder second already due
  // is filed first.
  void parar();

  // Run state, read by the results file, the history record and the screen.
  const Json& fases() const { return fases_; }
  std::size_t numero_fases() const { return fases_.size(); }
  bool pre_teste() const { return pre_teste_; }
  bool encerrado() const { return encerrado_; }
  bool concluido() const { return concluido_; }  // the last phase ended normally
  std::size_t fase_idx() const { return fase_idx_; }
  std::int64_t pontos() const { return pontos_; }
  std::int64_t reforcos_fase() const { return reforcos_fase_; }
  std::int64_t cliques_vazia() const { return cliques_vazia_; }
  std::int64_t ocorrencia_vazia() const { return ocorrencia_vazia_; }
  const ContagemFiguras& cliques_fig() const { return cliques_fig_; }
  std::int64_t total_respostas() const;  // all clicks on figures
  // Whole seconds since this engine was built, on the monotonic clock.
  std::int64_t segundos_de_sessao() const;
  bool grade_visivel() const { return grade_vis_; }
  const std::array<std::string, 9>& posicoes() const { return posicoes_; }
  const std::optional<std::string>& alvo_nome() const { return alvo_nome_; }
  const std::optional<std::string>& alvo_caminho() const { return alvo_caminho_; }
  std::int64_t lag_apresentado() const { return lag_apresentado_; }
  std::int64_t lag_apresentado_acumulado() const { return lag_apresentado_acum_; }
  // The running phase's schedule state; null before the first phase.
  const EstadoEsquema* estado_esquema() const { return st_.get(); }
  const std::vector<LinhaP1>& linhas_p1() const { return linhas_p1_; }
  const std::vector<LinhaP2>& linhas_p2() const { return linhas_p2_; }
  const std::vector<LinhaP3>& linhas_p3() const { return linhas_p3_; }

 private:
  using Id = Agendador::Id;
  using Estado = std::shared_ptr<EstadoEsquema>;

  // Schedules `acao` at `prazo`; it does nothing once this engine is gone.
  Id agendar(Instante prazo, std::function<void()> acao);
  Instante agora() const { return relogio_.agora(); }
  const Json& fase_atual() const { return fases_[fase_idx_]; }

  // Phases and the display cycle.
  // Phase starts and ends carry the deadline they happen on: the next step is
  // scheduled from it, not from the time its callback ran.
  void iniciar_experimento(Instante prazo);
  void encerrar_experimento();
  void iniciar_fase(std::size_t n, Instante inicio);
  std::pair<std::optional<std::string>, std::optional<std::string>> resolver_alvo(std::size_t n);
  std::array<std::string, 9> sortear_posicoes();
  void exibir_grade(Instante inicio);
  void ocultar_grade();
  void iniciar_ciclo(Instante inicio);
  void iniciar_intervalo(Instante prazo);
  void retomar_ciclo(Instante prazo);
  bool checar_criterio_tempo(Instante prazo);
  void cancelar_extras();

  // Responses and points.
  void registrar_ponto(int idx);
  void anunciar_ponto(Instante agora);
  void animar_pontos(int passo, Instante prazo);
  void checar_criterio_reforcos();
  void encerrar_fase_em(Instante prazo);

  // Schedules.
  void init_esquema(const Json& fase, Instante inicio);
  void processar_esquema(int idx, const std::string& nome, bool is_alvo);
  void tick_drl(const Estado& st, Instante prazo);
  void agendar_ft_vt(const Estado& st, Instante prazo);
  void tick_ft_vt(const Estado& st, Instante prazo);
  void tick_ext(const Estado& st, Instante prazo);
  void retomar_timer_esquema(Instante prazo);
  void mostrar_status(std::string_view texto, std::string_view cor);
  void atualizar_progresso();

  // Recorder.
  void tick_contador();
  void registrar_segundo_devido();
  void reg_p1();
  void reg_p2();

  // Phase ending, on the deadline `prazo` (the time criterion's, the timer's).
  void encerrar_fase(Instante prazo);

  // Operator monitor (pre-test).
  void tick_monitor(Instante prazo);
  void atualizar_monitor();

  std::int64_t& contagem(const std::string& nome);

  Json fases_;
  bool pre_teste_;
  std::int64_t largura_tela_;
  std::int64_t largura_painel_;
  Relogio& relogio_;
  Agendador& agendador_;
  FonteAleatoria& aleatorio_;
  FonteFiguras& figuras_fonte_;
  Vista& vista_;
  FimDaSessao& fim_;
  Instante criado_em_;

  std::size_t fase_idx_ = 0;
  bool encerrado_ = false;
  bool concluido_ = false;
  bool fase_encerrando_ = false;  // the reinforcer criterion's end is scheduled
  bool fase_encerrada_ = false;
  bool grade_vis_ = false;
  std::array<std::string, 9> posicoes_{};  // "" is an empty cell
  std::vector<std::string> figuras_;       // the phase's loaded figures, in order
  std::optional<std::string> alvo_nome_;
  std::optional<std::string> alvo_caminho_;
  std::optional<std::string> alvo_anterior_;  // target path of the phase that ended last
  Estado st_;
  Instante tempo_fase_{};
  std::uint64_t token_fase_ = 0;  // changes at every phase start

  std::int64_t contador1_ = 0;
  std::int64_t ocorrencia_vazia_ = 0;
  ContagemFiguras cliques_fig_;
  std::int64_t cliques_vazia_ = 0;
  std::int64_t cliques_vazia_exibicao_ = 0;
  std::deque<std::string> buf_lag_;  // at most 8 names, oldest first
  std::int64_t lag_apresentado_ = 0;
  std::int64_t lag_apresentado_acum_ = 0;
  std::int64_t reforcos_fase_ = 0;
  std::int64_t pontos_ = 0;
  std::vector<LinhaP1> linhas_p1_;
  std::vector<LinhaP2> linhas_p2_;
  std::vector<LinhaP3> linhas_p3_;

  // Pending timers; 0 when none. The recorder runs while job_tick_ != 0, its
  // pending tick due at prazo_tick_.
  Id job_tick_ = 0;
  Instante prazo_tick_{};
  Id job_ciclo_ = 0;
  Id job_drl_ = 0;
  Id job_esquema_ = 0;  // the FT/VT or Ext chain
  Id job_monitor_ = 0;

  struct EntreFasesPendente {
    EntreFases tela;
    std::size_t proxima_fase;
  };
  std::optional<EntreFasesPendente> entre_fases_;

  // Steps still queued when the engine goes do nothing.
  comum::Sentinela sentinela_;
};

}  // namespace vorelian::sessao
