// The experiments screen's parts as the program runs them: the laboratory
// (laboratorio_experimentos.h), the content packages
// (pacotes_experimentos.h), the program-update notice
// (atualizacao_experimentos.h), the picture import
// (importacao_experimentos.h) and the account dialogs (conta_experimentos.h)
// behind the screen's calls; the calls of parts not built here keep the
// interface's defaults.
#pragma once

#include <memory>

#include "telas/experimentos/atualizacao_experimentos.h"
#include "telas/experimentos/conta_experimentos.h"
#include "telas/experimentos/importacao_experimentos.h"
#include "telas/experimentos/laboratorio_experimentos.h"
#include "telas/experimentos/pacotes_experimentos.h"
#include "telas/experimentos/partes_experimentos.h"

namespace vorelian::telas {

class PartesPrograma : public PartesExperimentos {
 public:
  void iniciar(TelaExperimentos& tela) override;
  void verificar_resultado_sync() override;
  void reler_laboratorio() override;
  void sincronizar() override;
  void publicar(const nlohmann::ordered_json& experimento) override;
  void popup_estado_publicado(const nlohmann::ordered_json& experimento) override;
  void verificar_pacotes() override;
  void abrir_dialog_pacotes() override;
  void verificar_versao() override;
  void confirmar_update() override;
  void importar_imagens() override;
  void mostrar_consent() override;
  void alterar_senha() override;

  // Null until iniciar().
  LaboratorioExperimentos* laboratorio() const { return laboratorio_.get(); }
  PacotesExperimentos* pacotes() const { return pacotes_.get(); }
  AtualizacaoExperimentos* atualizacao() const { return atualizacao_.get(); }
  ImportacaoExperimentos* importacao() const { return importacao_.get(); }
  ContaExperimentos* conta() const { return conta_.get(); }

 private:
  std::unique_ptr<LaboratorioExperimentos> laboratorio_;
  std::unique_ptr<PacotesExperimentos> pacotes_;
  std::unique_ptr<AtualizacaoExperimentos> atualizacao_;
  std::unique_ptr<ImportacaoExperimentos> importacao_;
  std::unique_ptr<ContaExperimentos> conta_;
};

}  // namespace vorelian::telas
