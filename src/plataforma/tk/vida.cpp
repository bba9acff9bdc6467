// Owner records: their death, the widget registry and deferred removal of
// the commands and bindings an owner made.

#include "plataforma/tk/nucleo.h"

namespace vorelian::tk {
namespace {

// Removes an owner's commands and the bindings it placed on other windows.
// Lives in the deferred list, so the removal happens once the handler that
// killed the owner has returned.
struct Remocao {
  std::vector<Tcl_Command> comandos;
  std::vector<RecursosDono::Ligacao> ligacoes;
  ~Remocao() {
    Nucleo* n = nucleo();
    if (n == nullptr || Tcl_InterpDeleted(n->interp)) return;
    for (const auto& l : ligacoes) remover_ligacao(l.alvo, l.sequencia, l.script);
    for (Tcl_Command c : comandos) Tcl_DeleteCommandFromToken(n->interp, c);
  }
};

void ao_evento_de_estrutura(ClientData cd, XEvent* evento) {
  if (evento->type != DestroyNotify) return;
  Nucleo* n = nucleo();
  if (n == nullptr) return;
  auto* estado = static_cast<EstadoDono*>(cd);
  auto it = n->widgets.find(recursos(*estado).caminho);
  if (it == n->widgets.end() || it->second.get() != estado) return;
  std::shared_ptr<EstadoDono> dono = std::move(it->second);
  n->widgets.erase(it);
  comum::matar_dono(*dono);
}

// Lets go of what an owner had at its death.
void liberar(EstadoDono& dono) {
  auto r = std::static_pointer_cast<RecursosDono>(std::move(dono.recursos));
  auto timers = std::move(r->timers);
  for (uint64_t id : timers) cancelar_timer(id);
  if (r->comandos.empty() && r->ligacoes.empty()) return;
  auto remocao = std::make_shared<Remocao>();
  remocao->comandos = std::move(r->comandos);
  remocao->ligacoes = std::move(r->ligacoes);
  excluir_depois(std::move(remocao));
}

}  // namespace

RecursosDono& recursos(EstadoDono& dono) {
  if (!dono.recursos) {
    dono.recursos = std::make_shared<RecursosDono>();
    dono.liberar = liberar;
  }
  return *static_cast<RecursosDono*>(dono.recursos.get());
}

RecursosDono* recursos_existentes(EstadoDono& dono) {
  return static_cast<RecursosDono*>(dono.recursos.get());
}

std::shared_ptr<EstadoDono> estado_do_widget(std::string_view caminho) {
  Nucleo& n = nucleo_exigido();
  std::string chave(caminho);
  if (auto it = n.widgets.find(chave); it != n.widgets.end()) return it->second;
  Tk_Window principal = Tk_MainWindow(n.interp);
  Tk_Window janela = principal ? Tk_NameToWindow(n.interp, chave.c_str(), principal) : nullptr;
  Tcl_ResetResult(n.interp);
  if (janela == nullptr) return nullptr;
  auto estado = std::make_shared<EstadoDono>();
  recursos(*estado).caminho = chave;
  Tk_CreateEventHandler(janela, StructureNotifyMask, ao_evento_de_estrutura, estado.get());
  n.widgets.emplace(std::move(chave), estado);
  return estado;
}

}  // namespace vorelian::tk
