// Posted closures wait in one FIFO of ours; a Tcl event queued on the UI
// thread (Tcl_ThreadQueueEvent + Tcl_ThreadAlert) only says "drain it". The
// closures never sit in Tcl's own queue, so shutdown can drop them cleanly.
//
// A drain event is serviced as a file event, the way a worker's result would
// arrive on a pipe: Tk's own waits (for a toplevel's map or configure, the
// window part of `update idletasks`) service window events only while they
// hold records of the window being waited on, and a closure run there could
// destroy that window under them. Declined, the event stays queued in place
// and the closures run at the loop's next ordinary turn.
//
// The state lives in a never-freed object: workers may post after main()
// returned, when static destructors would otherwise have run.
#include "plataforma/tk/post.h"

#include <deque>
#include <mutex>

#include "plataforma/tk/nucleo.h"

namespace vorelian::tk {
namespace {

struct Postagem {
  std::weak_ptr<EstadoDono> dono;
  bool sem_dono = false;  // runs whatever happened to any owner
  std::function<void()> fn;
};

struct Correio {
  std::mutex mutex;
  bool aberto = false;
  Tcl_ThreadId thread{};
  std::deque<Postagem> fila;
  bool evento_na_fila = false;  // a drain event is queued and not yet started
};

Correio& correio() {
  static Correio* c = new Correio;
  return *c;
}

int drenar(Tcl_Event*, int flags) {
  if (!(flags & TCL_FILE_EVENTS)) return 0;
  Correio& c = correio();
  size_t quantos;
  {
    std::lock_guard trava(c.mutex);
    // Posts from now on queue a new event, so a nested loop inside one of
    // these closures still sees them; everyone pops from the one FIFO.
    c.evento_na_fila = false;
    quantos = c.fila.size();
  }
  // Only what was there at the start, so window events get their turn.
  for (size_t i = 0; i < quantos; ++i) {
    Postagem p;
    {
      std::lock_guard trava(c.mutex);
      if (!c.aberto || c.fila.empty()) break;
      p = std::move(c.fila.front());
      c.fila.pop_front();
    }
    if (!p.sem_dono) {
      auto dono = p.dono.lock();
      if (!dono || !dono->vivo) continue;
    }
    na_fronteira(p.fn, [] { return std::string("posted closure"); });
  }
  return 1;
}

void enfileirar(Postagem p) {
  Correio& c = correio();
  std::lock_guard trava(c.mutex);
  if (!c.aberto) return;  // p, a parameter, is freed after the lock is released
  c.fila.push_back(std::move(p));
  if (!c.evento_na_fila) {
    c.evento_na_fila = true;
    auto* ev = static_cast<Tcl_Event*>(static_cast<void*>(ckalloc(sizeof(Tcl_Event))));
    ev->proc = drenar;
    ev->nextPtr = nullptr;
    Tcl_ThreadQueueEvent(c.thread, ev, TCL_QUEUE_TAIL);
    Tcl_ThreadAlert(c.thread);
  }
}

}  // namespace

void post(const Vida& dono, std::function<void()> fn) {
  Postagem p;
  p.dono = dono.fraco();
  p.fn = std::move(fn);
  enfileirar(std::move(p));
}

void postar_sem_dono(std::function<void()> fn) {
  Postagem p;
  p.sem_dono = true;
  p.fn = std::move(fn);
  enfileirar(std::move(p));
}

void abrir_correio(Tcl_ThreadId thread) {
  Correio& c = correio();
  std::lock_guard trava(c.mutex);
  c.aberto = true;
  c.thread = thread;
  c.evento_na_fila = false;
}

void fechar_correio() {
  Correio& c = correio();
  std::deque<Postagem> descartadas;
  {
    std::lock_guard trava(c.mutex);
    c.aberto = false;
    descartadas.swap(c.fila);
  }
  // Freed here, outside the lock: a closure's destructor may post.
}

}  // namespace vorelian::tk
