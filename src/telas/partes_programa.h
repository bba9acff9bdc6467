// The experiments screen's parts as the program runs them: the laboratory
// (laboratorio_experimentos.h) behind the screen's laboratory calls; the
// calls of parts not built here keep the interface's defaults.
#pragma once

#include <memory>

#include "telas/laboratorio_experimentos.h"
#include "telas/partes_experimentos.h"

namespace vorelian::telas {

class PartesPrograma : public PartesExperimentos {
 public:
  void iniciar(TelaExperimentos& tela) override;
  void verificar_resultado_sync() override;
  void sincronizar() override;
  void publicar(const nlohmann::ordered_json& experimento) override;
  void popup_estado_publicado(const nlohmann::ordered_json& experimento) override;

  // Null until iniciar().
  LaboratorioExperimentos* laboratorio() const { return laboratorio_.get(); }

 private:
  std::unique_ptr<LaboratorioExperimentos> laboratorio_;
};

}  // namespace vorelian::telas
