// Timer registry: ids map to closures so that cancelling is a lookup and an
// owner's death can cancel everything it scheduled.
//
// Tcl timers count whole milliseconds on the wall clock. A monotonic deadline
// is armed for the whole milliseconds left and checked again when it fires;
// the last fraction of a millisecond is waited with zero-delay timers, which
// keeps lateness well under a millisecond on an idle loop.
#include "plataforma/tk/timers.h"

#include "plataforma/tk/nucleo.h"

namespace vorelian::tk {
namespace {

ClientData como_dado(uint64_t id) {
  return reinterpret_cast<ClientData>(static_cast<uintptr_t>(id));
}
uint64_t como_id(ClientData cd) {
  return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(cd));
}

void disparar(ClientData cd);

void armar(Timer& t, uint64_t id, int ms) {
  t.token = Tcl_CreateTimerHandler(ms, disparar, como_dado(id));
}

int ms_ate(RelogioMonotonico::time_point prazo) {
  auto falta = prazo - RelogioMonotonico::now();
  if (falta <= RelogioMonotonico::duration::zero()) return 0;
  return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(falta).count());
}

void disparar(ClientData cd) {
  Nucleo* n = nucleo();
  if (n == nullptr) return;
  uint64_t id = como_id(cd);
  auto it = n->timers.find(id);
  if (it == n->timers.end()) return;
  Timer& t = it->second;
  if (t.prazo && RelogioMonotonico::now() < *t.prazo) {
    armar(t, id, ms_ate(*t.prazo));
    return;
  }
  std::function<void()> fn = std::move(t.fn);
  std::shared_ptr<EstadoDono> dono = t.dono.lock();
  n->timers.erase(it);
  if (dono) dono->timers.erase(id);
  if (!dono || !dono->vivo) return;
  na_fronteira(fn, [id] { return "timer " + std::to_string(id); });
}

IdTimer registrar(const Vida& dono, Timer timer, int ms) {
  Nucleo& n = nucleo_exigido();
  std::shared_ptr<EstadoDono> estado = dono.estado();
  if (!estado) return {};
  uint64_t id = n.proximo_id++;
  timer.dono = estado;
  auto& t = n.timers.emplace(id, std::move(timer)).first->second;
  if (t.ocioso) {
    Tcl_DoWhenIdle(disparar, como_dado(id));
  } else {
    armar(t, id, ms < 0 ? 0 : ms);
  }
  estado->timers.insert(id);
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
  return registrar(dono, std::move(t), ms_ate(prazo));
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
  if (it->second.ocioso) {
    Tcl_CancelIdleCall(disparar, como_dado(id));
  } else {
    Tcl_DeleteTimerHandler(it->second.token);
  }
  if (auto dono = it->second.dono.lock()) dono->timers.erase(id);
  // Move the closure out first: its destructor may cancel other timers.
  std::function<void()> fn = std::move(it->second.fn);
  n->timers.erase(it);
}

}  // namespace vorelian::tk
