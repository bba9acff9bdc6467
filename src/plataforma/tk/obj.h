// Tcl values seen from C++: a reference-holding handle to a Tcl_Obj and the
// conversion of text between standard UTF-8 and Tcl's internal form.
//
// Tcl keeps text in a modified UTF-8 (NUL as two bytes, characters above
// U+FFFF as surrogate pairs), so every text crossing the boundary is
// converted here; plain ASCII takes a short cut. Tk can hold half a pair (its
// own editing removes one code unit), so the conversion out takes any text
// Tcl holds: a lone surrogate becomes U+FFFD, and nothing is read past the
// end. An Obj belongs to the
// user-interface thread, like everything of Tcl: workers hand std::string over.
#pragma once

#include <concepts>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

struct Tcl_Obj;

namespace vorelian::tk {

// A Tcl command or conversion failed; what() is Tcl's message, in UTF-8.
class ErroTcl : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Obj {
 public:
  Obj() = default;  // null: passed to Tcl as the empty text
  // Adopts `obj` (takes one more reference); nullptr gives a null Obj.
  static Obj de(Tcl_Obj* obj);

  Obj(std::string_view texto_utf8);
  Obj(const char* texto_utf8) : Obj(std::string_view(texto_utf8)) {}
  Obj(const std::string& texto_utf8) : Obj(std::string_view(texto_utf8)) {}
  Obj(bool valor);
  Obj(double valor);
  template <std::integral T>
  requires(!std::same_as<T, bool>) Obj(T valor) : Obj(static_cast<int64_t>(valor), Inteiro{}) {}

  // A Tcl list of the given items.
  static Obj lista(const std::vector<Obj>& itens);

  Obj(const Obj& outro);
  Obj(Obj&& outro) noexcept;
  Obj& operator=(Obj outro) noexcept;
  ~Obj();

  Tcl_Obj* get() const { return obj_; }
  bool nulo() const { return obj_ == nullptr; }

  // Readings; the numeric ones throw ErroTcl when the value is not a number.
  std::string texto() const;
  int64_t inteiro() const;
  double real() const;
  bool booleano() const;
  std::vector<Obj> itens() const;  // throws ErroTcl when not a well-formed list

 private:
  struct Inteiro {};
  Obj(int64_t valor, Inteiro);
  Tcl_Obj* obj_ = nullptr;  // one reference held; nullptr when null
};

// Text conversion at the boundary (standard UTF-8 <-> Tcl's internal form).
std::string para_interno(std::string_view utf8);
std::string de_interno(std::string_view interno);

}  // namespace vorelian::tk
