// Timer registry: ids map to closures so that cancelling is a lookup and an
// owner's death can cancel everything it scheduled.
//
// Plain timers are Tcl timers (whole milliseconds, wall clock). Monotonic
// deadlines have an event source of their own: before the loop sleeps it
// caps the sleep at the earliest deadline, and when that moment has come it
// queues one event that runs every deadline now due. The sleep ends a little
// early and the loop polls for the rest: waking a sleeping thread on a busy
// machine costs far more than that short poll.
#include "plataforma/tk/timers.h"

#include "plataforma/tk/nucleo.h"

namespace vorelian::tk {
namespace {

// How long before a deadline the loop stops sleeping and polls instead.
constexpr auto kMargemDeSondagem = std::chrono::microseconds(1000);

ClientData como_dado(uint64_t id) {
  return reinterpret_cast<ClientData>(static_cast<uintptr_t>(id));
}
uint64_t como_id(ClientData cd) {
  return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(cd));
}

// Runs timer `id` if it is still registered, and forgets it.
void executar(Nucleo& n, uint64_t id) {
  auto it = n.timers.find(id);
  if (it == n.timers.end()) return;
  std::function<void()> fn = std::move(it->second.fn);
  std::shared_ptr<EstadoDono> dono = it->second.dono.lock();
  n.timers.erase(it);
  if (RecursosDono* r = dono ? recursos_existentes(*dono) : nullptr) r->timers.erase(id);
  if (!dono || !dono->vivo) return;
  na_fronteira(fn, [id] { return "timer " + std::to_string(id); });
}

void disparar(ClientData cd) {
  if (Nucleo* n = nucleo()) executar(*n, como_id(cd));
}

int disparar_prazos(Tcl_Event*, int flags) {
  if (!(flags & TCL_TIMER_EVENTS)) return 0;
  Nucleo* n = nucleo();
  if (n == nullptr) return 1;
  n->evento_de_prazo_na_fila = false;
  // Only what is due now: a deadline armed by one of these runs later.
  auto agora = RelogioMonotonico::now();
  std::vector<uint64_t> vencidos;
  for (auto it = n->prazos.begin(); it != n->prazos.end() && it->first <= agora;) {
    vencidos.push_back(it->second);
    it = n->prazos.erase(it);
  }
  for (uint64_t id : vencidos) executar(*n, id);
  return 1;
}

void preparar_prazos(ClientData, int flags) {
  Nucleo* n = nucleo();
  if (n == nullptr || !(flags & TCL_TIMER_EVENTS) || n->prazos.empty()) return;
  auto falta = n->prazos.begin()->first - RelogioMonotonico::now() - kMargemDeSondagem;
  auto us = std::chrono::ceil<std::chrono::microseconds>(falta).count();
  if (us < 0) us = 0;
  Tcl_Time espera{static_cast<long>(us / 1000000), static_cast<long>(us % 1000000)};
  Tcl_SetMaxBlockTime(&espera);
}

void verificar_prazos(ClientData, int flags) {
  Nucleo* n = nucleo();
  if (n == nullptr || !(flags & TCL_TIMER_EVENTS) || n->prazos.empty() ||
      n->evento_de_prazo_na_fila || n->prazos.begin()->first > RelogioMonotonico::now()) {
    return;
  }
  n->evento_de_prazo_na_fila = true;
  auto* ev = static_cast<Tcl_Event*>(static_cast<void*>(ckalloc(sizeof(Tcl_Event))));
  ev->proc = disparar_prazos;
  ev->nextPtr = nullptr;
  Tcl_QueueEvent(ev, TCL_QUEUE_TAIL);
}

IdTimer registrar(const Vida& dono, Timer timer, int ms) {
  Nucleo& n = nucleo_exigido();
  std::shared_ptr<EstadoDono> estado = dono.estado();
  if (!estado) return {};
  uint64_t id = n.proximo_id++;
  timer.dono = estado;
  auto& t = n.timers.emplace(id, std::move(timer)).first->second;
  if (t.prazo) {
    n.prazos.emplace(*t.prazo, id);
  } else if (t.ocioso) {
    Tcl_DoWhenIdle(disparar, como_dado(id));
  } else {
    t.token = Tcl_CreateTimerHandler(ms < 0 ? 0 : ms, disparar, como_dado(id));
  }
  recursos(*estado).timers.insert(id);
  return IdTimer(id);
}

}  // namespace

IdTimer after(const Vida& dono, int ms, std::function<void()> fn) {
  Timer t;
  t.fn = std::move(fn);
  return registrar(dono, std::move(t), ms);
}

IdTimer after_idle(const Vida& dono, std::function<void()> fn) {
  Timer t;
  t.fn = std::move(fn);
  t.ocioso = true;
  return registrar(dono, std::move(t), 0);
}

IdTimer after_prazo(const Vida& dono, RelogioMonotonico::time_point prazo,
                    std::function<void()> fn) {
  Timer t;
  t.fn = std::move(fn);
  t.prazo = prazo;
  return registrar(dono, std::move(t), 0);
}

void cancelar(IdTimer id) {
  if (id.vazio() || nucleo() == nullptr) return;
  cancelar_timer(id.valor());
}

bool pendente(IdTimer id) {
  Nucleo* n = nucleo();
  return n != nullptr && !id.vazio() && n->timers.contains(id.valor());
}

void cancelar_timer(uint64_t id) {
  Nucleo* n = nucleo();
  if (n == nullptr) return;
  auto it = n->timers.find(id);
  if (it == n->timers.end()) return;
  Timer& t = it->second;
  if (t.prazo) {
    n->prazos.erase({*t.prazo, id});
  } else if (t.ocioso) {
    Tcl_CancelIdleCall(disparar, como_dado(id));
  } else {
    Tcl_DeleteTimerHandler(t.token);
  }
  if (auto dono = t.dono.lock()) {
    if (RecursosDono* r = recursos_existentes(*dono)) r->timers.erase(id);
  }
  // Move the closure out first: its destructor may cancel other timers.
  std::function<void()> fn = std::move(t.fn);
  n->timers.erase(it);
}

void abrir_fonte_de_prazos() {
  Tcl_CreateEventSource(preparar_prazos, verificar_prazos, nullptr);
}

void fechar_fonte_de_prazos() {
  Tcl_DeleteEventSource(preparar_prazos, verificar_prazos, nullptr);
}

}  // namespace vorelian::tk
