// What the experiments browser asks of the parts that are not its own: the
// laboratory (synchronisation, publication states and dialogs), the
// program-update and content-package checks, the account and settings
// dialogs, and the options menu's picture import and manual. The screen
// calls them through this one interface; each call's default does nothing,
// so the screen and its cards work in full before those parts exist, and
// each part later overrides its own calls.
//
// The object belongs to its screen and dies with it: anything it starts that
// may answer later (a worker, a callback of the synchronisation) must check a
// liveness token of the screen before it touches it.
#pragma once

#include <nlohmann/json.hpp>

#include <memory>

namespace vorelian::telas {

class TelaExperimentos;

class PartesExperimentos {
 public:
  virtual ~PartesExperimentos() = default;

  // --- Laboratory and updates ---
  // Once the screen's widgets exist, before its list is first rendered:
  // connect to the synchronisation and start the pass and the status read.
  virtual void iniciar(TelaExperimentos& /*tela*/) {}
  // 3 s after the screen opens: look for the last synchronisation result.
  virtual void verificar_resultado_sync() {}
  // 2 s and 3.5 s after the screen opens: the program-version check and the
  // content-package check.
  virtual void verificar_versao() {}
  virtual void verificar_pacotes() {}
  // Once an index status sent from this screen has been answered: a pass and
  // the publication states again.
  virtual void reler_laboratorio() {}
  // The bottom bar's synchronise button and the package banner's button.
  virtual void sincronizar() {}
  virtual void abrir_dialog_pacotes() {}
  // A card's laboratory-state button.
  virtual void publicar(const nlohmann::ordered_json& /*experimento*/) {}
  virtual void popup_estado_publicado(const nlohmann::ordered_json& /*experimento*/) {}

  // --- Accounts and settings ---
  // 600 ms after the screen opens, when the usage-data question was never shown.
  virtual void mostrar_consent() {}
  virtual void alterar_senha() {}
  // The update confirmation for the offer held by the screen
  // (TelaExperimentos::oferta_update()), from the settings dialog's download
  // button once the dialog has closed.
  virtual void confirmar_update() {}

  // --- Entries of the options menu built elsewhere ---
  // Picture import into the gallery's top folder.
  virtual void importar_imagens() {}
};

// The parts the program uses now.
std::unique_ptr<PartesExperimentos> criar_partes_experimentos();

}  // namespace vorelian::telas
