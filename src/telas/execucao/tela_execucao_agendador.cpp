// The session scheduler's queue and its one deadline timer; see
// tela_execucao_agendador.h.
#include "telas/execucao/tela_execucao_agendador.h"

#include <memory>

#include "plataforma/tk/comandos.h"

namespace vorelian::telas {

AgendadorTk::~AgendadorTk() {
  tk::cancelar(timer_);
}

AgendadorTk::Id AgendadorTk::agendar(sessao::Instante prazo, std::function<void()> acao) {
  const Id id = ++ultimo_;
  fila_.emplace(Chave{prazo, id}, std::move(acao));
  prazos_.emplace(id, prazo);
  if (!timer_ || prazo < armado_para_) armar();
  return id;
}

void AgendadorTk::cancelar(Id id) {
  auto it = prazos_.find(id);
  if (it == prazos_.end()) return;
  fila_.erase(Chave{it->second, id});
  prazos_.erase(it);
  // A timer armed for a cancelled entry finds nothing due and re-arms.
}

void AgendadorTk::armar() {
  tk::cancelar(timer_);
  timer_ = {};
  if (fila_.empty()) return;
  armado_para_ = fila_.begin()->first.first;
  timer_ = tk::after_prazo(dono_, armado_para_, [this] { disparar(); });
}

void AgendadorTk::disparar() {
  timer_ = {};
  const tk::Vida vivo = vivo_;
  while (!fila_.empty() && fila_.begin()->first.first <= sessao::RelogioMonotonico().agora()) {
    auto no = fila_.extract(fila_.begin());
    const sessao::Instante prazo = no.key().first;
    prazos_.erase(no.key().second);
    if (observador_.antes) observador_.antes(prazo);
    // A step that throws is reported; the steps after it still run.
    tk::executar_relatando(no.mapped(), "session step");
    // The callback may have ended the screen; this object may then be on its
    // way out and must not be touched again.
    if (!vivo.viva()) return;
    if (observador_.depois) observador_.depois(prazo);
    if (!dono_.viva()) return;
  }
  armar();
}

}  // namespace vorelian::telas
