// Liveness tokens: whether the owner of a callback is still alive.
//
// An owner is a widget or a C++ object (a screen, the session engine) that
// holds a Sentinela. Closures that may run late (timers, posted closures,
// dialog answers, scheduled session steps) capture a Vida, a weak token,
// instead of `this`, or are wrapped by enquanto_viva(). The tokens need no
// toolkit, so the session engine uses the same ones as the screens; the
// runtime layer (src/plataforma/tk) hangs what it makes for an owner
// (timers, commands, bindings) on the owner's record and lets it go when the
// owner dies.
#pragma once

#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace vorelian::comum {

// The record of an owner. `vivo` turns false exactly once, in matar_dono().
// `recursos` is what the runtime layer made for the owner, and `liberar`
// releases it at death; both stay empty for an owner it never saw.
struct EstadoDono {
  bool vivo = true;
  std::shared_ptr<void> recursos;
  void (*liberar)(EstadoDono&) = nullptr;
};

// Kills an owner: its tokens say dead from now on and what the runtime layer
// attached to it is released.
inline void matar_dono(EstadoDono& dono) {
  if (!dono.vivo) return;
  dono.vivo = false;
  if (dono.liberar) dono.liberar(dono);
}

// Weak token: says whether its owner is still alive. Read it on the thread
// that owns the owner (the UI thread); fraco() may cross threads.
class Vida {
 public:
  Vida() = default;  // belongs to nothing: never alive
  explicit Vida(std::weak_ptr<EstadoDono> estado) : estado_(std::move(estado)) {}
  bool viva() const { return estado() != nullptr; }
  // The owner's record while it is alive; nullptr once it died.
  std::shared_ptr<EstadoDono> estado() const {
    auto e = estado_.lock();
    return e && e->vivo ? e : nullptr;
  }
  // The bare weak reference; safe to read on any thread.
  const std::weak_ptr<EstadoDono>& fraco() const { return estado_; }

 private:
  std::weak_ptr<EstadoDono> estado_;
};

// Owner record held by a C++ object; its destruction kills the owner. Build
// and destroy it on the UI thread.
class Sentinela {
 public:
  Sentinela() : estado_(std::make_shared<EstadoDono>()) {}
  ~Sentinela() { matar_dono(*estado_); }
  Sentinela(const Sentinela&) = delete;
  Sentinela& operator=(const Sentinela&) = delete;

  Vida vida() const { return Vida(estado_); }
  operator Vida() const { return vida(); }

 private:
  std::shared_ptr<EstadoDono> estado_;
};

// `acao` made to do nothing once `dono` has died: for callbacks handed to
// code that may call them late (dialogs, schedulers). The arguments are named
// (enquanto_viva<bool>(dono, ...)); none for a plain callback.
template <class... A>
std::function<void(A...)> enquanto_viva(Vida dono,
                                        std::type_identity_t<std::function<void(A...)>> acao) {
  return [dono = std::move(dono), acao = std::move(acao)](A... args) {
    if (dono.viva()) acao(std::move(args)...);
  };
}

}  // namespace vorelian::comum
