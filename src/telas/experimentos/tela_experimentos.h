// The experiments browser ("experimentos"), the staff's home screen after the
// login: the experiments of the session's environment, or that environment's
// recycle bin, as cards (cartao_experimento.h says what each card shows),
// with the bottom bar from which staff go back, switch to the bin,
// synchronise, change passwords, open the settings, create an experiment and
// open the options menu. Three banners, hidden at first, report experiments
// received from other machines (green), what the laboratory cannot do or
// did not bring (amber), and content packages on offer.
//
// The list is rebuilt whole after every change. What belongs to other parts
// (laboratory, updates, accounts, dialog actions) goes through
// PartesExperimentos; every timer of the screen dies with it.
#pragma once

#include <nlohmann/json.hpp>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "plataforma/kit/botao.h"
#include "plataforma/kit/janela.h"
#include "plataforma/kit/quadro.h"
#include "plataforma/kit/rotulo.h"
#include "sync/sincronizador.h"
#include "sync/versoes_locais.h"
#include "telas/configuracoes/dialogo_configuracoes.h"
#include "telas/experimentos/cartao_experimento.h"
#include "telas/experimentos/partes_experimentos.h"
#include "telas/galerias/galeria_estimulos.h"
#include "telas/quadro/tela.h"
#include "telas/quadro/utils.h"

namespace vorelian::dados {
class Gerenciador;
}

namespace vorelian::telas {

class TelaExperimentos : public Tela {
 public:
  // How long the received banner stays at least, whatever later passes bring.
  static constexpr int MS_LEITURA_RECEBIDOS = 20000;

  // `partes` null: the program's own (criar_partes_experimentos()).
  explicit TelaExperimentos(Contexto& app, std::unique_ptr<PartesExperimentos> partes = {});

  // The buttons of one card; null where the card has none.
  struct BotoesCartao {
    kit::Botao* restaurar = nullptr;
    kit::Botao* excluir_permanente = nullptr;
    kit::Botao* editar = nullptr;
    kit::Botao* testar = nullptr;
    kit::Botao* lab = nullptr;
    kit::Botao* disponivel = nullptr;
    kit::Botao* duplicar = nullptr;
    kit::Botao* exportar = nullptr;
    kit::Botao* resumo = nullptr;
    kit::Botao* excluir = nullptr;
  };
  struct ItemCartao {
    nlohmann::ordered_json experimento;
    Cartao cartao;
    kit::Quadro* row = nullptr;
    kit::Rotulo* lbl_titulo = nullptr;  // the name, cut with "…" when too long
    kit::Rotulo* lbl_datas = nullptr;   // null: no dates
    kit::Rotulo* lbl_aviso = nullptr;  // null: no warning
    kit::Quadro* bloco = nullptr;      // the phase summary; null in the bin view
    BotoesCartao botoes;
  };

  // Rebuilds the list area, the title and the recycle-bin buttons for the
  // current view. A list that cannot be read shows its error in the list
  // area instead of cards.
  void renderizar_lista();

  // Local actions of the cards and the bar; each renders the list again.
  void toggle_lixeira();
  void excluir(const std::string& exp_id);
  void restaurar(const std::string& exp_id);
  void excluir_permanente(const std::string& exp_id);
  void toggle_disponivel(const nlohmann::ordered_json& experimento);
  // Stores the local visibility flag and renders again; false (after an
  // error box) when the list could not be changed.
  bool definir_disponivel(const std::string& exp_id, bool valor);
  // Sends an index status of the experiment to the laboratory group in the
  // background (best effort); nothing without a group. With `reler`, the
  // laboratory is read again once the backend has answered.
  void sync_status_servidor(const std::string& exp_id, const std::string& status,
                            bool reler = false);
  // Opens the settings dialog (the settings button's command).
  void configuracoes();
  // The offer of a newer version ("" before one).
  const OfertaUpdate& oferta_update() const { return oferta_update_; }
  OfertaUpdate& oferta_update() { return oferta_update_; }

  // Starts a pre-test of `experimento` that returns here; when the session
  // screen cannot be built, the browser comes back with an error box.
  void pre_teste(const nlohmann::ordered_json& experimento);
  // Opens the user manual's window (or the notice that it is missing).
  void abrir_manual();

  // --- Actions behind dialogs (acao_*.cpp, avisos_experimentos.cpp) ---
  // Each works on the screen's environment and renders the list again when
  // the store changed; failures the user can act on are shown in boxes.

  // Asks before emptying the recycle bin; an empty bin asks nothing (null).
  struct DialogoLimparLixeira {
    kit::JanelaDialogo& janela;
    kit::Rotulo& mensagem;
    kit::Botao& excluir;
    kit::Botao& cancelar;
  };
  std::optional<DialogoLimparLixeira> confirmar_limpar_lixeira();
  // Deletes every experiment of the bin for good, in the bin's order.
  void limpar_lixeira();

  // Copies `experimento` into the environment chosen in a dialog; returns once
  // the dialog has closed and the copy (if any) is made.
  void duplicar(const nlohmann::ordered_json& experimento);
  // Writes one experiment's package where a save dialog says.
  void exportar(const nlohmann::ordered_json& experimento);
  // A modal notice with an "OK" button; returns while it is open.
  struct DialogoAviso {
    kit::JanelaDialogo& janela;
    kit::Rotulo& mensagem;
    kit::Botao& ok;
  };
  DialogoAviso dlg_aviso(const std::string& mensagem);
  // Writes every experiment's package into a chosen folder and reports in a
  // notice (returned); none when the folder dialog was cancelled.
  std::optional<DialogoAviso> exportar_todos();
  // Installs a package chosen in a file dialog into this environment.
  void importar();
  // The picture gallery alone, in a modal window.
  struct JanelaGaleria {
    kit::JanelaDialogo& janela;
    GaleriaEstimulos& galeria;
    kit::Botao& fechar;
  };
  JanelaGaleria abrir_galeria();
  // The options menu above the options button; each entry's action runs
  // 50 ms after the menu has closed.
  struct MenuOpcoes {
    kit::JanelaPopup& janela;
    std::vector<kit::Botao*> entradas;  // in menu order
  };
  MenuOpcoes abrir_opcoes();

  // A green line at the top of the list for 3 s.
  kit::Rotulo& mostrar_toast(const std::string& mensagem);

  // The green banner with the experiments a pass received (the non-zero
  // counts), once the list shows them, the copies kept where two edits met
  // and every experiment the pass sent to the bin; in the recycle-bin view,
  // and after a pass that received and binned nothing once it has been up
  // MS_LEITURA_RECEBIDOS, the banner goes.
  void exibir_recebidos(const sync::ResultadoSync& resultado);
  // The amber banner with `texto`: what the laboratory cannot do now or did
  // not bring. Empty text takes the banner away.
  void avisar_laboratorio(const std::string& texto);
  // Shows the content-package banner with `texto` (only the text changes
  // when it is shown already).
  void exibir_banner_pacotes(const std::string& texto);
  // Replaces the laboratory status map (experiment id -> status entry) and
  // renders the list again. `conhecido` false: the laboratory's states are
  // unknown (it cannot be reached and none were ever read), and the cards
  // claim nothing of them.
  void aplicar_badges(std::map<std::string, nlohmann::ordered_json> status, bool conhecido = true);
  // The same without rendering: for the states known before the list is
  // first built.
  void carregar_badges(std::map<std::string, nlohmann::ordered_json> status, bool conhecido = true);

  const std::string& ambiente() const { return ambiente_; }
  PartesExperimentos& partes() const { return *partes_; }
  bool modo_lixeira() const { return modo_lixeira_; }
  const std::map<std::string, nlohmann::ordered_json>& status_pub() const { return status_pub_; }
  const std::vector<ItemCartao>& itens() const { return itens_; }
  // The text shown in place of cards (empty list, or the list's error);
  // null while cards are shown.
  kit::Rotulo* aviso_lista() const { return aviso_lista_; }
  kit::Rotulo& lbl_titulo() const { return *lbl_titulo_; }
  ScrollRapido& scroll() const { return *scroll_; }
  kit::Quadro& frame_btns() const { return *frame_btns_; }
  kit::Botao& btn_voltar() const { return *btn_voltar_; }
  kit::Botao& btn_lixeira() const { return *btn_lixeira_; }
  kit::Botao& btn_limpar_lixeira() const { return *btn_limpar_lixeira_; }
  kit::Botao& btn_sync() const { return *btn_sync_; }
  kit::Botao& btn_senha() const { return *btn_senha_; }
  kit::Botao* btn_cfg() const { return btn_cfg_; }  // null for "pesquisador"
  kit::Botao& btn_novo() const { return *btn_novo_; }
  kit::Botao& btn_opcoes() const { return *btn_opcoes_; }
  kit::Quadro& banner_sync() const { return *banner_sync_; }
  kit::Rotulo& lbl_sync() const { return *lbl_sync_; }
  kit::Quadro& banner_aviso() const { return *banner_aviso_; }
  kit::Rotulo& lbl_aviso() const { return *lbl_aviso_; }
  kit::Quadro& banner_pacotes() const { return *banner_pacotes_; }
  kit::Rotulo& lbl_pacotes() const { return *lbl_pacotes_; }

  // Sizes taken from the screen height when the screen was built.
  struct Medidas {
    int titulo, item, botao, btn_h, marca, banner, barra;
    int largura_voltar, largura_sync, largura_senha, largura_novo;
  };
  static Medidas medidas(int sh);
  const Medidas& tamanhos() const { return m_; }

 private:
  // The record's `id` as text ("" when missing).
  static std::string id_de(const nlohmann::ordered_json& exp);
  void criar_barra();
  void criar_banners();
  kit::Quadro& criar_banner(const char* cor, const char* cor_texto, kit::Rotulo*& rotulo);
  void mostrar_banner(kit::Quadro& banner);
  // `versoes`: what this machine last published or received of each experiment.
  void adicionar_item(const nlohmann::ordered_json& exp,
                      const std::map<std::string, sync::VersaoLocal>& versoes);
  void toggle_resumo(const std::string& exp_id, kit::Quadro& bloco, kit::Botao& botao);
  // Keeps in the session how far down the list is scrolled, for the next
  // browser; rolar_para scrolls this one there once its list is laid out.
  void lembrar_rolagem();
  void rolar_para(int pixels);
  // Runs a change of the store; a failure is shown in a message box. The
  // list is rendered again in either case. True when the change was made.
  bool alterar_loja(const std::function<void(dados::Gerenciador&)>& mudanca);

  std::unique_ptr<PartesExperimentos> partes_;
  OfertaUpdate oferta_update_;
  std::string ambiente_;
  std::string perfil_;  // "" when the session has none
  bool modo_lixeira_ = false;
  int sh_ = 0;
  Medidas m_{};
  std::map<std::string, bool> resumo_expandido_;  // id -> summary open
  std::map<std::string, nlohmann::ordered_json> status_pub_;
  bool lab_conhecido_ = true;  // false: the laboratory's states are unknown
  std::chrono::steady_clock::time_point recebidos_ate_{};  // the received banner stays until then
  std::vector<ItemCartao> itens_;
  std::optional<int> rolagem_pendente_;  // pixels rolar_para still has to scroll

  // Widgets of this screen, alive as long as it is.
  kit::Rotulo* lbl_titulo_ = nullptr;
  ScrollRapido* scroll_ = nullptr;
  kit::Rotulo* aviso_lista_ = nullptr;
  kit::Quadro* frame_btns_ = nullptr;
  kit::Botao* btn_voltar_ = nullptr;
  kit::Botao* btn_lixeira_ = nullptr;
  kit::Botao* btn_limpar_lixeira_ = nullptr;
  kit::Botao* btn_sync_ = nullptr;
  kit::Botao* btn_senha_ = nullptr;
  kit::Botao* btn_cfg_ = nullptr;
  kit::Botao* btn_novo_ = nullptr;
  kit::Botao* btn_opcoes_ = nullptr;
  kit::Quadro* banner_pacotes_ = nullptr;
  kit::Rotulo* lbl_pacotes_ = nullptr;
  kit::Quadro* banner_sync_ = nullptr;
  kit::Rotulo* lbl_sync_ = nullptr;
  kit::Quadro* banner_aviso_ = nullptr;
  kit::Rotulo* lbl_aviso_ = nullptr;
};

}  // namespace vorelian::telas
