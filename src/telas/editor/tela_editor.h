// The experiment editor screen `TelaEditor`: identification, instructions,
// the phase panels, a live one-line summary of every phase, and the bar with
// cancel, save and pre-test. The header and the first phase panel load
// behind an overlay that shows their progress; the other panels are built
// after, a part at a time, while the form is already in use. Checks, records
// and saving are the Tk-free core (editor_validacao, editor_gravacao); this
// screen reads its widgets into it.
//
// Every timer of the screen belongs to the screen, and a phase panel leaves
// the screen's list before it is destroyed, so the monitor and the exit
// animation never reach a freed panel.
#pragma once

#include <nlohmann/json.hpp>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "plataforma/kit/barra_progresso.h"
#include "plataforma/kit/botao.h"
#include "plataforma/kit/caixa_texto.h"
#include "plataforma/kit/entrada.h"
#include "plataforma/kit/rotulo.h"
#include "plataforma/tk/timers.h"
#include "telas/editor/editor_gravacao.h"
#include "telas/editor/editor_validacao.h"
#include "telas/editor/tela_editor_fase.h"
#include "telas/galerias/galeria_instrucoes.h"
#include "telas/quadro/tela.h"
#include "telas/quadro/utils.h"

namespace vorelian::telas {

class TelaEditor : public Tela, public EditorDasFases {
 public:
  // `experimento`: the record to edit; none (or an empty record) for a new one.
  TelaEditor(Contexto& app, std::optional<nlohmann::ordered_json> experimento);

  // EditorDasFases.
  const std::vector<FaseFrame*>& fases_frames() const override { return fases_frames_; }
  void remover_fase(FaseFrame& fase) override;
  void pedir_atualizacao_config() override;
  const MedidasEditor& medidas() const override { return m_; }

  // Button commands.
  void salvar();
  void pre_teste();
  void confirmar_cancelar();
  void aplicar_num_fases();
  void adicionar_fase();

  void mostrar_erro(const std::string& texto);

  // For tests: whether the form has loaded, and the widgets a user works with.
  bool carregado() const { return carregado_; }
  kit::Entrada& entry_nome() { return *entry_nome_; }
  kit::Entrada& entry_nome_exibido() { return *entry_nome_exibido_; }
  kit::CaixaTexto& entry_descricao() { return *entry_descricao_; }
  GaleriaInstrucoes& galeria_instrucoes() { return *galeria_instrucoes_; }
  kit::Entrada& entry_num_fases() { return *entry_num_fases_; }
  const std::string& texto_erro() const { return texto_erro_; }
  bool erro_visivel() const { return box_erro_visivel_; }
  kit::CaixaTexto& box_erro() { return *box_erro_; }
  std::vector<std::string> textos_monitor() const;
  // The monitor's line labels by phase number (from 1).
  const std::map<int, kit::Rotulo*>& linhas_monitor() const { return cards_config_; }
  const std::string& texto_total_config() const;
  kit::BarraProgresso* barra_carga() const { return barra_carga_; }

 private:
  void iniciar_carga();
  void agendar_construcao();
  void construir_parte();
  void mostrar_progresso(int passos_primeira);
  void mostrar_fase(FaseFrame& fase);
  // Builds at once what is left of the panels whose building has begun
  // (before reading them all).
  void completar_iniciadas();
  void construir_cabecalho();
  void finalizar_formulario();
  FaseFrame& nova_fase(const nlohmann::ordered_json& dados);
  void sincronizar_num_fases();

  void secao(kit::Widget& pai, const std::string& titulo);
  kit::Entrada& campo_entry(kit::Widget& pai, const std::string& label, const std::string& ajuda,
                            const std::string& valor, int pady_top);
  kit::CaixaTexto& campo_textbox(kit::Widget& pai, const std::string& label,
                                 const std::string& ajuda, const std::string& valor, int altura,
                                 int pady_top);

  void construir_painel_config();
  void atualizar_painel_config();
  void loop_config();
  void on_scroll();

  std::vector<editor::PainelColetado> coletar_paineis() const;
  editor::CamposExperimento campos() const;
  void sair_com_overlay(const std::string& mensagem);
  void destruir_proxima(std::vector<FaseFrame*> fases, size_t idx, kit::BarraProgresso* barra);

  MedidasEditor m_;
  std::string ambiente_;
  nlohmann::ordered_json experimento_;  // null for a new experiment
  editor::GravacaoEditor gravacao_;
  std::vector<FaseFrame*> fases_frames_;
  bool carregado_ = false;
  bool saindo_ = false;
  tk::IdTimer construcao_;  // the next part of a panel to build

  ScrollRapido* scroll_ = nullptr;
  kit::Quadro* barra_botoes_ = nullptr;
  kit::Quadro* overlay_carga_ = nullptr;
  kit::BarraProgresso* barra_carga_ = nullptr;
  kit::Rotulo* lbl_progresso_fases_ = nullptr;
  kit::CaixaTexto* box_erro_ = nullptr;
  bool box_erro_visivel_ = false;
  std::string texto_erro_;

  kit::Entrada* entry_nome_ = nullptr;
  kit::Entrada* entry_nome_exibido_ = nullptr;
  kit::CaixaTexto* entry_descricao_ = nullptr;
  GaleriaInstrucoes* galeria_instrucoes_ = nullptr;
  kit::Entrada* entry_num_fases_ = nullptr;
  kit::Quadro* container_fases_ = nullptr;

  kit::Rotulo* lbl_config_total_ = nullptr;
  kit::Quadro* painel_config_ = nullptr;
  std::map<int, kit::Rotulo*> cards_config_;
  // Wrap length (kit pixels) of the monitor's lines: the panel's width, so that a
  // line wider than a small window continues below instead of being cut at
  // the right; 0 until the panel has its width.
  int quebra_config_ = 0;
  bool scrolling_ = false;
  tk::IdTimer scroll_timer_;
};

}  // namespace vorelian::telas
