// The experiments screen's parts as the program runs them (see partes_programa.h).
#include "telas/experimentos/partes_programa.h"

#include "telas/experimentos/tela_experimentos.h"

namespace vorelian::telas {

// Builds five helpers for one screen and then forwards each of the screen's calls to the helper in
// charge. This step must come first: the helpers are null until it has run, and the forwarding
// calls dereference them unchecked. Creating the laboratory already starts its first
// synchronisation and status read, so the screen must be ready for that by now.
void PartesPrograma::iniciar(TelaExperimentos& tela) {
  laboratorio_ = std::make_unique<LaboratorioExperimentos>(tela);
  pacotes_ = std::make_unique<PacotesExperimentos>(tela);
  atualizacao_ = std::make_unique<AtualizacaoExperimentos>(tela);
  importacao_ = std::make_unique<ImportacaoExperimentos>(tela);
  conta_ = std::make_unique<ContaExperimentos>(tela.app, tela.app.sh());
}

void PartesPrograma::verificar_resultado_sync() { laboratorio_->verificar_resultado_sync(); }

void PartesPrograma::sincronizar() { laboratorio_->sync_manual(); }

// Repeats the routine the laboratory runs on construction, so it asks for a new pass as well as
// reading the states.
void PartesPrograma::reler_laboratorio() {
  laboratorio_->iniciar_sync_e_badges();
}

void PartesPrograma::publicar(const nlohmann::ordered_json& experimento) {
  laboratorio_->publicar(experimento);
}

void PartesPrograma::popup_estado_publicado(const nlohmann::ordered_json& experimento) {
  laboratorio_->popup_estado_publicado(experimento);
}

void PartesPrograma::verificar_pacotes() { pacotes_->verificar(); }

void PartesPrograma::abrir_dialog_pacotes() { pacotes_->abrir_dialog(); }

void PartesPrograma::verificar_versao() { atualizacao_->verificar(); }

void PartesPrograma::confirmar_update() { atualizacao_->confirmar(); }

void PartesPrograma::importar_imagens() { importacao_->abrir(); }

void PartesPrograma::mostrar_consent() { conta_->mostrar_consent(); }

void PartesPrograma::alterar_senha() { conta_->alterar_senha(); }

// The object comes back without helpers; iniciar() has to follow before its other overrides are
// used.
std::unique_ptr<PartesExperimentos> criar_partes_experimentos() {
  return std::make_unique<PartesPrograma>();
}

}  // namespace vorelian::telas
