// The pre-test's operator panels on the session screen: the phase list on the
// left and the live monitor on the right, fed by the engine's pre-test calls.
#include "telas/painel_fases.h"
#include "telas/painel_monitor.h"
#include "telas/tela_execucao.h"

namespace vorelian::telas {
namespace {

class PaineisOperador final : public PainelPreTeste {
 public:
  PaineisOperador(kit::Quadro& tela, const ContextoPaineis& c)
      : fases_(kit::criar<PainelFases>(tela, c.fases, c.sh, static_cast<int>(c.medidas.painel_w))),
        monitor_(kit::criar<PainelMonitor>(tela, c.sh, static_cast<int>(c.medidas.painel_w))) {}

  // Both panels are children of the session screen and go with it; the
  // engine that calls these goes first.
  void marcar_fase(std::size_t indice) override { fases_.marcar_fase(indice); }
  void mostrar_alvo_mini(const std::string& caminho) override {
    monitor_.mostrar_alvo_mini(caminho);
  }
  void mostrar_progresso(std::string_view texto) override { monitor_.mostrar_progresso(texto); }
  void mostrar_status(std::string_view texto, std::string_view cor) override {
    monitor_.mostrar_status(texto, cor);
  }
  void atualizar_monitor(const sessao::ModeloMonitor& modelo) override {
    monitor_.atualizar(modelo);
  }
  void mostrar_estado_grade(bool visivel) override { monitor_.mostrar_estado_grade(visivel); }

 private:
  PainelFases& fases_;
  PainelMonitor& monitor_;
};

}  // namespace

std::unique_ptr<PainelPreTeste> criar_paineis_pre_teste(kit::Quadro& tela,
                                                        const ContextoPaineis& contexto) {
  return std::make_unique<PaineisOperador>(tela, contexto);
}

}  // namespace vorelian::telas
