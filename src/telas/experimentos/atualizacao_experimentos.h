// The program-update notice of the experiments screen: when the version
// check finds a newer release, the settings button turns into a blinking
// green update button; a click asks for confirmation, then downloads the
// release with the screen's navigation locked and the progress on the
// button, and starts the verified release's replacement step 1.5 s after it
// arrived, which closes the program. A failed download, or a replacement
// that cannot start, gives the navigation back and says why. The settings
// dialog's download button leads to the same confirmation.
//
// It belongs to its screen (like pacotes_experimentos.h): the blinking and
// the start are timers of the screen, the check and the download post their
// results to the screen, and the screen's end cancels a running download.
#pragma once

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <string>

#include "atualizacao/instalador.h"
#include "plataforma/tk/timers.h"
#include "telas/experimentos/atualizacao_programa.h"

namespace vorelian::telas {

class TelaExperimentos;

class AtualizacaoExperimentos {
 public:
  explicit AtualizacaoExperimentos(TelaExperimentos& tela) : tela_(tela) {}
  ~AtualizacaoExperimentos();
  AtualizacaoExperimentos(const AtualizacaoExperimentos&) = delete;
  AtualizacaoExperimentos& operator=(const AtualizacaoExperimentos&) = delete;

  // Starts the version check; an offer marks the update button.
  void verificar();
  // Stores the offered row (`versao_atual`, `url_download`) in the screen's
  // offer and, unless the screen has no settings button, turns that button
  // into the blinking update button whose click confirms.
  void marcar(const nlohmann::ordered_json& oferta);
  // The confirmation for the screen's offer; none (and the blinking goes
  // on) while the offer has no address.
  std::optional<ConfirmacaoUpdate> confirmar();
  // Downloads the offer's release; nothing while one runs or without an address.
  void iniciar_download();

  bool piscando() const { return tk::pendente(piscar_job_); }
  bool download_em_andamento() const { return download_em_andamento_; }

 private:
  void piscar();
  void parar_piscar();
  void travar_nav(bool travar);
  void download_concluido(const atualizacao::VersaoPreparada& versao);
  void download_erro(const std::string& erro);
  // Unlocks the screen and shows the update button green again, its command unchanged.
  void restaurar();

  TelaExperimentos& tela_;
  tk::IdTimer piscar_job_;
  bool piscar_estado_ = false;  // true: the light green shows
  bool download_em_andamento_ = false;
  std::shared_ptr<atualizacao::Download> download_;  // the last one started
};

}  // namespace vorelian::telas
