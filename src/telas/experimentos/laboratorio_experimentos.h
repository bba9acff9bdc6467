// The laboratory side of the experiments screen: the laboratory state of the
// cards (publication statuses read and what the laboratory lacks published
// on a worker; the states last read, kept across restarts, while the
// laboratory cannot be reached), the synchronisation kept going while the
// screen is open (one polling chain that asks for a pass five minutes after
// each result, the banners of what a pass brought or could not bring and of
// what the laboratory cannot do, the bar's synchronise button), the publish
// dialog of a card, and the visibility dialog of a published experiment.
//
// It belongs to its screen and lives as long as the screen's C++ object.
// Its timers belong to the screen's window and die with it; workers hand
// results back by posting to the screen (or to the dialog they answer), so a
// late result after the screen is gone does nothing. The screen's dialogs
// close with the screen.
#pragma once

#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "plataforma/kit/botao.h"
#include "plataforma/kit/janela.h"
#include "plataforma/kit/rotulo.h"
#include "plataforma/tk/timers.h"
#include "plataforma/tk/vida.h"
#include "sync/publicacao_automatica.h"
#include "sync/sincronizador.h"

namespace vorelian::telas {

class TelaExperimentos;

// The card status entries of published experiments, by id.
std::map<std::string, nlohmann::ordered_json> mapa_status(const sync::ListaStatus& lista);

class LaboratorioExperimentos {
 public:
  // Registers the synchronisation's completion callback, gives the cards the
  // states last known (staff) and runs iniciar_sync_e_badges().
  explicit LaboratorioExperimentos(TelaExperimentos& tela);
  // Removes the callback unless a later screen registered its own, and
  // closes the open dialogs.
  ~LaboratorioExperimentos();
  LaboratorioExperimentos(const LaboratorioExperimentos&) = delete;
  LaboratorioExperimentos& operator=(const LaboratorioExperimentos&) = delete;

  // Announces the last pass's result (200 ms later), asks for a pass and
  // restarts the polling chain when there is a group and a valid
  // environment, and, for staff with a group, starts the status worker.
  void iniciar_sync_e_badges();
  // A step of the polling chain: shows a pass's result and asks for the next
  // pass five minutes later, or polls again in 1500 ms while there is no
  // result.
  void verificar_resultado_sync();
  // What a pass brought (green banner) and could not bring (amber banner),
  // once per pass; when the laboratory answers again after it could not be
  // reached, or the pass acknowledged versions, the states are read again.
  void mostrar_resultado(const sync::ResultadoSync& resultado);
  // Asks for a pass and polls for its result; ends the chain without a group
  // or with an environment other than "aula" or "pesquisa".
  void disparar_sync_periodico();
  // The bar's synchronise button: disabled for 4000 ms while a pass is asked
  // for, then iniciar_sync_e_badges().
  void sync_manual();

  // Publishes `experimento` behind a small modal dialog; on success the
  // dialog closes and the statuses are read again, on failure it shows the
  // message and a close button. Does nothing without a group.
  void publicar(const nlohmann::ordered_json& experimento);
  // The visibility dialog of a published experiment (one with a status
  // entry); does nothing without an entry or a group.
  void popup_estado_publicado(const nlohmann::ordered_json& experimento);

  // The publish dialog while it is open.
  struct DialogoPublicacao {
    kit::JanelaDialogo* janela = nullptr;
    kit::Rotulo* rotulo = nullptr;
    kit::Botao* fechar = nullptr;  // shown after a failure
  };
  DialogoPublicacao dialogo_publicacao() const;
  // The visibility dialog while it is open.
  struct DialogoVisibilidade {
    kit::JanelaDialogo* janela = nullptr;
    kit::Rotulo* nome = nullptr;
    kit::Botao* acao = nullptr;
    kit::Botao* cancelar = nullptr;
  };
  DialogoVisibilidade dialogo_visibilidade() const;

 private:
  // The polling chain's next step in `ms`, in place of the one pending.
  void agendar(int ms, void (LaboratorioExperimentos::*passo)());
  void buscar(const std::string& grupo);
  // Shows what the status worker found: the statuses (the last ones known
  // when the laboratory cannot be reached, or none), with a word on the
  // amber banner when something is wrong.
  void aplicar_estado(const sync::EstadoLaboratorio& estado);
  // Puts on the amber banner what is wrong now, and a rename followed from
  // another machine (or takes it away).
  void atualizar_aviso();
  void mudar_status(const nlohmann::ordered_json& experimento, const std::string& grupo,
                    const std::string& novo_status);
  std::string grupo() const;

  TelaExperimentos& tela_;
  tk::IdTimer cadeia_;         // the chain's pending step; empty when the chain ended
  unsigned leituras_ = 0;          // status reads started
  unsigned leitura_aplicada_ = 0;  // the latest of them whose states the cards show
  unsigned ultimo_passe_ = 0;  // number of the last pass shown; 0: none
  // What the laboratory last told: whether it answered (true until a read
  // failed), whether the states shown are known, whether this machine lacks
  // the key, and what the last pass that answered could not bring.
  bool alcancado_ = true;
  bool conhecido_ = true;
  bool sem_chave_ = false;
  std::string aviso_passe_;
  // A rename of the institution followed from another machine, once told.
  std::string aviso_renomeacao_;
  // Each open dialog, with its closing step (harmless once it is gone).
  struct Aberto {
    tk::Vida vida;
    std::function<void()> fechar;
  };
  Aberto aberto_publicacao_, aberto_visibilidade_;
  DialogoPublicacao publicacao_;
  DialogoVisibilidade visibilidade_;
};

}  // namespace vorelian::telas
