// Interpreter start and shutdown, calls into Tcl and the exception boundary.
#include "plataforma/tk/interpretador.h"

#include <cxxabi.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <stdexcept>

#include "plataforma/tk/foco.h"
#include "plataforma/tk/metodo_entrada.h"
#include "plataforma/tk/nucleo.h"

namespace vorelian::tk {
namespace {

// Set while an Interpretador lives; read from any thread (Foto, post).
std::atomic<Nucleo*> g_nucleo{nullptr};

// Works only while an exception is being handled. __cxa_demangle allocates its result, so the text
// is copied and the buffer freed; when it fails, the mangled name is returned instead.
std::string nome_do_tipo_em_curso() {
  std::type_info* tipo = abi::__cxa_current_exception_type();
  if (tipo == nullptr) return "unknown exception";
  int estado = 0;
  char* legivel = abi::__cxa_demangle(tipo->name(), nullptr, nullptr, &estado);
  std::string r = estado == 0 && legivel ? legivel : tipo->name();
  std::free(legivel);
  return r;
}

// Queued by excluir_depois. The flag drops first so a later deferral can queue this again. A
// nested event loop can run it inside a handler; profundidade is then above 0 and the list is left
// for na_fronteira to empty.
void limpar_quando_ocioso(ClientData) {
  Nucleo* n = nucleo();
  if (n == nullptr) return;
  n->limpeza_agendada = false;
  if (n->profundidade == 0) esvaziar_lixo();
}

// Tk tears its font and colour tables down with the main window: what is
// held goes back just before, while its <Destroy> handlers run.
void ao_destruir_principal(ClientData, XEvent* evento) {
  // StructureNotifyMask also brings moves, resizes and maps, which must leave the held fonts and
  // colours alone.
  if (evento->type != DestroyNotify) return;
  if (Nucleo* n = nucleo()) {
    fechar_fontes(*n);
    fechar_cores(*n);
  }
}

[[noreturn]] void lancar_resultado(Tcl_Interp* interp) {
  throw ErroTcl(Obj::de(Tcl_GetObjResult(interp)).texto());
}

// Runs at global level even when a Tcl procedure is on the stack. The result is read at once,
// before another command can replace it.
Obj chamar_objv(int objc, Tcl_Obj* const* objv) {
  Tcl_Interp* interp = nucleo_exigido().interp;
  if (Tcl_EvalObjv(interp, objc, objv, TCL_EVAL_GLOBAL) != TCL_OK) lancar_resultado(interp);
  return Obj::de(Tcl_GetObjResult(interp));
}

template <class Colecao>
Obj chamar_colecao(const Colecao& argumentos) {
  // Up to 16 arguments fit in the array on the stack; with 17 the whole list goes to the heap.
  constexpr size_t kNaPilha = 16;
  Tcl_Obj* na_pilha[kNaPilha];
  std::vector<Tcl_Obj*> no_heap;
  Tcl_Obj** objv = na_pilha;
  if (argumentos.size() > kNaPilha) {
    no_heap.resize(argumentos.size());
    objv = no_heap.data();
  }
  // Null values go in as fresh empty objects; Tcl_EvalObjv frees them.
  size_t i = 0;
  for (const Obj& a : argumentos) objv[i++] = a.nulo() ? Tcl_NewObj() : a.get();
  return chamar_objv(static_cast<int>(argumentos.size()), objv);
}

}  // namespace

// The acquire load pairs with the release store in the constructor, so a thread that sees the
// pointer also sees `thread` filled in. Other threads get nullptr, as if no interpreter ran.
Nucleo* nucleo() {
  Nucleo* n = g_nucleo.load(std::memory_order_acquire);
  if (n == nullptr || Tcl_GetCurrentThread() != n->thread) return nullptr;
  return n;
}

Nucleo& nucleo_exigido() {
  Nucleo* n = nucleo();
  if (n == nullptr) throw std::logic_error("Tcl used with no interpreter or off its thread");
  return *n;
}

// Call this before storing the first font or colour: the handler is installed only while both
// tables are empty.
Tk_Window principal_para_reter(Nucleo& n) {
  const Tk_Window principal = Tk_MainWindow(n.interp);
  if (principal == nullptr) throw ErroTcl("no main window to hold a font or colour on");
  if (n.fontes.empty() && n.cores.empty())
    Tk_CreateEventHandler(principal, StructureNotifyMask, ao_destruir_principal, nullptr);
  return principal;
}

bool na_thread_da_interface() {
  return nucleo() != nullptr;
}
Tcl_Interp* interp_da_interface() {
  return nucleo_exigido().interp;
}

void reportar_excecao(const std::string& onde) {
  std::string mensagem;
  // Rethrows the current exception to learn its kind. One not derived from std::exception leaves
  // the message empty, but its type is still printed, as the caller's catch keeps it current.
  try {
    throw;
  } catch (const std::exception& e) {
    mensagem = e.what();
  } catch (...) {
  }
  std::fprintf(stderr, "Exception in Tk callback\n  in %s\n%s: %s\n", onde.c_str(),
               nome_do_tipo_em_curso().c_str(), mensagem.c_str());
  std::fflush(stderr);
}

void esvaziar_lixo() {
  Nucleo* n = nucleo();
  if (n == nullptr) return;
  // Freeing may defer more; loop until nothing is left.
  while (!n->lixo.empty()) {
    std::vector<std::shared_ptr<void>> lote;
    // The batch is moved out first because a destructor may call excluir_depois, which would
    // otherwise grow the vector being cleared. What it adds is freed on the next round.
    lote.swap(n->lixo);
    lote.clear();
  }
}

void excluir_depois(std::shared_ptr<void> objeto) {
  Nucleo* n = nucleo();
  if (n == nullptr) return;  // no interpreter: no handler can be running
  n->lixo.push_back(std::move(objeto));
  // Inside a handler, na_fronteira empties the list on the way out. Outside one nothing would, so
  // an idle callback is queued, one at a time.
  if (n->profundidade == 0 && !n->limpeza_agendada) {
    n->limpeza_agendada = true;
    Tcl_DoWhenIdle(limpar_quando_ocioso, nullptr);
  }
}

Interpretador::Interpretador() {
  if (g_nucleo != nullptr) throw std::logic_error("a Tcl interpreter is already running");
  static std::once_flag uma_vez;
  std::call_once(uma_vez, [] { Tcl_FindExecutable(nullptr); });

  interp_ = Tcl_CreateInterp();
  // The window class follows argv0: "Vorelian".
  Tcl_SetVar(interp_, "argv0", "vorelian", TCL_GLOBAL_ONLY);
  if (Tcl_Init(interp_) != TCL_OK || Tk_Init(interp_) != TCL_OK) {
    // The message is copied out before the interpreter that holds it is deleted.
    std::string erro = Obj::de(Tcl_GetObjResult(interp_)).texto();
    Tcl_DeleteInterp(interp_);
    throw ErroTcl("could not start Tcl/Tk: " + erro);
  }
  auto* n = new Nucleo;
  n->interp = interp_;
  n->thread = Tcl_GetCurrentThread();
  // Published once its fields are set, and before the calls below, since nucleo() finds nothing
  // until then.
  g_nucleo.store(n, std::memory_order_release);
  abrir_fonte_de_prazos();
  abrir_correio(n->thread);
  ligar_metodo_entrada_so_no_teclado(interp_);
  ligar_foco_sem_moldura(interp_);
}

// g_nucleo stays set almost to the end because cancelar_timer and esvaziar_lixo work on the
// running Nucleo. Fonts and colours go back while the main window still exists, and the event
// handlers of the input method go before the interpreter they use.
Interpretador::~Interpretador() {
  Nucleo* n = g_nucleo;
  desligar_foco_sem_moldura();
  desligar_metodo_entrada();
  fechar_correio();
  fechar_fontes(*n);
  fechar_cores(*n);
  if (Tk_MainWindow(interp_) != nullptr) {
    Tcl_Eval(interp_, "destroy .");
  }
  // Timers of owners that are not widgets (Sentinelas still alive).
  while (!n->timers.empty()) cancelar_timer(n->timers.begin()->first);
  for (auto& [caminho, estado] : n->widgets) comum::matar_dono(*estado);
  n->widgets.clear();
  esvaziar_lixo();
  // Deleting the interpreter hands back the closures of the commands left.
  Tcl_DeleteInterp(interp_);
  esvaziar_lixo();
  // Comes after the last emptying, since freeing an object may defer another and queue this
  // callback again.
  Tcl_CancelIdleCall(limpar_quando_ocioso, nullptr);
  fechar_fonte_de_prazos();
  g_nucleo = nullptr;
  delete n;
}

void Interpretador::executar() {
  while (Tk_GetNumMainWindows() > 0) Tcl_DoOneEvent(0);
}

Obj chamar_lista(std::initializer_list<Obj> argumentos) {
  return chamar_colecao(argumentos);
}
Obj chamar_vetor(const std::vector<Obj>& argumentos) {
  return chamar_colecao(argumentos);
}

void update() {
  chamar("update");
}
void update_idletasks() {
  chamar("update", "idletasks");
}

bool processar_um_evento(std::chrono::milliseconds espera) {
  nucleo_exigido();
  if (Tcl_DoOneEvent(TCL_ALL_EVENTS | TCL_DONT_WAIT)) return true;
  if (espera.count() <= 0) return false;
  bool expirou = false;
  // Bounds the blocking wait below: with `espera` at 50 ms and no other event, the timer itself is
  // the event that ends it, and the answer is false.
  Tcl_TimerToken t = Tcl_CreateTimerHandler(
      static_cast<int>(espera.count()), [](ClientData cd) { *static_cast<bool*>(cd) = true; },
      &expirou);
  Tcl_DoOneEvent(TCL_ALL_EVENTS);
  if (expirou) return false;
  // The timer has not fired and points at a local variable, so it must go before this function
  // returns.
  Tcl_DeleteTimerHandler(t);
  return true;
}

}  // namespace vorelian::tk
