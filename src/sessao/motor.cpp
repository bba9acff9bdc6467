// Phase runner, display cycle, responses and points, schedule timers,
// recorder and phase ending of the session engine; see motor.h.
#include "sessao/motor.h"

#include <algorithm>
#include <chrono>
#include <limits>

#include "comum/python.h"
#include "sessao/figuras.h"
#include "sessao/textos.h"

namespace vorelian::sessao {

using comum::nome_base;
using comum::py_cortar;
using comum::py_strip;
using comum::py_verdadeiro;

namespace {

// Bounds the history behind the presented lag, which is kept for every schedule and is separate
// from the buffer that decidir uses for LAG.
constexpr std::size_t TAMANHO_LAG = 8;
// animar_pontos indexes this by step and stops at step 7, so the length and that test must change
// together.
constexpr int ACRESCIMOS_PULSO[] = {0, 6, 14, 20, 14, 6, 0};
const std::string TRACO = "—";

// `t` plus `ms` milliseconds, held at the end of time instead of overflowing
// (a deadline there never comes).
Instante somar_ms(Instante t, std::int64_t ms) {
  using std::chrono::duration_cast;
  // The room left is worked out before adding, because the addition itself would overflow.
  const auto folga = duration_cast<milliseconds>(Instante::max() - t).count();
  if (ms >= folga) return Instante::max();
  return t + milliseconds(ms);
}

// Display time in whole seconds: 5 when missing, 0 or empty; at least 1.
std::int64_t tempo_exibicao(const Json& fase) {
  const Json* v = campo(fase, "n_segundos");
  // A value that gives no number falls back to 5, while a negative number counts as true and is
  // raised to 1 below.
  std::int64_t s = (v && py_verdadeiro(*v)) ? inteiro_truncado(*v).value_or(5) : 5;
  return std::max<std::int64_t>(1, s);
}

// Blank time in whole seconds: 2 when missing, 0 when 0 or empty.
std::int64_t tempo_vazio(const Json& fase) {
  const Json* v = campo(fase, "x_segundos");
  if (!v) return 2;
  // Tested before the conversion, so that an empty text gives 0 and does not reach the fallback of
  // 2. A negative number passes through; iniciar_intervalo treats it as no blank.
  if (!py_verdadeiro(*v)) return 0;
  return inteiro_truncado(*v).value_or(2);
}

}  // namespace

// Ties each callback to `sentinela_`. Many timers (phase starts, colour changes, delayed ends)
// keep no id, so the destructor cannot cancel them one by one.
Agendador::Id MotorSessao::agendar(Instante prazo, std::function<void()> acao) {
  return agendador_.agendar(prazo, comum::enquanto_viva(sentinela_, std::move(acao)));
}

// A phase list that is not an array becomes an empty one, and iniciar_experimento then ends the
// session at once.
MotorSessao::MotorSessao(ConfigSessao config, PortasSessao portas)
    : fases_(config.fases.is_array() ? std::move(config.fases) : Json::array()),
      pre_teste_(config.pre_teste),
      largura_tela_(config.largura_tela),
      largura_painel_(config.largura_painel),
      relogio_(portas.relogio),
      agendador_(portas.agendador),
      aleatorio_(portas.aleatorio),
      figuras_fonte_(portas.figuras),
      vista_(portas.vista),
      fim_(portas.fim),
      criado_em_(relogio_.agora()) {}

MotorSessao::~MotorSessao() {
  for (Id id : {job_tick_, job_ciclo_, job_drl_, job_esquema_, job_monitor_})
    agendador_.cancelar(id);
}

void MotorSessao::iniciar() {
  // Timers hand on their planned deadline, not the time at which they happened to run, so small
  // delays do not add up over a session.
  const Instante prazo = somar_ms(agora(), 300);
  agendar(prazo, [this, prazo] { iniciar_experimento(prazo); });
}

// Counts clicks on figures over all phases; clicks on empty cells and on the blank screen are kept
// in other counters.
std::int64_t MotorSessao::total_respostas() const {
  std::int64_t total = 0;
  for (const auto& [nome, c] : cliques_fig_) total += c;
  return total;
}

// Whole seconds, rounded down, since construction, so the 300 ms before the first phase are
// included.
std::int64_t MotorSessao::segundos_de_sessao() const {
  return std::chrono::duration_cast<std::chrono::seconds>(agora() - criado_em_).count();
}

// True only for the call that ends the session, which lets encerrar_experimento report the end
// once. Queued callbacks are not cancelled here; they test `encerrado_` when they run.
bool MotorSessao::encerrar() {
  if (encerrado_) return false;
  encerrado_ = true;
  return true;
}

void MotorSessao::parar() {
  // Must come first: it needs a live `job_tick_`, and the ticks it files schedule a new one, which
  // the cancel below then removes.
  registrar_segundo_devido();
  agendador_.cancelar(job_ciclo_);
  job_ciclo_ = 0;
  agendador_.cancelar(job_tick_);
  job_tick_ = 0;
  cancelar_extras();
}

void MotorSessao::cancelar_extras() {
  for (Id* id : {&job_drl_, &job_esquema_, &job_monitor_}) {
    agendador_.cancelar(*id);
    *id = 0;
  }
}

// ---- Phases and the display cycle -------------------------------------------

void MotorSessao::iniciar_experimento(Instante prazo) {
  if (!fases_.empty())
    iniciar_fase(0, prazo);
  else
    encerrar_experimento();
}

void MotorSessao::encerrar_experimento() {
  if (encerrar()) fim_.ao_encerrar();
}

// `inicio` is the planned start, from which the cycle, the recorder and the time criterion are
// reckoned. The counters reset here belong to the phase; points, clicks per figure, the
// accumulated lag and the blank-screen counts run on through the session.
void MotorSessao::iniciar_fase(std::size_t n, Instante inicio) {
  if (encerrado_) return;
  ++token_fase_;
  fase_encerrando_ = false;
  fase_encerrada_ = false;
  fase_idx_ = n;
  grade_vis_ = false;
  reforcos_fase_ = 0;
  cliques_vazia_exibicao_ = 0;
  buf_lag_.clear();
  lag_apresentado_ = 0;
  tempo_fase_ = inicio;
  if (pre_teste_) vista_.marcar_fase(n);

  const Json& fase = fases_[n];
  figuras_fonte_.descartar_todas();
  figuras_.clear();
  for (const std::string& caminho : caminhos_estimulos(fase)) {
    const std::string nome = nome_base(caminho);
    contagem(nome);  // every name of the session gets its column, loaded or not
    // Pictures are known by base name, so two paths with the same name share one entry and one
    // click count.
    if (figuras_fonte_.preparar(nome, caminho) &&
        std::find(figuras_.begin(), figuras_.end(), nome) == figuras_.end())
      figuras_.push_back(nome);
  }
  if (figuras_.empty()) {
    // Nothing to show: skip the phase, leaving target and history as they are.
    const Instante proximo = somar_ms(inicio, 100);
    // A skipped phase does not go through encerrar_fase, so its text between phases is not shown.
    // Going through the scheduler also keeps a run of empty phases from nesting calls.
    agendar(proximo, [this, n, proximo] {
      if (n + 1 < fases_.size())
        iniciar_fase(n + 1, proximo);
      else
        encerrar_experimento();
    });
    return;
  }

  // Random draws come in a fixed order: target, then the schedule's list, then the placement. With
  // a repeatable source, moving one of these steps changes the draws after it.
  std::tie(alvo_nome_, alvo_caminho_) = resolver_alvo(n);
  if (pre_teste_ && alvo_caminho_) vista_.mostrar_alvo_mini(*alvo_caminho_);
  // Must precede init_esquema, which stores the new phase's timer ids in the same fields.
  cancelar_extras();
  init_esquema(fase, inicio);
  // A schedule can end its phase inside its own start (Ext with a time limit
  // of 0); that phase must not go on recording or cycling.
  if (encerrado_ || fase_encerrada_) return;
  if (pre_teste_) tick_monitor(inicio);

  agendador_.cancelar(job_tick_);
  // Recorder ticks fall at `inicio`, then 1 s and 2 s after it and so on, whatever the display
  // cycle does.
  prazo_tick_ = inicio;
  tick_contador();  // the grid is still hidden: a blank-screen row
  iniciar_ciclo(inicio);
}

std::pair<std::optional<std::string>, std::optional<std::string>> MotorSessao::resolver_alvo(
    std::size_t n) {
  const Json& fase = fases_[n];
  const std::string esq = esquema_da_fase(fase);
  if (esq == "Ext" || esq == "LAG") return {};
  const std::vector<std::string> caminhos = caminhos_estimulos(fase);
  const std::string modo = texto_campo(fase, "figura_alvo", "Sorteada");
  auto alvo = [](const std::string& caminho) {
    return std::pair<std::optional<std::string>, std::optional<std::string>>(nome_base(caminho),
                                                                             caminho);
  };
  if (modo == "Fixa") {
    if (caminhos.empty()) return {};
    const std::string fixa = texto_campo(fase, "figura_fixa", "");
    // Compared by base name, so `figura_fixa` holds a file name and not a path. Without a match
    // the first picture is the target.
    for (const std::string& c : caminhos)
      if (nome_base(c) == fixa) return alvo(c);
    return alvo(caminhos.front());
  }
  // With no previous target this mode falls through to the draw below.
  if (modo == "Manter da fase anterior" && alvo_anterior_) return alvo(*alvo_anterior_);
  std::vector<std::string> candidatos;
  // Leaves the previous target out of the draw. With A and B listed and A before, only B remains;
  // with A alone, the list is refilled and A is drawn again. An empty `alvo_anterior_` differs
  // from every path, so nothing is left out.
  for (const std::string& c : caminhos)
    if (c != alvo_anterior_) candidatos.push_back(c);
  if (candidatos.empty()) candidatos = caminhos;
  if (candidatos.empty()) return {};
  return alvo(candidatos[aleatorio_.abaixo(candidatos.size())]);
}

std::array<std::string, 9> MotorSessao::sortear_posicoes() {
  std::vector<std::string> v(figuras_.begin(),
                             figuras_.begin() + std::min<std::size_t>(9, figuras_.size()));
  // Pads with empty names, which clicar takes as empty cells: four pictures leave five of them.
  // Names beyond the ninth are not placed.
  v.resize(9);
  embaralhar(v, aleatorio_);
  std::array<std::string, 9> r;
  std::move(v.begin(), v.end(), r.begin());
  return r;
}

void MotorSessao::exibir_grade(Instante inicio) {
  // Runs while `grade_vis_` and `posicoes_` still describe the old screen, so a second that ended
  // at the change is filed under what was showing.
  registrar_segundo_devido();
  grade_vis_ = true;
  posicoes_ = sortear_posicoes();
  vista_.mostrar_grade(posicoes_);
  // Needs `grade_vis_` already true, because tick_drl returns at once while the grid is hidden.
  retomar_timer_esquema(inicio);
  if (pre_teste_) vista_.mostrar_estado_grade(true);
}

void MotorSessao::ocultar_grade() {
  registrar_segundo_devido();
  grade_vis_ = false;
  // Raised after the due second is filed, so that row keeps the old number. The hiding at the end
  // of a phase counts as well.
  ++ocorrencia_vazia_;
  vista_.ocultar_grade();
  if (pre_teste_) vista_.mostrar_estado_grade(false);
}

void MotorSessao::iniciar_ciclo(Instante inicio) {
  if (encerrado_) return;
  agendador_.cancelar(job_ciclo_);
  const Instante fim = somar_ms(inicio, multiplicar_saturado(tempo_exibicao(fase_atual()), 1000));
  exibir_grade(inicio);
  job_ciclo_ = agendar(fim, [this, fim] { iniciar_intervalo(fim); });
}

void MotorSessao::iniciar_intervalo(Instante prazo) {
  if (encerrado_) return;
  const std::int64_t vazio = tempo_vazio(fase_atual());
  if (vazio <= 0) {
    retomar_ciclo(prazo);  // displays back to back, each with a new placement
    return;
  }
  ocultar_grade();
  const Instante fim = somar_ms(prazo, multiplicar_saturado(vazio, 1000));
  job_ciclo_ = agendar(fim, [this, fim] { retomar_ciclo(fim); });
}

void MotorSessao::retomar_ciclo(Instante prazo) {
  if (encerrado_) return;
  // Checked between displays, so a display under way is normally completed before the phase ends.
  if (checar_criterio_tempo(prazo)) return;
  iniciar_ciclo(prazo);
}

// The criterion is checked on the deadlines of the cycle and the schedule's
// timers; the phase ends on the deadline of the check that found it met.
bool MotorSessao::checar_criterio_tempo(Instante prazo) {
  const auto minutos = criterio(fase_atual(), "criterio_tempo_min");
  if (!minutos) return false;
  const double decorrido = std::chrono::duration<double>(prazo - tempo_fase_).count();
  // With a criterion of 1 minute, 5 s displays and 2 s blanks, the cycle checks at multiples of 7
  // s: 56 s is too early, and the phase ends at 63 s unless a schedule timer finds the criterion
  // met sooner.
  if (decorrido < static_cast<double>(multiplicar_saturado(*minutos, 60))) return false;
  encerrar_fase(prazo);
  return true;
}

// ---- Responses and points -----------------------------------------------------

std::int64_t& MotorSessao::contagem(const std::string& nome) {
  for (auto& [n, c] : cliques_fig_)
    if (n == nome) return c;
  // New names go to the end, so the click columns written by reg_p1 keep first-seen order.
  return cliques_fig_.emplace_back(nome, 0).second;
}

void MotorSessao::clicar(int idx) {
  if (encerrado_ || !grade_vis_ || idx < 0 || idx > 8) return;
  const std::string nome = posicoes_[idx];
  if (nome.empty()) {
    ++cliques_vazia_exibicao_;  // an empty cell is not a response
    return;
  }
  ++contagem(nome);
  // Presented LAG: responses since the last one to this figure, or the whole
  // buffer when it is not there.
  std::int64_t lag = 0;
  // With A, B, C in the buffer, a click on A gives 2 and a click on D gives 3.
  for (auto it = buf_lag_.rbegin(); it != buf_lag_.rend() && *it != nome; ++it) ++lag;
  lag_apresentado_ = lag;
  lag_apresentado_acum_ += lag;
  buf_lag_.push_back(nome);
  if (buf_lag_.size() > TAMANHO_LAG) buf_lag_.pop_front();
  processar_esquema(idx, nome, alvo_nome_ && nome == *alvo_nome_);
}

void MotorSessao::clicar_fora(std::int64_t x) {
  if (encerrado_ || grade_vis_) return;
  // Presses on the pre-test side panels are not blank-screen clicks: with a screen of 1920 and
  // panels of 260, `x` counts from 260 to 1660.
  if (pre_teste_ && (x < largura_painel_ || x > largura_tela_ - largura_painel_)) return;
  ++cliques_vazia_;
}

// Counts a point and starts its feedback on the points line.
void MotorSessao::anunciar_ponto(Instante agora) {
  ++pontos_;
  ++reforcos_fase_;
  vista_.mostrar_pontos(pontos_, "white");
  agendar(somar_ms(agora, 150), [this] {
    if (!encerrado_) vista_.colorir_pontos("yellow");
  });
  animar_pontos(0, agora);
}

void MotorSessao::registrar_ponto(int idx) {
  const Instante t = agora();
  vista_.colorir_celula(idx, SentidoCelula::retorno);
  agendar(somar_ms(t, 300), [this, idx] {
    // Looked up again after the 300 ms, because the grid may have been hidden or placed anew since
    // the click.
    if (!encerrado_ && grade_vis_ && !posicoes_[idx].empty())
      vista_.colorir_celula(idx, SentidoCelula::neutra);
  });
  anunciar_ponto(t);
  // Must follow anunciar_ponto, which raises the `reforcos_fase_` compared here.
  checar_criterio_reforcos();
}

void MotorSessao::animar_pontos(int passo, Instante prazo) {
  if (encerrado_) return;
  // The pulse takes seven steps of 40 ms, so this end is reached 280 ms after the point.
  if (passo >= 7) {
    vista_.tamanho_pontos(0);
    return;
  }
  vista_.tamanho_pontos(ACRESCIMOS_PULSO[passo]);
  const Instante proximo = somar_ms(prazo, 40);
  agendar(proximo, [this, passo, proximo] { animar_pontos(passo + 1, proximo); });
}

void MotorSessao::checar_criterio_reforcos() {
  if (fase_encerrando_) return;
  const auto alvo = criterio(fase_atual(), "criterio_reforcos");
  if (!alvo || reforcos_fase_ < *alvo) return;
  // The phase stays live during the 400 ms: clicks still count and can earn points, but the flag
  // keeps them from scheduling a second end.
  fase_encerrando_ = true;
  encerrar_fase_em(somar_ms(agora(), 400));
}

// A delayed end belongs to the phase that scheduled it: it does nothing once
// another phase has started.
void MotorSessao::encerrar_fase_em(Instante prazo) {
  agendar(prazo, [this, token = token_fase_, prazo] {
    if (token == token_fase_) encerrar_fase(prazo);
  });
}

// ---- Schedules ------------------------------------------------------------------

void MotorSessao::init_esquema(const Json& fase, Instante inicio) {
  // Each phase gets its own shared state. A timer callback holds the state it was made with, so
  // one left over from an earlier phase cannot change this one.
  st_ = std::make_shared<EstadoEsquema>(iniciar_estado(fase, inicio, aleatorio_));
  switch (st_->codigo) {
    case Codigo::FT:
    case Codigo::VT:
      agendar_ft_vt(st_, inicio);
      break;
    case Codigo::DRL:
      tick_drl(st_, inicio);  // the grid is hidden: the count starts at the first display
      break;
    case Codigo::Ext:
      tick_ext(st_, inicio);
      break;
    default:
      break;
  }
  atualizar_progresso();
}

void MotorSessao::processar_esquema(int idx, const std::string& nome, bool is_alvo) {
  EstadoEsquema& st = *st_;
  const Instante t = agora();
  // Ext and DRL are taken before decidir, which has no branch for them and would merely count the
  // response.
  if (st.codigo == Codigo::Ext) {
    // A click on any figure restarts the inactivity time that tick_ext measures.
    st.ultima = t;
    return;
  }
  if (st.codigo == Codigo::DRL) {
    if (!is_alvo) return;
    // The running chain is stopped before tick_drl starts another; two chains would each add 100
    // ms and the pause would pass twice as fast.
    agendador_.cancelar(job_drl_);
    job_drl_ = 0;
    st.ms = 0;
    if (st.esperando) {
      // Too early: the pause starts again.
      if (pre_teste_) {
        mostrar_status("zerado!", "red");
        agendar(somar_ms(t, 600), [this] {
          if (!encerrado_) mostrar_status("aguardando...", "gray");
        });
      }
      atualizar_progresso();
      tick_drl(st_, t);
      return;
    }
    // The pause was complete, so this response pays, and the next point needs `min_ms` to be
    // counted again from zero.
    st.esperando = true;
    mostrar_status("aguardando...", "gray");
    atualizar_progresso();
    tick_drl(st_, t);
    registrar_ponto(idx);
    return;
  }
  const Decisao d = decidir(st, nome, is_alvo, t);
  if (d == Decisao::ignorada) return;
  // The point comes first, so that the progress shown below includes it.
  if (d == Decisao::reforcada) registrar_ponto(idx);
  atualizar_progresso();
}

void MotorSessao::tick_drl(const Estado& st, Instante prazo) {
  if (encerrado_ || !grade_vis_) return;  // the chain stops while the grid is hidden
  // Counts display time only. With 4000 ms required and 2500 counted when the grid is hidden, the
  // count goes on from 2500 at the next display.
  st->ms += 100;
  if (st->esperando && st->ms >= st->min_ms) {
    st->esperando = false;
    mostrar_status("DISPONÍVEL", "lime");
  }
  atualizar_progresso();
  const Instante proximo = somar_ms(prazo, 100);
  job_drl_ = agendar(proximo, [this, st, proximo] { tick_drl(st, proximo); });
}

// Restarts the chain that tick_drl let stop while the grid was hidden. With no blank time the
// chain is still running, hence the cancel. Once the pause is complete there is nothing left to
// count.
void MotorSessao::retomar_timer_esquema(Instante prazo) {
  if (!st_ || st_->codigo != Codigo::DRL || !st_->esperando) return;
  agendador_.cancelar(job_drl_);
  job_drl_ = 0;
  tick_drl(st_, prazo);
}

void MotorSessao::agendar_ft_vt(const Estado& st, Instante prazo) {
  if (encerrado_) return;
  // A list of 5, 3 gives intervals of 5 s, 3 s, 5 s and so on; `idx` counts the intervals started.
  const std::int64_t intervalo = st->lista[st->idx % st->lista.size()];
  ++st->idx;
  st->ms_alvo = multiplicar_saturado(intervalo, 1000);
  st->ms = 0;
  const Instante proximo = somar_ms(prazo, 100);
  job_esquema_ = agendar(proximo, [this, st, proximo] { tick_ft_vt(st, proximo); });
}

void MotorSessao::tick_ft_vt(const Estado& st, Instante prazo) {
  if (encerrado_) return;
  st->ms += 100;
  atualizar_progresso();
  // An interval of 5 s is fifty ticks of 100 ms, each reckoned from the deadline before it. Unlike
  // DRL, the count goes on while the grid is hidden.
  if (st->ms < st->ms_alvo) {
    const Instante proximo = somar_ms(prazo, 100);
    job_esquema_ = agendar(proximo, [this, st, proximo] { tick_ft_vt(st, proximo); });
    return;
  }
  // A point on time alone: the whole grid flashes when it is showing.
  auto colorir_todas = [this](SentidoCelula sentido) {
    for (int i = 0; i < 9; ++i) vista_.colorir_celula(i, sentido);
  };
  if (grade_vis_) colorir_todas(SentidoCelula::retorno);
  agendar(somar_ms(prazo, 300), [this, colorir_todas] {
    if (!encerrado_ && grade_vis_) colorir_todas(SentidoCelula::neutra);
  });
  anunciar_ponto(prazo);
  const auto alvo = criterio(fase_atual(), "criterio_reforcos");
  // Returning without a new interval stops the chain, so no further timed point can come during
  // the 400 ms before the end.
  if (alvo && reforcos_fase_ >= *alvo) {
    encerrar_fase_em(somar_ms(prazo, 400));
    return;
  }
  // Checked before the next interval is scheduled, because encerrar_fase cancels the timers and
  // one set after that would outlive the phase.
  if (checar_criterio_tempo(prazo)) return;
  agendar_ft_vt(st, prazo);
}

void MotorSessao::tick_ext(const Estado& st, Instante prazo) {
  if (encerrado_) return;
  // Measured on the clock and not on `prazo`, because `ultima` is the real time of a click. The
  // limit takes effect at the next 500 ms tick: with 1 minute and a last click at 10.2 s, the
  // phase ends at the 70.5 s tick.
  st->ms_ext = std::chrono::duration<double, std::milli>(agora() - st->ultima).count();
  atualizar_progresso();
  if (st->inativ_ms && st->ms_ext >= static_cast<double>(*st->inativ_ms)) {
    encerrar_fase(prazo);
    return;
  }
  if (checar_criterio_tempo(prazo)) return;
  const Instante proximo = somar_ms(prazo, 500);
  job_esquema_ = agendar(proximo, [this, st, proximo] { tick_ext(st, proximo); });
}

void MotorSessao::mostrar_status(std::string_view texto, std::string_view cor) {
  if (pre_teste_) vista_.mostrar_status(texto, cor);
}

void MotorSessao::atualizar_progresso() {
  // `st_` is empty until the first phase with pictures sets up its schedule.
  if (pre_teste_ && st_) vista_.mostrar_progresso(progresso_rotulo(*st_, reforcos_fase_, agora()));
}

// ---- Recorder --------------------------------------------------------------------

void MotorSessao::tick_contador() {
  if (encerrado_) return;
  if (grade_vis_) {
    // Counts display seconds over the whole session; blank seconds do not raise it.
    ++contador1_;
    reg_p1();
  } else {
    reg_p2();
  }
  // Added to the previous deadline, so a late tick does not shift the ones after it.
  prazo_tick_ = somar_ms(prazo_tick_, 1000);
  job_tick_ = agendar(prazo_tick_, [this] { tick_contador(); });
}

// Before the grid changes or the phase stops, a recorder tick already due
// files the second that has just ended, whatever order equal deadlines run in.
void MotorSessao::registrar_segundo_devido() {
  // Several seconds may be owed: with a tick due at 3 s and the clock at 5.2 s, those of 3, 4 and
  // 5 s are filed and the next is due at 6 s. After the session has ended, tick_contador schedules
  // nothing, so `job_tick_` stays 0 and the loop stops.
  while (job_tick_ != 0 && agora() >= prazo_tick_) {
    agendador_.cancelar(job_tick_);
    job_tick_ = 0;
    tick_contador();
  }
}

void MotorSessao::reg_p1() {
  LinhaP1 l;
  l.tempo = contador1_;
  l.fase = static_cast<std::int64_t>(fase_idx_) + 1;
  // One column per name seen so far in the session. Rows have at least nine columns, and can grow
  // when a later phase brings new names.
  for (const auto& [nome, c] : cliques_fig_) l.cliques.push_back(c);
  if (l.cliques.size() < 9) l.cliques.resize(9, 0);
  l.pontos = pontos_;
  l.progresso = progresso_csv(*st_, reforcos_fase_, agora());
  l.quantidade_figuras = static_cast<std::int64_t>(figuras_.size());
  l.figura_alvo = alvo_nome_.value_or(TRACO);
  l.lag_apresentado = lag_apresentado_;
  l.lag_apresentado_acumulado = lag_apresentado_acum_;
  std::vector<std::int64_t> da_fase;
  // Only this phase's pictures enter U, each with its count for the whole session.
  for (const std::string& nome : figuras_) da_fase.push_back(contagem(nome));
  l.u = calcular_u(da_fase, static_cast<std::int64_t>(da_fase.size()));
  l.cliques_vazia_exibicao = cliques_vazia_exibicao_;
  for (std::size_t i = 0; i < 9; ++i) l.grade[i] = posicoes_[i].empty() ? "vazio" : posicoes_[i];
  linhas_p1_.push_back(std::move(l));
}

void MotorSessao::reg_p2() {
  linhas_p2_.push_back(
      {static_cast<std::int64_t>(fase_idx_) + 1, ocorrencia_vazia_, cliques_vazia_});
}

// ---- Phase ending ------------------------------------------------------------------

void MotorSessao::encerrar_fase(Instante prazo) {
  // Two ends can be pending for one phase, such as the delayed one after the last point and a time
  // check; the first to run wins.
  if (encerrado_ || fase_encerrada_) return;
  fase_encerrada_ = true;
  // Comes before ocultar_grade, so the due second is filed while `grade_vis_` is unchanged and no
  // recorder tick is left for the hiding to file.
  parar();
  ocultar_grade();
  // Copied even when empty: after an Ext or LAG phase there is no previous target, so "Manter da
  // fase anterior" then draws one.
  alvo_anterior_ = alvo_caminho_;

  const std::size_t proxima = fase_idx_ + 1;
  const Json& fase = fase_atual();
  const std::string tipo = texto_campo(fase, "tipo_entre_fases", "Sem texto");
  const Json* texto_guardado = campo(fase, "texto_entre_fases");
  const std::string texto = texto_guardado && !texto_guardado->is_null()
                                ? py_strip(texto_campo(fase, "texto_entre_fases", ""))
                                : std::string();
  // A text stored on the last phase is not shown, since no phase follows it.
  if (tipo != "Sem texto" && !texto.empty() && proxima < fases_.size()) {
    EntreFases tela{static_cast<std::int64_t>(fase_idx_) + 1, texto,
                    tipo == "Texto + caixa de resposta"};
    // Set before the view is called, because continuar_entre_fases does nothing unless a pending
    // screen is held.
    entre_fases_ = EntreFasesPendente{tela, proxima};
    vista_.mostrar_entre_fases(tela);
    return;  // the next phase waits for the continue button
  }
  if (proxima < fases_.size()) {
    const Instante proximo = somar_ms(prazo, 200);
    agendar(proximo, [this, proxima, proximo] { iniciar_fase(proxima, proximo); });
    return;
  }
  // Set before the end is reported, so it already holds when `fim_` is called.
  concluido_ = true;
  encerrar_experimento();
}

void MotorSessao::continuar_entre_fases(std::string_view resposta) {
  // Once the session has ended (Escape over the text), the screen's answer
  // is no longer recorded.
  if (encerrado_ || !entre_fases_) return;
  EntreFasesPendente p = std::move(*entre_fases_);
  // Cleared at once, so a second press finds nothing pending and cannot start the next phase
  // twice.
  entre_fases_.reset();
  linhas_p3_.push_back({p.tela.numero_fase, py_cortar(p.tela.texto, 200),
                        p.tela.com_resposta ? py_strip(resposta) : std::string()});
  const Instante proximo = somar_ms(agora(), 200);  // from the user's press
  agendar(proximo, [this, proxima = p.proxima_fase, proximo] { iniciar_fase(proxima, proximo); });
}

}  // namespace vorelian::sessao
