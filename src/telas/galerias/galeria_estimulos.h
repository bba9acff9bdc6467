// The picture gallery: a panel that shows the managed picture folder one
// folder at a time (a sidebar of subfolders, a grid of thumbnails) and holds
// the stimuli chosen for one phase, up to MAX_ESTIM by clicking, shown in a
// strip below the grid. The editor's phase panels embed one each; the
// experiments browser shows one alone in a window.
//
// The host builds it in any frame, places it, and reads the choice back with
// get_estimulos() whenever it needs it; the panel sends no notices and
// stores nothing of an experiment. Everything on disk goes through the
// library folder rules (dados/biblioteca_pastas.h); thumbnails are decoded
// on the shared pool of four workers and shown when they arrive, so the
// panel never waits for a picture, and a result that arrives after the
// panel died is dropped. The grid holds widgets only for the rows in view
// (a large folder would not fit in one window) and reuses them as it
// scrolls; the thumbnails of the rest of the folder are made meanwhile, a few
// at a time, so that those in view always come first.
#pragma once

#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "plataforma/imagem/cache_miniaturas.h"
#include "plataforma/kit/botao.h"
#include "plataforma/kit/imagem.h"
#include "plataforma/kit/quadro.h"
#include "plataforma/kit/rotulo.h"
#include "telas/galerias/galeria_comum.h"
#include "telas/galerias/grade_rolavel.h"
#include "telas/quadro/utils.h"

namespace vorelian::telas {

// What the host passes in. Sizes derive from `sh`.
struct OpcoesGaleriaEstimulos {
  std::vector<std::string> estimulos_salvos{};  // full paths, in selection order
  int font_label = 13;                          // the strip's caption
  int font_ajuda = 11;                          // toolbar, sidebar, grid and strip texts
  int btn_h = 36;                               // accepted; buttons size from `sh`
  int sh = 768;                                 // screen height
  int sw = 1920;                                // accepted, not used
  kit::OpcoesQuadro quadro{};                   // further frame options; not cor or raio
};

// Sizes the panel derives from the screen height (kit pixels).
struct MedidasGaleria {
  int tam_thumb;    // side of a grid thumbnail: max(110, sh // 7)
  int tam_faixa;    // side of a strip thumbnail: max(86, sh // 10)
  int alt_grid;     // requested grid height: max(200, sh // 4)
  int alt_faixa;    // strip height: max(147, sh // 6)
  int btn_barra_h;  // toolbar buttons: max(24, sh // 40)
  int sidebar_w;    // max(90, sh // 10)
  int barra_w;      // scrollbars: max(20, sh // 45)
  int btn_del_h;    // a cell's move and delete buttons: max(18, sh // 54)
  bool operator==(const MedidasGaleria&) const = default;
};
MedidasGaleria medidas_galeria(int sh);

// Grid columns for a canvas `largura_px` wide: a cell is
// round-half-even((tam_thumb + 10) * escala) + 8 pixels, at least 2 columns.
int colunas_grid(int largura_px, int tam_thumb, double escala);

// The display name of a file in the grid: its first `n` characters, then
// "…" when it is longer.
std::string nome_curto(const std::string& nome, size_t n);

// A decoded thumbnail square as a kit image shown `lado` by `lado`.
std::shared_ptr<kit::Imagem> foto_miniatura(const imagem::ImagemRgb& rgb, int lado);

class GaleriaEstimulos : public kit::Quadro {
 public:
  static constexpr int MAX_ESTIM = 9;

  // Builds the panel in `parent` (the host places it). Creates the picture
  // folder and its recycle folder when missing, and throws
  // std::filesystem::filesystem_error when it cannot; the first drawing
  // comes off the constructor, once the grid has its width, so the grid is
  // laid out once at its real column count.
  GaleriaEstimulos(kit::Widget& parent, OpcoesGaleriaEstimulos opcoes = {});

  // The selected paths in selection order (a copy).
  std::vector<std::string> get_estimulos() const;
  // Replaces the selection with the members of `lista` that name existing
  // regular files (in order, repeats kept, not cut at MAX_ESTIM) and redraws.
  void set_estimulos(const std::vector<std::string>& lista);

  // `img` fitted (Lanczos, never enlarged) and centred on a dark grey square
  // of exactly `tamanho`. Any thread; for the editor's fixed-figure preview.
  static imagem::ImagemRgb fit_square(const imagem::ImagemRgb& img, imagem::Tamanho tamanho);

  // --- state the host and the tests may read ---
  const MedidasGaleria& medidas() const { return m_; }
  // "" for the root, a subfolder name, or LIXEIRA_FIGURAS.
  const std::string& subpasta_atual() const { return subpasta_atual_; }
  int colunas() const { return cols_grid_; }
  const ScrollRapido& area_grid() const { return *area_grid_; }
  // The grid's picture button for `caminho`, when the rows in view show it.
  kit::Botao* botao_de(const std::string& caminho) const;
  // Every cell of the rows the grid holds is built (new cells come a row per
  // turn of the event loop).
  bool grade_completa() const;
  // The sidebar's entries, top to bottom (folders, then the recycle entry).
  const std::vector<kit::Botao*>& entradas_sidebar() const { return sidebar_->entradas(); }
  // The notice shown in the grid area instead of cells; nullptr when none.
  kit::Rotulo* aviso() const { return aviso_; }
  // The strip's picture labels, one per selected stimulus, in order.
  const std::vector<kit::Rotulo*>& fotos_faixa() const { return fotos_faixa_; }
  // Toolbar buttons, by their action.
  kit::Botao& botao_atualizar() const { return *btn_atualizar_; }
  kit::Botao& botao_importar() const { return *btn_importar_; }
  kit::Botao& botao_nova_subpasta() const { return *btn_nova_subpasta_; }
  kit::Botao& botao_lixeira() const { return *btn_lixeira_barra_; }
  // The recycle view's restore and delete-for-good buttons by path.
  struct BotoesLixeira {
    kit::Botao* restaurar;
    kit::Botao* excluir;
    kit::Botao* foto = nullptr;
  };
  const std::map<std::string, BotoesLixeira>& botoes_lixeira() const { return botoes_lixeira_; }
  // The remove buttons of the strip, in order.
  const std::vector<kit::Botao*>& remover_faixa() const { return remover_faixa_; }
  // The move and delete buttons of the grid cell showing `caminho`.
  kit::Botao* botao_mover_de(const std::string& caminho) const;
  kit::Botao* botao_excluir_de(const std::string& caminho) const;

  // Shows `subpasta` ("" for the root, LIXEIRA_FIGURAS for the recycle view).
  void selecionar_subpasta(const std::string& subpasta);

 private:
  // One grid cell's widgets; reused by position in view between redraws.
  struct Celula {
    kit::Quadro* frame;
    kit::Botao* botao;
    kit::Rotulo* nome;
    kit::Botao* mover;
    kit::Botao* excluir;
  };
  // One cell of the recycle view, reused the same way.
  struct CelulaLixeira {
    kit::Quadro* frame;
    kit::Botao* foto;
    kit::Rotulo* nome;
    kit::Botao* restaurar;
    kit::Botao* excluir;
  };
  // A display image with the cached thumbnail it was made from, so that a
  // redraw answered from the cache reuses the Tk photo.
  struct Exibida {
    imagem::Miniatura fonte;
    std::shared_ptr<kit::Imagem> foto;  // nullptr: no picture
  };

  void construir();
  void construir_barra();

  std::filesystem::path pasta_atual() const;
  std::filesystem::path caminho_completo(const std::string& arquivo) const;
  void nova_subpasta();
  void importar();
  void mover_figura(const std::string& caminho);

  void atualizar_sidebar();
  void recalcular_colunas();
  // Takes the column count from the canvas's width; with `redesenhar` the
  // grid is redrawn when it changed (and a canvas not yet laid out is asked
  // again later).
  void recalcular_colunas_impl(bool redesenhar);
  void atualizar_forcado();

  void atualizar_galeria();
  void limpar_aviso();
  void mostrar_aviso(const std::string& texto);
  int altura_linha_estimada(bool lixeira) const;
  void mostrar_linhas(int primeira, int quantas);
  // Fills the cells the grid holds from place `desde` on; what is left to
  // build comes in later turns.
  void montar_celulas(int desde);
  // Stops building the cells still to come.
  void parar_celulas();
  // Runs `fn` in a turn of its own once Tk has drawn what is pending.
  void depois_de_desenhar(std::function<void()> fn);
  // Cells 0 .. quantas-1 show the folder's pictures from `inicio` on; those
  // from `desde` on are refilled, at most a row of them built. True when all
  // exist.
  bool montar_grade(int inicio, int quantas, int desde);
  bool montar_lixeira(int inicio, int quantas, int desde);
  Celula criar_celula(int i);
  void configurar_celula(const Celula& c, int i, const std::string& arquivo);
  const Celula* celula_de(const std::string& caminho) const;
  CelulaLixeira criar_celula_lixeira(int i);
  void configurar_celula_lixeira(const CelulaLixeira& c, int i, const std::string& arquivo);
  void grade(kit::Quadro& frame, int i) const;

  std::optional<int> numero_estimulo(const std::string& caminho) const;
  void toggle(const std::string& caminho);
  void pintar_botoes();
  void atualizar_faixa();

  std::shared_ptr<kit::Imagem> placeholder(int lado);
  std::shared_ptr<kit::Imagem> exibir(std::map<std::string, Exibida>& refs,
                                      const std::string& caminho, const imagem::Miniatura& m,
                                      int lado);
  std::shared_ptr<kit::Imagem> thumb(const std::string& caminho);
  std::shared_ptr<kit::Imagem> thumb_small(const std::string& caminho);
  // Thumbnail loads: one per key at a time, at most NO_POOL_MAX of this
  // panel's on the pool; `urgente` goes ahead of the folder's read-ahead.
  void pedir_miniatura(const imagem::ChaveMiniatura& chave, bool urgente);
  void despachar_miniaturas();
  void miniatura_terminada(const imagem::ChaveMiniatura& chave);
  void miniatura_pronta(const imagem::ChaveMiniatura& chave, const imagem::Miniatura& m);
  void antecipar_miniaturas();
  void podar_imagens();

  void excluir_figura(const std::string& caminho);
  void restaurar_figura(const std::string& caminho);
  void excluir_permanente(const std::string& caminho);
  void esquecer_imagens(const std::string& caminho);

  const int font_label_;
  const int font_ajuda_;
  const int sh_;
  const MedidasGaleria m_;
  int cols_grid_ = 3;  // at least 2 once computed
  bool desenhada_ = false;  // the first refresh has run

  std::vector<std::string> estimulos_;
  std::map<std::string, Exibida> img_refs_;        // grid thumbnails by path
  std::map<std::string, Exibida> img_refs_small_;  // strip thumbnails by path
  std::map<std::string, kit::Botao*> botoes_thumb_;  // the current grid's buttons
  std::map<int, Celula> cell_cache_;  // by place among the cells in view
  std::map<int, CelulaLixeira> cell_cache_lixeira_;
  int inicio_celulas_ = 0;   // the folder's place of the first cell held
  int quantas_celulas_ = 0;  // cells the rows held ask for
  bool celulas_pendentes_ = false;  // a row of cells is still to be built
  int rodada_celulas_ = 0;          // a new count of cells ends the rows still to come
  std::vector<std::string> arquivos_;     // the folder's file names, in display order
  std::optional<bool> lixeira_montada_;   // the kind of cells the last refresh laid out
  std::map<int, std::shared_ptr<kit::Imagem>> placeholders_;  // by side, this panel's photos
  std::string subpasta_atual_;
  tk::IdTimer job_recalc_cols_;

  kit::Botao* btn_lixeira_barra_ = nullptr;
  kit::Botao* btn_atualizar_ = nullptr;
  kit::Botao* btn_importar_ = nullptr;
  kit::Botao* btn_nova_subpasta_ = nullptr;
  std::unique_ptr<SidebarPastas> sidebar_;
  GradeRolavel* area_grid_ = nullptr;
  kit::Quadro* faixa_ = nullptr;
  kit::Quadro* frame_selecionados_ = nullptr;

  // What this panel made in its containers, so a redraw can take it away.
  kit::Rotulo* aviso_ = nullptr;
  std::map<std::string, BotoesLixeira> botoes_lixeira_;
  std::vector<kit::Widget*> itens_faixa_;
  std::vector<kit::Rotulo*> fotos_faixa_;
  std::vector<kit::Botao*> remover_faixa_;

  static constexpr int NO_POOL_MAX = 8;
  std::deque<imagem::ChaveMiniatura> fila_miniaturas_;  // waiting, not yet on the pool
  std::set<imagem::ChaveMiniatura> pedidas_;            // waiting or on the pool
  int no_pool_ = 0;
};

}  // namespace vorelian::telas
