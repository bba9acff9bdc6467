// Internal state of the running interpreter, shared by the files of this
// layer only: owner records, timers, the exception boundary and the list of
// things freed once the running event handler has returned.
#pragma once

#include <tcl.h>
#include <tk.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "plataforma/tk/vida.h"

namespace vorelian::tk {

// What this layer made for an owner, let go when the owner dies: its timers
// are cancelled at once, its commands and foreign bindings go after the
// running handler (a <Destroy> binding may still call them).
struct RecursosDono {
  std::string caminho;                  // widget path; empty for a Sentinela
  std::unordered_set<uint64_t> timers;  // pending timer ids
  std::vector<Tcl_Command> comandos;    // commands made for this owner
  struct Ligacao {
    std::string alvo, sequencia, script;
  };
  std::vector<Ligacao> ligacoes;  // bindings this owner placed on other windows
};

// The owner's resources, made on first use (and then released at its death).
RecursosDono& recursos(EstadoDono& dono);
// The same, or nullptr when none were made or they were released.
RecursosDono* recursos_existentes(EstadoDono& dono);

struct Timer {
  std::function<void()> fn;
  std::weak_ptr<EstadoDono> dono;
  bool ocioso = false;                                         // an idle callback, not a timer
  Tcl_TimerToken token = nullptr;                              // for timers only
  std::optional<std::chrono::steady_clock::time_point> prazo;  // monotonic deadline, if any
};

struct Nucleo {
  Tcl_Interp* interp = nullptr;
  Tcl_ThreadId thread{};
  int profundidade = 0;  // event handlers of ours now running (nested loops nest)
  std::vector<std::shared_ptr<void>> lixo;  // freed when profundidade returns to 0
  bool limpeza_agendada = false;
  std::unordered_map<std::string, std::shared_ptr<EstadoDono>> widgets;
  std::unordered_map<uint64_t, Timer> timers;
  // Monotonic deadlines waiting, earliest first (their own event source).
  std::set<std::pair<std::chrono::steady_clock::time_point, uint64_t>> prazos;
  bool evento_de_prazo_na_fila = false;
  uint64_t proximo_id = 1;
  struct FonteAberta {
    Tk_Font fonte = nullptr;
    std::unordered_map<char32_t, int> larguras;  // of the characters measured in it, in pixels
  };
  std::unordered_map<std::string, FonteAberta> fontes;  // held open by description (fonte.h)
  std::unordered_map<std::string, XColor*> cores;   // held allocated by name (cor.h)
};

// The running interpreter, or nullptr (none, or called off its thread).
Nucleo* nucleo();
// Same, but throws std::logic_error when there is none: a programming error.
Nucleo& nucleo_exigido();

// The owner record of widget `caminho`, made on first use; nullptr when no
// such widget exists.
std::shared_ptr<EstadoDono> estado_do_widget(std::string_view caminho);

void cancelar_timer(uint64_t id);
// The event source of monotonic deadlines (timers.cpp), for the interpreter's
// lifetime.
void abrir_fonte_de_prazos();
void fechar_fonte_de_prazos();
// Removes the line `script` from the binding of `sequencia` on `alvo`; other
// lines stay. Quiet when the window, or the binding, is gone.
void remover_ligacao(const std::string& alvo, const std::string& sequencia,
                     const std::string& script);
void esvaziar_lixo();
// The main window, for holding a font or colour on it. Nothing held yet:
// arranges for everything held to go back when the main window is
// destroyed. Throws ErroTcl when there is no main window.
Tk_Window principal_para_reter(Nucleo& n);
// Frees the fonts (fonte.cpp) and colours (cor.cpp) held; before the main
// window goes.
void fechar_fontes(Nucleo& n);
void fechar_cores(Nucleo& n);

// Writes the exception being handled to standard error. Call inside catch.
void reportar_excecao(const std::string& onde);

// Runs `fn` as an event handler: an exception stops at this boundary and is
// reported; things deferred meanwhile are freed when the outermost handler
// returns. `onde` describes the handler, built only when it is needed.
template <class F, class G>
bool na_fronteira(F&& fn, G&& onde) {
  Nucleo& n = nucleo_exigido();
  ++n.profundidade;
  bool ok = true;
  try {
    fn();
  } catch (...) {
    ok = false;
    try {
      reportar_excecao(onde());
    } catch (...) {
    }
  }
  if (--n.profundidade == 0) esvaziar_lixo();
  return ok;
}

// Queue and shutdown of closures posted from other threads (post.cpp).
void abrir_correio(Tcl_ThreadId thread);
void fechar_correio();
// Queues `fn` to run on the UI thread whatever owner; for releases that must
// happen there. Dropped when no interpreter runs.
void postar_sem_dono(std::function<void()> fn);

}  // namespace vorelian::tk
