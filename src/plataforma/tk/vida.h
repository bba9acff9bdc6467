// Liveness of the things that timers, callbacks and posted closures belong to.
//
// Every timer, Tcl command and posted closure has an owner: a widget, or a C++
// object (a screen) that holds a Sentinela. When the owner dies its timers are
// cancelled at once, its commands and bindings are removed once the running
// event handler has returned, and closures posted to it are dropped. Closures
// capture a Vida (a weak token) instead of `this`.
#pragma once

#include <memory>

namespace vorelian::tk {

struct EstadoDono;  // internal record of an owner

// Weak token: says whether its owner is still alive. UI thread only.
class Vida {
 public:
  Vida() = default;  // belongs to nothing: never alive
  explicit Vida(std::weak_ptr<EstadoDono> estado) : estado_(std::move(estado)) {}
  bool viva() const;
  // The owner's record while it is alive; nullptr once it died.
  std::shared_ptr<EstadoDono> estado() const;
  // The bare weak reference; safe to read on any thread.
  const std::weak_ptr<EstadoDono>& fraco() const { return estado_; }

 private:
  std::weak_ptr<EstadoDono> estado_;
};

// Owner record held by a C++ object; its destruction kills the owner. Build
// and destroy it on the UI thread.
class Sentinela {
 public:
  Sentinela();
  ~Sentinela();
  Sentinela(const Sentinela&) = delete;
  Sentinela& operator=(const Sentinela&) = delete;

  Vida vida() const { return Vida(estado_); }
  operator Vida() const { return vida(); }

 private:
  std::shared_ptr<EstadoDono> estado_;
};

// Frees `objeto` after the event handler that is running has returned (at
// once-safe point: the outermost handler's return, or the next idle moment
// when no handler runs). Lets a handler destroy the screen it belongs to.
void excluir_depois(std::shared_ptr<void> objeto);

}  // namespace vorelian::tk
