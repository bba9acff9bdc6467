// The operator panels of a pre-test as the session screen sees them: the
// phase list at its left edge and the live monitor at its right, receiving
// the engine's pre-test calls.
#pragma once

#include "plataforma/tk/vida.h"
#include "telas/execucao/painel_fases.h"
#include "telas/execucao/painel_monitor.h"
#include "telas/execucao/tela_execucao.h"

namespace vorelian::telas {

class PaineisPreTeste final : public PainelPreTeste {
 public:
  // Builds both panels over `tela`, phase list first.
  PaineisPreTeste(kit::Quadro& tela, const ContextoPaineis& contexto);

  void marcar_fase(std::size_t indice) override;
  void mostrar_alvo_mini(const std::string& caminho) override;
  void mostrar_progresso(std::string_view texto) override;
  void mostrar_status(std::string_view texto, std::string_view cor) override;
  void atualizar_monitor(const sessao::ModeloMonitor& modelo) override;
  void mostrar_estado_grade(bool visivel) override;

  // The panels; nullptr once the screen's windows are gone.
  PainelFases* fases() const { return vida_fases_.viva() ? &fases_ : nullptr; }
  PainelMonitor* monitor() const { return vida_monitor_.viva() ? &monitor_ : nullptr; }

 private:
  // Tree-owned: the tokens say whether they still stand, since the engine
  // may report after the screen's windows went.
  PainelFases& fases_;
  tk::Vida vida_fases_;
  PainelMonitor& monitor_;
  tk::Vida vida_monitor_;
};

}  // namespace vorelian::telas
