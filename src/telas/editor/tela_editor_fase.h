// The experiment editor's phase panel `FaseFrame`: one per phase, stacked in
// the editor's form. It shows the schedule with its parameter fields, the
// ending criteria, the stimuli, the display and blank times, the target
// figure and the between-phase text, and reads itself back as a phase
// record. What the values mean lives in editor_fase; this is the view.
#pragma once

#include <nlohmann/json.hpp>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "plataforma/kit/caixa_texto.h"
#include "plataforma/kit/entrada.h"
#include "plataforma/kit/marcacao.h"
#include "plataforma/kit/menu_opcoes.h"
#include "plataforma/kit/quadro.h"
#include "plataforma/kit/rotulo.h"
#include "plataforma/tk/variavel.h"
#include "telas/editor/editor_fase.h"
#include "telas/galerias/galeria_estimulos.h"
#include "telas/galerias/galeria_instrucoes.h"
#include "telas/quadro/utils.h"

namespace vorelian::telas {

// Sizes of the editor screen, from the screen's height and width.
struct MedidasEditor {
  int sh = 768, sw = 1366;
  int font_label = 13, font_ajuda = 11, font_botao = 13, btn_h = 36, entry_w = 340;
};
MedidasEditor medidas_editor(int sh, int sw);

// A bold label with, when the help text of "ajuda." + `chave_ajuda` is not
// empty, a " ? " marker that shows and hides that text below the row.
void label_com_ajuda(kit::Widget& pai, const std::string& label, const std::string& chave_ajuda,
                     const MedidasEditor& m);

class FaseFrame;

// What a phase panel asks of the editor that holds it.
class EditorDasFases {
 public:
  virtual ~EditorDasFases() = default;
  virtual const std::vector<FaseFrame*>& fases_frames() const = 0;
  virtual void remover_fase(FaseFrame& fase) = 0;
  // Refreshes the configuration monitor 50 ms later.
  virtual void pedir_atualizacao_config() = 0;
  virtual const MedidasEditor& medidas() const = 0;
};

// A panel is built in steps, so that no turn of the event loop builds a
// whole one: the constructor makes only the empty frame, each
// construir_passo() adds the next part, completar() the rest. Until it is
// whole the panel reads back as built from its record, and every accessor to
// its widgets completes it first.
class FaseFrame : public kit::Quadro {
 public:
  FaseFrame(kit::Widget& pai, int indice, nlohmann::ordered_json dados, EditorDasFases& editor);

  static constexpr int PASSOS = 6;
  // Builds the next part; false once the panel is whole.
  bool construir_passo();
  void completar();
  int passos_feitos() const { return passo_; }
  bool completa() const { return passo_ >= PASSOS; }

  // The phase record: a new map of 13 keys on every call.
  nlohmann::ordered_json coletar() const;
  // What the widgets hold now (what they will show, while not yet built).
  editor::EstadoFase estado() const;

  int indice() const { return indice_; }
  void atualizar_indice(int novo_indice);
  std::string esquema() const { return var_esquema_.valor(); }

  // The stimulus selection, picture paths in order.
  std::vector<std::string> get_estimulos() const {
    return galeria_ ? galeria_->get_estimulos() : inicial_.estimulos;
  }
  GaleriaEstimulos& galeria() { return completo(&FaseFrame::galeria_); }

  // For tests and the editor: the widgets a user works with.
  kit::MenuOpcoes& opt_esquema() { return completo(&FaseFrame::opt_esquema_); }
  kit::Entrada& entry_criterio_ref() { return completo(&FaseFrame::entry_criterio_ref_); }
  kit::Entrada& entry_criterio_tmp() { return completo(&FaseFrame::entry_criterio_tmp_); }
  kit::Entrada& entry_n_seg() { return completo(&FaseFrame::entry_n_seg_); }
  kit::Entrada& entry_n_min() { return completo(&FaseFrame::entry_n_min_); }
  kit::Entrada& entry_x_seg() { return completo(&FaseFrame::entry_x_seg_); }
  kit::Entrada& entry_x_min() { return completo(&FaseFrame::entry_x_min_); }
  // The parameter field registered under `chave`; nullptr when absent.
  kit::Widget* campo_param(const std::string& chave);
  kit::CaixaSelecao* caixa_sem_inatividade() {
    completar();
    return caixa_sem_inativ_;
  }
  DropdownI18n& opt_figura_alvo() { return completo(&FaseFrame::opt_figura_alvo_); }
  DropdownI18n& opt_tipo_entre_fases() { return completo(&FaseFrame::opt_tipo_entre_fases_); }
  kit::MenuOpcoes& opt_figura_fixa() { return completo(&FaseFrame::opt_figura_fixa_); }
  // Beside the fixed-figure menu: the fixed picture's thumbnail; for
  // "Manter da fase anterior", the previous phase's, when that one is fixed.
  // Decoded on the thumbnail workers: empty until the picture arrives.
  kit::Rotulo& lbl_thumb_fixa() { return completo(&FaseFrame::lbl_thumb_fixa_); }
  std::string figura_alvo() const { return var_figura_alvo_.valor(); }
  std::string figura_fixa() const { return var_figura_fixa_.valor(); }
  GaleriaInstrucoes& galeria_texto_entre_fases() {
    completar();
    return texto_entre_fases();
  }
  kit::Quadro& sec_figura_alvo() { return completo(&FaseFrame::sec_figura_alvo_); }
  kit::Quadro& col_ref() { return completo(&FaseFrame::col_ref_); }

 private:
  // The widget held in `membro`, once the panel is whole.
  template <typename T>
  T& completo(T* FaseFrame::*membro) {
    completar();
    return *(this->*membro);
  }
  // The steps, in order.
  void construir_esquema();
  void construir_criterios();
  void construir_estimulos();
  void construir_tempos();
  void construir_figura_alvo();
  void construir_texto_entre_fases();
  GaleriaInstrucoes& texto_entre_fases();
  // A new, empty parameter frame packed at the end of `linha`.
  void criar_frame_params(kit::Widget& linha);
  void renderizar_params(const std::string& esquema);
  void ao_mudar_esquema(const std::string& valor);
  void ao_mudar_tipo_entre_fases(const std::string& valor);
  void ao_mudar_figura_alvo(const std::string& valor);
  // Shows the thumbnail of the picture named `nome` among `figuras` (the
  // panel's own selection when none are given).
  void atualizar_thumb_fixa(const std::string& nome,
                            const std::optional<std::vector<std::string>>& figuras = {});
  void mostrar_thumb_fixa(const imagem::Miniatura& miniatura);
  void toggle_crit_ref();
  void copiar_estimulos_fase_anterior();

  kit::Entrada& entrada(kit::Widget& pai, int largura, const std::string& placeholder,
                        const std::string& valor);

  EditorDasFases& editor_;
  nlohmann::ordered_json dados_;
  nlohmann::ordered_json params_armazenados_;
  int indice_;
  const int indice_criacao_;  // the previous-stimuli button stays with the panel made after the first
  MedidasEditor m_;
  editor::EstadoFase inicial_;  // what the panel shows when built
  int passo_ = 0;               // the next step to build
  kit::Quadro* corpo_ = nullptr;

  kit::Rotulo* lbl_fase_ = nullptr;
  tk::VariavelTexto var_esquema_;
  kit::MenuOpcoes* opt_esquema_ = nullptr;
  kit::Quadro* frame_params_ = nullptr;
  // Each registered field: its key, its widget and how its value is read.
  struct CampoRegistrado {
    std::string chave;
    kit::Widget* widget;
    std::function<std::string()> get;
  };
  std::vector<CampoRegistrado> params_widgets_;
  std::optional<tk::VariavelBool> var_sem_inativ_;
  kit::CaixaSelecao* caixa_sem_inativ_ = nullptr;

  kit::Quadro* col_ref_ = nullptr;
  kit::Quadro* col_tmp_ = nullptr;
  kit::Entrada* entry_criterio_ref_ = nullptr;
  tk::VariavelBool var_sem_crit_ref_;
  kit::Entrada* entry_criterio_tmp_ = nullptr;

  GaleriaEstimulos* galeria_ = nullptr;

  kit::Entrada *entry_n_min_ = nullptr, *entry_n_seg_ = nullptr;
  kit::Entrada *entry_x_min_ = nullptr, *entry_x_seg_ = nullptr;

  kit::Quadro* sec_figura_alvo_ = nullptr;
  kit::Quadro* linha_alvo_ = nullptr;
  tk::VariavelTexto var_figura_alvo_;
  tk::VariavelTexto var_figura_fixa_;
  DropdownI18n* opt_figura_alvo_ = nullptr;
  kit::MenuOpcoes* opt_figura_fixa_ = nullptr;
  kit::Rotulo* lbl_thumb_fixa_ = nullptr;
  int ts_;                     // the thumbnail's side
  uint64_t pedido_thumb_ = 0;  // the newest thumbnail asked for; older ones are not shown

  kit::Quadro* sep_texto_entre_fases_ = nullptr;
  tk::VariavelTexto var_tipo_entre_fases_;
  DropdownI18n* opt_tipo_entre_fases_ = nullptr;
  GaleriaInstrucoes* galeria_texto_entre_fases_ = nullptr;
};

}  // namespace vorelian::telas
