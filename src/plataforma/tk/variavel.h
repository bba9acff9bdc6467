// Write traces on Tcl variables, and Tcl variables owned by C++ for the
// -variable and -textvariable options of widgets. Traces run synchronously.
//
// An ObservadorVariavel watches any global variable by name (one of ours, or
// one Tcl or a widget made), so variables can be shared between widgets and
// screen code; its trace goes when it is destroyed. A Variavel owns one global
// variable with a private name and watches it; the variable and its trace go
// when the object is destroyed. UI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "plataforma/tk/obj.h"

namespace vorelian::tk {

class ObservadorVariavel {
 public:
  // Calls `ao_escrever` after every write of the global variable `nome`, by
  // Tcl or by escrever.
  explicit ObservadorVariavel(std::string nome, std::function<void()> ao_escrever = {});
  ~ObservadorVariavel();
  ObservadorVariavel(const ObservadorVariavel&) = delete;
  ObservadorVariavel& operator=(const ObservadorVariavel&) = delete;

  const std::string& nome() const { return nome_; }
  // The variable's value; "" when it does not exist.
  std::string ler() const;
  void escrever(std::string_view valor) const;
  // Replaces the function called after writes (an empty one calls nothing).
  // Exceptions stop at the boundary.
  void ao_escrever(std::function<void()> fn);

 private:
  std::string nome_;
  std::shared_ptr<std::function<void()>> ao_escrever_;  // shared: may outlive a write
};

class Variavel {
 public:
  explicit Variavel(const Obj& inicial);
  ~Variavel();
  Variavel(const Variavel&) = delete;
  Variavel& operator=(const Variavel&) = delete;

  // The variable's name, to give as -variable / -textvariable.
  const std::string& nome() const { return nome_; }
  operator Obj() const { return Obj(nome_); }

  Obj obj() const;
  void definir_obj(const Obj& valor);

  // `fn` runs after every write, by Tcl or by definir; it replaces an earlier
  // one (an empty function removes it). Exceptions stop at the boundary.
  void ao_escrever(std::function<void()> fn) { observador_->ao_escrever(std::move(fn)); }

 private:
  std::string nome_;
  std::optional<ObservadorVariavel> observador_;  // made once the variable has its first value
};

class VariavelTexto : public Variavel {
 public:
  explicit VariavelTexto(std::string_view inicial = {}) : Variavel(Obj(inicial)) {}
  std::string valor() const { return obj().texto(); }
  void definir(std::string_view valor) { definir_obj(Obj(valor)); }
};

// Reads any Tcl boolean ("1", "yes", "true"...); text that is none reads false.
class VariavelBool : public Variavel {
 public:
  explicit VariavelBool(bool inicial = false) : Variavel(Obj(inicial)) {}
  bool valor() const;
  void definir(bool valor) { definir_obj(Obj(valor)); }
};

// Text that is not an integer reads 0.
class VariavelInt : public Variavel {
 public:
  explicit VariavelInt(int64_t inicial = 0) : Variavel(Obj(inicial)) {}
  int64_t valor() const;
  void definir(int64_t valor) { definir_obj(Obj(valor)); }
};

}  // namespace vorelian::tk
