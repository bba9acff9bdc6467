// Tcl variables with write traces; see variavel.h.
#include "plataforma/tk/variavel.h"

#include "plataforma/tk/nucleo.h"

namespace vorelian::tk {
namespace {

// Tcl_UntraceVar2 removes a trace only when flags, procedure and client data match those given to
// Tcl_TraceVar2, so both calls share this constant.
constexpr int kFlagsTrace = TCL_GLOBAL_ONLY | TCL_TRACE_WRITES;

char* ao_escrever_trace(ClientData cd, Tcl_Interp*, const char* nome, const char*, int) {
  // Copy the function: the callback may replace it or destroy the observer.
  auto fn = *static_cast<std::shared_ptr<std::function<void()>>*>(cd);
  if (fn && *fn) na_fronteira(*fn, [nome] { return std::string("write trace of ") + nome; });
  // Null tells Tcl the write stands; a string here would make the write fail with that message.
  return nullptr;
}

}  // namespace

ObservadorVariavel::ObservadorVariavel(std::string nome, std::function<void()> ao_escrever)
    : nome_(std::move(nome)),
      ao_escrever_(std::make_shared<std::function<void()>>(std::move(ao_escrever))) {
  Nucleo& n = nucleo_exigido();
  // Tcl keeps the address of the member, not of the function, so ao_escrever can swap the holder
  // without tracing again, and the object must stay at one address.
  Tcl_TraceVar2(n.interp, nome_.c_str(), nullptr, kFlagsTrace, ao_escrever_trace, &ao_escrever_);
}

ObservadorVariavel::~ObservadorVariavel() {
  Nucleo* n = nucleo();
  if (n == nullptr || Tcl_InterpDeleted(n->interp)) return;
  Tcl_UntraceVar2(n->interp, nome_.c_str(), nullptr, kFlagsTrace, ao_escrever_trace, &ao_escrever_);
}

std::string ObservadorVariavel::ler() const {
  Nucleo& n = nucleo_exigido();
  Obj valor = Obj::de(Tcl_GetVar2Ex(n.interp, nome_.c_str(), nullptr, TCL_GLOBAL_ONLY));
  return valor.nulo() ? std::string() : valor.texto();
}

void ObservadorVariavel::escrever(std::string_view valor) const {
  Nucleo& n = nucleo_exigido();
  Obj v(valor);
  Tcl_SetVar2Ex(n.interp, nome_.c_str(), nullptr, v.get(), TCL_GLOBAL_ONLY);
}

void ObservadorVariavel::ao_escrever(std::function<void()> fn) {
  // A new holder, so a trace now running keeps the function it copied.
  auto novo = std::make_shared<std::function<void()>>(std::move(fn));
  // The member already holds the new function when `novo` releases the old one on return.
  ao_escrever_.swap(novo);
}

Variavel::Variavel(const Obj& inicial) {
  Nucleo& n = nucleo_exigido();
  // The counter also numbers timers, so names are unique but may skip: id 7 gives "vorelian_v7".
  nome_ = "vorelian_v" + std::to_string(n.proximo_id++);
  // Written before the observer exists, so the initial value fires no trace of ours.
  definir_obj(inicial);
  observador_.emplace(nome_);
}

Variavel::~Variavel() {
  observador_.reset();
  Nucleo* n = nucleo();
  if (n == nullptr || Tcl_InterpDeleted(n->interp)) return;
  Tcl_UnsetVar2(n->interp, nome_.c_str(), nullptr, TCL_GLOBAL_ONLY);
}

Obj Variavel::obj() const {
  Nucleo& n = nucleo_exigido();
  return Obj::de(Tcl_GetVar2Ex(n.interp, nome_.c_str(), nullptr, TCL_GLOBAL_ONLY));
}

void Variavel::definir_obj(const Obj& valor) {
  Nucleo& n = nucleo_exigido();
  // A null Obj has no Tcl_Obj to hand over, so it is stored as empty text.
  Obj v = valor.nulo() ? Obj("") : valor;
  Tcl_SetVar2Ex(n.interp, nome_.c_str(), nullptr, v.get(), TCL_GLOBAL_ONLY);
}

bool VariavelBool::valor() const {
  int v = 0;
  Obj o = obj();
  return !o.nulo() && Tcl_GetBooleanFromObj(nullptr, o.get(), &v) == TCL_OK && v != 0;
}

int64_t VariavelInt::valor() const {
  Tcl_WideInt v = 0;
  Obj o = obj();
  // Stricter than Obj::inteiro: "12.0" reads 0 here, not 12.
  return !o.nulo() && Tcl_GetWideIntFromObj(nullptr, o.get(), &v) == TCL_OK ? v : 0;
}

}  // namespace vorelian::tk
