// The content packages on the experiments screen: a check some seconds after
// the screen opens, a banner announcing how many packages this installation
// has not installed, and a dialog listing them as cards, each installing its
// package in the background and reporting progress and the result on the
// card. When the last package on offer is installed the banner and the
// dialog go away by themselves and the list of experiments is rebuilt.
//
// Lives with its screen (like laboratorio_experimentos.h): results of the
// check and of installations are posted to the screen or to the card they
// answer, and the dialog closes with the screen.
#pragma once

#include <nlohmann/json.hpp>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "atualizacao/pacotes.h"
#include "plataforma/kit/botao.h"
#include "plataforma/kit/janela.h"
#include "plataforma/kit/rotulo.h"
#include "plataforma/tk/vida.h"

namespace vorelian::telas {

class TelaExperimentos;

// The tag of a package type: its colour and its text.
struct EtiquetaTipo {
  std::string cor, texto;
};
EtiquetaTipo etiqueta_tipo(const nlohmann::ordered_json& pacote);

class PacotesExperimentos {
 public:
  explicit PacotesExperimentos(TelaExperimentos& tela) : tela_(tela) {}
  // Closes the dialog when it is open.
  ~PacotesExperimentos();
  PacotesExperimentos(const PacotesExperimentos&) = delete;
  PacotesExperimentos& operator=(const PacotesExperimentos&) = delete;

  // Starts the catalogue check; its result shows the banner.
  void verificar();
  // Shows the banner for `pacotes` (nothing for an empty list).
  void mostrar_banner(std::vector<atualizacao::pacotes::Pacote> pacotes);
  // The dialog of the packages on offer; nothing when none is.
  void abrir_dialog();

  const std::vector<atualizacao::pacotes::Pacote>& disponiveis() const { return disponiveis_; }

  // One card of the open dialog.
  struct Cartao {
    nlohmann::ordered_json pacote;
    kit::Rotulo* nome = nullptr;
    kit::Rotulo* etiqueta = nullptr;
    kit::Rotulo* versao = nullptr;
    kit::Rotulo* descricao = nullptr;  // null without a description
    kit::Botao* instalar = nullptr;
    kit::Rotulo* status = nullptr;     // out of the layout until an installation starts
  };
  // The dialog while it is open; null otherwise.
  kit::JanelaDialogo* dialogo() const;
  const std::vector<Cartao>& cartoes() const { return cartoes_; }

 private:
  void criar_cartao(kit::Widget& area, const atualizacao::pacotes::Pacote& pacote);
  void instalar(std::size_t indice);
  // An installation's end: told on its card when that card is still shown
  // (`cartao` null otherwise); on success the package leaves the offer.
  void concluido(const Cartao* cartao, const nlohmann::ordered_json& pacote, bool sucesso,
                 const std::string& mensagem);

  TelaExperimentos& tela_;
  std::vector<atualizacao::pacotes::Pacote> disponiveis_;  // the offer of this screen
  kit::JanelaDialogo* dialogo_ = nullptr;  // valid while vida_dialogo_ lives
  tk::Vida vida_dialogo_;
  std::function<void()> fechar_dialogo_;
  std::vector<Cartao> cartoes_;  // of the dialog last opened
  std::set<std::string> instalando_;  // ids (as JSON text) of the packages being installed
};

}  // namespace vorelian::telas
