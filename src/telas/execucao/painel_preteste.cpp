// The pre-test panels behind the session screen's interface; see
// painel_preteste.h.
#include "telas/execucao/painel_preteste.h"

#include <memory>

namespace vorelian::telas {

// Builds the two panels as children of `tela` and takes a life token from each. The calls below go
// through fases() or monitor(), which give nullptr once the token says the widget is gone, so a
// late report from the engine is dropped instead of reaching a destroyed panel. Members initialise
// in declaration order, which binds each reference before its token is taken.
PaineisPreTeste::PaineisPreTeste(kit::Quadro& tela, const ContextoPaineis& c)
    : fases_(kit::criar<PainelFases>(tela, c.fases, c.sh, static_cast<int>(c.medidas.painel_w))),
      vida_fases_(fases_.vida()),
      monitor_(kit::criar<PainelMonitor>(tela, c.sh, static_cast<int>(c.medidas.painel_w))),
      vida_monitor_(monitor_.vida()) {}

void PaineisPreTeste::marcar_fase(std::size_t indice) {
  if (auto* p = fases()) p->marcar_fase(indice);
}
void PaineisPreTeste::mostrar_alvo_mini(const std::string& caminho) {
  if (auto* p = monitor()) p->mostrar_alvo_mini(caminho);
}
void PaineisPreTeste::mostrar_progresso(std::string_view texto) {
  if (auto* p = monitor()) p->mostrar_progresso(texto);
}
void PaineisPreTeste::mostrar_status(std::string_view texto, std::string_view cor) {
  if (auto* p = monitor()) p->mostrar_status(texto, cor);
}
void PaineisPreTeste::atualizar_monitor(const sessao::ModeloMonitor& modelo) {
  if (auto* p = monitor()) p->atualizar(modelo);
}
void PaineisPreTeste::mostrar_estado_grade(bool visivel) {
  if (auto* p = monitor()) p->mostrar_estado_grade(visivel);
}

// The caller owns only this forwarder: destroying it leaves the panels standing, since they belong
// to the widget tree.
std::unique_ptr<PainelPreTeste> criar_paineis_pre_teste(kit::Quadro& tela,
                                                        const ContextoPaineis& contexto) {
  return std::make_unique<PaineisPreTeste>(tela, contexto);
}

}  // namespace vorelian::telas
