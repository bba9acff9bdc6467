// The program-update notice of the experiments screen: when the version
// check finds a newer release, the settings button turns into a blinking
// green update button; a click asks for confirmation, then the update
// controller (atualizacao_programa.h) downloads the offered address alone
// with the screen's navigation locked and the progress on the button, and
// starts the verified release's replacement, which closes the program. A
// failure gives the navigation back, the button green and still, and says
// why. The settings dialog's download button leads to the same
// confirmation.
//
// It belongs to its screen (like pacotes_experimentos.h): the blinking is a
// timer of the screen, the check posts its result to the screen, and the
// controller is the screen's.
#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

#include "plataforma/tk/timers.h"
#include "telas/configuracoes/atualizacao_programa.h"

namespace vorelian::telas {

class TelaExperimentos;

class AtualizacaoExperimentos {
 public:
  explicit AtualizacaoExperimentos(TelaExperimentos& tela);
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

  bool piscando() const { return tk::pendente(piscar_job_); }
  bool download_em_andamento() const { return controle_.em_andamento(); }

 private:
  void piscar();
  void parar_piscar();
  void travar_nav(bool travar);
  // Shows the update button green again, its command unchanged.
  void restaurar(kit::Botao& botao);

  TelaExperimentos& tela_;
  tk::IdTimer piscar_job_;
  bool piscar_estado_ = false;  // true: the light green shows
  ControleAtualizacao controle_;
};

}  // namespace vorelian::telas
