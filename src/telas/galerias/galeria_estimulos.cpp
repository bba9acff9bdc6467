// The picture gallery panel (see galeria_estimulos.h). Every change of what
// the grid shows ends in atualizar_galeria(), which rebuilds the sidebar from
// the disk, then reconfigures the grid's cells in place (a folder that keeps
// its size makes no widgets), then rebuilds the strip.
#include "telas/galerias/galeria_estimulos.h"

#include <algorithm>
#include <ctime>
#include <system_error>
#include <utility>

#include "comum/python.h"
#include "dados/biblioteca_pastas.h"
#include "dados/gerenciador.h"
#include "fundacao/base.h"
#include "plataforma/imagem/exibicao/carregamento.h"
#include "plataforma/kit/escala.h"
#include "plataforma/kit/tema.h"
#include "plataforma/tk/interpretador.h"
#include "plataforma/tk/post.h"
#include "telas/galerias/galeria_comum.h"
#include "telas/galerias/importacao_figuras_tela.h"
#include "telas/galerias/mover_figura.h"
#include "telas/quadro/i18n.h"
#include "telas/quadro/recursos_editor.h"

namespace vorelian::telas {

namespace fs = std::filesystem;

namespace {

// Thumbnails and placeholders are filled with the same grey, so a picture that arrives replaces
// its placeholder without the margins changing colour.
constexpr imagem::Rgb CINZA_FUNDO{38, 38, 38};

// A cell's frame is see-through and square: round corners on it would be
// four canvases per cell drawn in the colour around them.
const kit::OpcoesQuadro CELULA{.cor = kit::TRANSPARENTE, .raio = 0};

// Also the size in every thumbnail key, so the key's width alone gives back the side it was asked
// for.
imagem::Tamanho quadrado(int lado) {
  return {lado, lado};
}

// The picture at `caminho` made into a thumbnail square. Large JPEGs are
// decoded at a reduced scale first; the result is the same fit.
imagem::ImagemRgb quadrado_do_arquivo(const fs::path& caminho, int lado) {
  // This runs on the thumbnail executor, so it works from its two arguments alone and touches no
  // widget or panel member.
  return imagem::centralizar(imagem::abrir_ajustada(caminho, quadrado(lado)), quadrado(lado),
                             CINZA_FUNDO);
}

// Keeps the cells 0 .. quantas-1 of `cache` and destroys the rest. Hands
// each kept cell from place `desde` on to `configurar`, building at most
// `novas` of those missing with `criar`, lowest place first. The cache
// always holds places 0 .. n-1, so the missing ones are its end. True when
// every cell exists.
template <class Celula, class Criar, class Configurar>
bool reusar_celulas(std::map<int, Celula>& cache, int quantas, int desde, int novas, Criar criar,
                    Configurar configurar) {
  // lower_bound finds the first place at or past `quantas`: with 12 cells kept and 9 wanted,
  // places 9, 10 and 11 go; with 0 wanted, the whole cache goes. Destroying the frame takes the
  // labels and buttons inside it along, so the cell's other pointers end with it.
  for (auto it = cache.lower_bound(quantas); it != cache.end();) {
    it->second.frame->destroy();
    it = cache.erase(it);
  }
  for (int i = desde; i < quantas; ++i) {
    auto it = cache.find(i);
    if (it == cache.end()) {
      // The allowance is spent only on missing cells; refilling an existing one is free. With
      // `novas` at 5 and an empty cache, places 0 to 4 are built and place 5 returns false,
      // leaving the cache without gaps.
      if (novas-- <= 0) return false;
      it = cache.emplace(i, criar(i)).first;
    }
    // New and reused cells pass through the same filling, so `criar` need not know which picture
    // the cell will show.
    configurar(it->second, i);
  }
  return true;
}

}  // namespace

std::shared_ptr<kit::Imagem> foto_miniatura(const imagem::ImagemRgb& rgb, int lado) {
  const auto amostras = rgb.amostras();
  // The samples are copied into a vector of the photo's own, so the photo does not depend on the
  // thumbnail shared through the cache.
  return std::make_shared<kit::Imagem>(std::vector<uint8_t>(amostras.begin(), amostras.end()),
                                       rgb.largura(), rgb.altura(), lado, lado);
}

// Every size follows the height `sh` down to a floor. A height of 1080 gives thumbnails of 154,
// strip pictures of 108 and a grid of 270; at 720 all eight values sit on their floors (110, 86,
// 200 and so on). The grid's side always comes out larger than the strip's, and miniatura_pronta()
// relies on that to tell which of the two a thumbnail was made for.
MedidasGaleria medidas_galeria(int sh) {
  return {.tam_thumb = std::max(110, sh / 7),
          .tam_faixa = std::max(86, sh / 10),
          .alt_grid = std::max(200, sh / 4),
          .alt_faixa = std::max(147, sh / 6),
          .btn_barra_h = std::max(24, sh / 40),
          .sidebar_w = std::max(90, sh / 10),
          .barra_w = std::max(20, sh / 45),
          .btn_del_h = std::max(18, sh / 54)};
}

int colunas_grid(int largura_px, int tam_thumb, double escala) {
  // The 10 is what criar_celula() adds to the picture's side for its button, and the 8 is the 4
  // that grade() leaves on either side. At scale 1 a side of 154 makes a cell of 172, so 1000
  // pixels hold 5 columns.
  const int celula = static_cast<int>(comum::py_round_int((tam_thumb + 10) * escala)) + 8;
  // The floor of 2 also keeps the result usable as a divisor, which rows and cell places are
  // computed with.
  return std::max(2, largura_px / celula);
}

std::string nome_curto(const std::string& nome, size_t n) {
  // A name of exactly `n` characters stays whole. The ellipsis is added after the cut, so a
  // shortened name can be one character longer than `n`.
  return comum::py_len(nome) > n ? comum::py_cortar(nome, n) + "…" : nome;
}

imagem::ImagemRgb GaleriaEstimulos::fit_square(const imagem::ImagemRgb& img,
                                               imagem::Tamanho tamanho) {
  // For a picture already in memory; quadrado_do_arquivo() does the same from a file.
  return imagem::centralizar(imagem::ajustar(img, tamanho), tamanho, CINZA_FUNDO);
}

// ---------------------------------------------------------------- building

namespace {

// The host's options arrive as a copy, and colour and radius are overwritten whatever it asked
// for; its other choices stand.
kit::OpcoesQuadro opcoes_painel(kit::OpcoesQuadro o) {
  o.cor = kit::CORES.painel;
  o.raio = 8;
  return o;
}

}  // namespace

GaleriaEstimulos::GaleriaEstimulos(kit::Widget& parent, OpcoesGaleriaEstimulos opcoes)
    : kit::Quadro(parent, opcoes_painel(opcoes.quadro)),
      font_label_(opcoes.font_label),
      font_ajuda_(opcoes.font_ajuda),
      sh_(opcoes.sh),
      m_(medidas_galeria(opcoes.sh)),
      estimulos_(std::move(opcoes.estimulos_salvos)) {
  // Made before anything is shown, so the recycle view can be opened and pictures moved there from
  // the start. It creates the library folder too when that is missing, and does nothing when both
  // exist.
  fs::create_directories(PASTA_FIGURAS() / LIXEIRA_FIGURAS);
  construir();
  // The drawing is put off because the new panel has no width yet. This timer, the canvas event
  // and the timer in construir() may all start it; whichever comes first draws, and the others
  // stop at an unchanged column count.
  after(1, [this] { recalcular_colunas_impl(true); });
}

void GaleriaEstimulos::construir() {
  construir_barra();

  auto& corpo = kit::criar<kit::Quadro>(*this, kit::OpcoesQuadro{.cor = kit::TRANSPARENTE});
  corpo.pack({.preencher = "both", .expandir = true, .padx = 6, .pady = 6});
  auto& sidebar = kit::criar<ScrollRapido>(corpo, kit::OpcoesQuadroRolavel{.cor = kit::CORES.barra,
                                                                       .raio = 6,
                                                                       .largura = m_.sidebar_w,
                                                                       .largura_barra = m_.barra_w});
  sidebar.pack({.lado = "left", .preencher = "y", .padx = {0, 6}});
  // A click in the sidebar comes back through selecionar_subpasta(), which rebuilds this same
  // sidebar as part of the refresh.
  sidebar_ = std::make_unique<SidebarPastas>(sidebar, font_ajuda_, std::string(LIXEIRA_FIGURAS),
                                             [this](const std::string& p) { selecionar_subpasta(p); });
  // The grid asks for its cells through this callback: atualizar_galeria() gives it a number of
  // rows and their height, and mostrar_linhas() fills the rows it names.
  area_grid_ = &kit::criar<GradeRolavel>(
      corpo,
      kit::OpcoesQuadroRolavel{
          .cor = kit::CORES.area, .raio = 6, .altura = m_.alt_grid, .largura_barra = m_.barra_w},
      [this](int primeira, int quantas) { mostrar_linhas(primeira, quantas); });
  area_grid_->pack({.lado = "left", .preencher = "both", .expandir = true});

  faixa_ = &kit::criar<kit::Quadro>(
      *this, kit::OpcoesQuadro{.cor = kit::CORES.barra, .raio = 0, .altura = m_.alt_faixa});
  faixa_->pack({.preencher = "x", .pady = {4, 0}});
  // Without this Tk would shrink the strip to its contents, and its height would jump between the
  // hint and the pictures.
  faixa_->pack_propagate(false);
  kit::criar<kit::Rotulo>(*faixa_,
                          kit::OpcoesRotulo{.texto = t("editor.estimulos_sel"),
                                            .fonte = kit::fonte(font_label_, kit::Peso::negrito),
                                            .justificar = "center",
                                            .cor_texto = kit::CORES.texto_secundario})
      .pack({.lado = "left", .padx = 10});
  frame_selecionados_ =
      &kit::criar<kit::Quadro>(*faixa_, kit::OpcoesQuadro{.cor = kit::TRANSPARENTE});
  frame_selecionados_->pack(
      {.lado = "left", .preencher = "both", .expandir = true, .padx = 4});

  // The first drawing waits for the grid's width and for Tk to draw the
  // empty panel, and nothing more: it runs in a turn of its own, so the
  // panel's first drawing (its large canvases cost the X server most) and
  // the first cells do not add up in one turn. Later size changes are left
  // to settle first.
  tk::bind(
      area_grid_->canvas(), "<Configure>",
      [this](const tk::Evento&) {
        if (desenhada_) {
          recalcular_colunas();
        } else {
          depois_de_desenhar([this] { recalcular_colunas_impl(true); });
        }
      },
      vida());
  // This goes through the 120 ms wait of recalcular_colunas(), so the width is looked at some 200
  // ms after building, unless a size change meanwhile restarts the wait.
  after(80, [this] { recalcular_colunas(); });
}

void GaleriaEstimulos::construir_barra() {
  auto& barra = barra_galeria(*this, t("editor.fig_disponiveis"), font_ajuda_);
  const int h = m_.btn_barra_h;
  // Buttons are packed from the right, so the first one made stands at the outer edge: on screen
  // the order is the reverse of the calls below.
  auto botao = [&](const char* chave, int largura, const char* cor, const char* hover,
                   std::function<void()> comando, kit::Margem padx) -> kit::Botao& {
    auto& b = botao_galeria(barra, t(chave), {largura, h, font_ajuda_, cor, hover},
                            std::move(comando));
    b.pack({.lado = "right", .padx = padx, .pady = 6});
    return b;
  };
  btn_importar_ = &botao(
      "editor.importar_fig", std::max(110, sh_ / 8), kit::CORES.acao, kit::CORES.acao_hover,
      [this] { importar(); }, 8);
  btn_nova_subpasta_ =
      &botao("editor.nova_subpasta", std::max(90, sh_ / 10), kit::CORES.ferramenta_clara,
             kit::CORES.ferramenta_clara_hover, [this] { nova_subpasta(); }, {0, 4});
  btn_lixeira_barra_ =
      &botao("editor.lixeira_fig", std::max(70, sh_ / 14), kit::CORES.neutro, kit::CORES.perigo,
             [this] { selecionar_subpasta(std::string(LIXEIRA_FIGURAS)); }, {0, 4});
  btn_atualizar_ = &botao("editor.atualizar", std::max(80, sh_ / 12), kit::CORES.ferramenta,
                          kit::CORES.ferramenta_hover, [this] { atualizar_forcado(); }, {0, 4});
}

// ---------------------------------------------------------------- folders

fs::path GaleriaEstimulos::pasta_atual() const {
  // An empty name stands for the root, and the recycle folder is an ordinary value of
  // `subpasta_atual_`; code that must treat it apart compares with LIXEIRA_FIGURAS.
  return subpasta_atual_.empty() ? PASTA_FIGURAS() : PASTA_FIGURAS() / subpasta_atual_;
}

fs::path GaleriaEstimulos::caminho_completo(const std::string& arquivo) const {
  // The string form of this path is the key that ties everything together: the button maps, the
  // kept photos, the thumbnail keys and the chosen list compare it as plain text. A path spelled
  // another way would count as another picture.
  return pasta_atual() / arquivo;
}

// Pictures come into the folder shown (the recycle view's too). Only a
// failure is told: the new pictures show in the grid.
void GaleriaEstimulos::importar() {
  abrir_importacao_figuras(
      *this,
      "As imagens serão convertidas para JPG, 72 DPI, mantendo proporção original "
      "(máx. 245×165 px).",
      [this](std::vector<fs::path> arquivos) {
        // The target folder is fixed when the files have been chosen. If the user changes folder
        // while the import runs, the pictures still go to the first one, and the refresh at the
        // end draws whichever folder is then shown.
        importar_figuras(*this, std::move(arquivos), pasta_atual(),
                         [this](const ResultadoImportacao& resultado) {
                           atualizar_galeria();
                           avisar_falhas_importacao(*this, resultado);
                         });
      });
}

void GaleriaEstimulos::nova_subpasta() {
  // A nullopt also covers a panel that died while the dialog was open, so the members are touched
  // only when a name came back.
  if (std::optional<std::string> nome = criar_subpasta(*this, PASTA_FIGURAS())) {
    selecionar_subpasta(*nome);
  }
}

void GaleriaEstimulos::selecionar_subpasta(const std::string& subpasta) {
  // Compared before the assignment: a new folder starts at its top, while choosing the current one
  // again refreshes it and keeps the scroll position.
  if (subpasta != subpasta_atual_) area_grid_->canvas()("yview", "moveto", 0);
  // The name is copied before the refresh, because the rebuild destroys the sidebar button whose
  // command may have supplied it.
  subpasta_atual_ = subpasta;
  atualizar_galeria();
}

void GaleriaEstimulos::atualizar_sidebar() {
  sidebar_->atualizar(dados::listar_subpastas(PASTA_FIGURAS(), LIXEIRA_FIGURAS), subpasta_atual_);
  const bool lixeira = subpasta_atual_ == LIXEIRA_FIGURAS;
  // Outside the recycle view the bar's button turns red only under the pointer; inside, red is its
  // resting colour.
  btn_lixeira_barra_->configurar(
      {.cor = lixeira ? kit::CORES.perigo : kit::CORES.neutro,
       .cor_hover = lixeira ? kit::CORES.perigo_hover : kit::CORES.perigo});
}

// ---------------------------------------------------------------- columns

void GaleriaEstimulos::recalcular_colunas() {
  // Each call drops the pending timer and sets a new one, so dragging the window's edge ends in
  // one pass, 120 ms after the last change.
  tk::cancelar(job_recalc_cols_);
  job_recalc_cols_ = after(120, [this] { recalcular_colunas_impl(true); });
}

void GaleriaEstimulos::recalcular_colunas_impl(bool redesenhar) {
  int largura = 0;
  try {
    largura = static_cast<int>(tk::chamar("winfo", "width", area_grid_->canvas()).inteiro());
  } catch (const std::exception&) {
    // Asking for the width can fail, for instance when the canvas is gone; the column count then
    // stays as it was.
    return;
  }
  if (largura < 50) {
    // Tk reports a width of 1 for a window not laid out yet. A pass that is to draw tries again
    // every 150 ms until there is a real width; the call from atualizar_galeria() goes on with the
    // count it has.
    if (redesenhar) after(150, [this] { recalcular_colunas_impl(true); });
    return;
  }
  const int novas = colunas_grid(largura, m_.tam_thumb, kit::fator_escala());
  // A new width that fits the same number of columns costs nothing. Before the first drawing the
  // test lets even an equal count through, or the grid would stay empty.
  if (novas == cols_grid_ && desenhada_) return;
  cols_grid_ = novas;
  // atualizar_galeria() calls in here with false, which sets the count without starting a second
  // refresh inside the first.
  if (redesenhar) atualizar_galeria();
}

void GaleriaEstimulos::atualizar_forcado() {
  // Both the photos and the pixels behind them must go. The strip's photos are returned without a
  // look at the file, and cache keys hold the time in whole seconds, so a file replaced within the
  // same second would otherwise keep its old thumbnail. The cache is shared, so its other users
  // load again too.
  img_refs_.clear();
  img_refs_small_.clear();
  CACHE_THUMBS().esvaziar();
  atualizar_galeria();
}

// ---------------------------------------------------------------- grid

void GaleriaEstimulos::limpar_aviso() {
  // Safe to call with no notice up; the pointer is cleared so that a second call does not destroy
  // the label again.
  if (aviso_) aviso_->destroy();
  aviso_ = nullptr;
}

void GaleriaEstimulos::mostrar_aviso(const std::string& texto) {
  // The pointer is overwritten, so limpar_aviso() has to come first. The label takes row 0, column
  // 0, the place of the first cell, and so goes up only after both kinds of cells have been
  // cleared.
  aviso_ =
      &kit::criar<kit::Rotulo>(*area_grid_, kit::OpcoesRotulo{.texto = texto,
                                                              .fonte = kit::fonte(font_ajuda_),
                                                              .justificar = "center",
                                                              .cor_texto = kit::CORES.texto_dica});
  aviso_->grid({.linha = 0, .coluna = 0, .padx = 20, .pady = 20});
}

void GaleriaEstimulos::atualizar_galeria() {
  // Set before anything is drawn: from here on, size changes take the waiting path, and an
  // unchanged column count ends recalcular_colunas_impl() early.
  desenhada_ = true;
  // Cells still to be built belong to the old list, so their turn is called off before `arquivos_`
  // changes under it.
  parar_celulas();
  inicio_celulas_ = quantas_celulas_ = 0;
  atualizar_sidebar();
  const std::optional<std::vector<std::string>> lidos =
      dados::listar_arquivos(pasta_atual(), EXTS_IMG);
  // A folder that cannot be read is handled as an empty one here; `lidos` itself is kept to choose
  // the right notice below.
  arquivos_ = lidos.value_or(std::vector<std::string>{});
  botoes_thumb_.clear();
  botoes_lixeira_.clear();
  limpar_aviso();

  const bool lixeira = subpasta_atual_ == LIXEIRA_FIGURAS;
  // Asking for no cells destroys that kind's cells. With pictures to show, only the other kind
  // goes and the shown kind stays to be refilled; an empty folder clears both, leaving room for
  // the notice.
  if (lixeira || arquivos_.empty()) montar_grade(0, 0, 0);
  if (!lixeira || arquivos_.empty()) montar_lixeira(0, 0, 0);
  if (arquivos_.empty()) {
    // With no rows there is no measured height worth keeping, so the next folder starts from the
    // estimate.
    lixeira_montada_.reset();
    area_grid_->soltar();
    // A folder that vanished or cannot be read says so; the sidebar still
    // offers every other folder.
    mostrar_aviso(t(lixeira  ? "editor.lixeira_vazia"
                    : lidos ? "editor.sem_figuras"
                            : "editor.pasta_indisponivel"));
  } else {
    // The first drawing may come before the canvas reported its width.
    recalcular_colunas_impl(false);
    // Row heights are measured once drawn; the estimate only serves until
    // then, so the measure is kept while the cells stay of one kind.
    const int alt = lixeira_montada_ == lixeira ? area_grid_->altura_linha()
                                                 : altura_linha_estimada(lixeira);
    lixeira_montada_ = lixeira;
    // This empties the queue, so it has to run before the rows are shown; afterwards it would
    // throw out the requests of the cells in view.
    antecipar_miniaturas();
    const int n = static_cast<int>(arquivos_.size());
    // Rows are rounded up: 13 pictures in 5 columns give (13 + 4) / 5 = 3 rows, the last with 3
    // pictures.
    area_grid_->definir_linhas((n + cols_grid_ - 1) / cols_grid_, alt);
  }
  // Runs after the grid has been handed its rows, since it keeps only photos whose path is in one
  // of the two button maps.
  podar_imagens();
  atualizar_faixa();
}

int GaleriaEstimulos::altura_linha_estimada(bool lixeira) const {
  const int linha_texto = std::max(kit::tema().rotulo.altura, 2 * font_ajuda_);
  // The terms repeat the heights and margins set in criar_celula() and criar_celula_lixeira() and
  // must follow them. With a side of 110, small buttons of 18 and a text line of 28, a normal cell
  // is 110 + 22 + 28 + 40 = 200 and a recycle cell 110 + 10 + 28 + 36 + 6 = 190.
  const int cel = lixeira ? m_.tam_thumb + 10 + linha_texto + 2 * m_.btn_del_h + 6
                          : m_.tam_thumb + 22 + linha_texto + 2 * (m_.btn_del_h + 2);
  // The 8 is the margin of 4 above and below each cell; scaling comes last, over the whole sum.
  return kit::escalar(cel + 8);
}

void GaleriaEstimulos::mostrar_linhas(int primeira, int quantas) {
  // Rows become a range of pictures, cut at the end of the list. With 5 columns and 23 pictures, 3
  // rows from row 2 start at picture 10 and stop at 23 instead of 25, so 13 cells are filled.
  const int fim = std::min(static_cast<int>(arquivos_.size()), (primeira + quantas) * cols_grid_);
  inicio_celulas_ = primeira * cols_grid_;
  quantas_celulas_ = std::max(0, fim - inicio_celulas_);
  // A row still waiting from the previous range must not be added to this one, so the round ends
  // before the new filling starts.
  parar_celulas();
  montar_celulas(0);
  podar_imagens();
}

// Cells already built are refilled at once. New ones come a row per turn of
// the event loop, each row once Tk has laid out and drawn the one before:
// the forty-odd cells of a first grid built, mapped and drawn in one turn
// kept the window from answering for a tenth of a second.
void GaleriaEstimulos::montar_celulas(int desde) {
  const bool completas =
      subpasta_atual_ == LIXEIRA_FIGURAS
          ? montar_lixeira(inicio_celulas_, quantas_celulas_, desde)
          : montar_grade(inicio_celulas_, quantas_celulas_, desde);
  celulas_pendentes_ = !completas;
  if (completas) return;
  // The turn keeps its own copy of the round number; comparing it on arrival shows whether the
  // range it was meant for is still the one in view.
  const int rodada = rodada_celulas_;
  depois_de_desenhar([this, rodada] {
    if (rodada != rodada_celulas_) return;  // the grid was refilled meanwhile
    // The cache has no gaps, so its size is the first missing place. With 5 columns and 13 cells
    // the turns build 0 to 4, 5 to 9 and 10 to 12. Starting there also leaves finished cells alone
    // and, being above 0, keeps the button map they were entered in.
    montar_celulas(static_cast<int>(subpasta_atual_ == LIXEIRA_FIGURAS
                                        ? cell_cache_lixeira_.size()
                                        : cell_cache_.size()));
  });
}

// Posted, not a timer: a host building itself from timers (the editor) has
// its own due in the same turn, and Tcl runs every due timer together.
void GaleriaEstimulos::depois_de_desenhar(std::function<void()> fn) {
  // Tk runs idle work after its pending redraws, and the post then gives `fn` a turn of its own.
  // `fn` is moved out of the idle callback, which therefore can serve once only.
  tk::after_idle(vida(), [this, fn = std::move(fn)]() mutable { tk::post(vida(), std::move(fn)); });
}

void GaleriaEstimulos::parar_celulas() {
  // A turn already posted is not cancelled; it finds a different round number and returns without
  // building.
  ++rodada_celulas_;
  celulas_pendentes_ = false;
}

bool GaleriaEstimulos::grade_completa() const {
  return !celulas_pendentes_;
}

void GaleriaEstimulos::grade(kit::Quadro& frame, int i) const {
  // `i` counts from the first cell shown, not from the first picture. With 5 columns, cell 7
  // stands in row 1, column 2.
  frame.grid({.linha = i / cols_grid_, .coluna = i % cols_grid_, .padx = 4, .pady = 4});
}

bool GaleriaEstimulos::montar_grade(int inicio, int quantas, int desde) {
  // Only a filling from the start empties the map. Later turns add to it, so the rows built before
  // them stay reachable by path.
  if (desde == 0) botoes_thumb_.clear();
  // A row's worth of new cells is allowed per call. Cell `i` shows picture `inicio + i`, so
  // scrolling changes what the cells hold and not how many there are.
  return reusar_celulas(
      cell_cache_, quantas, desde, cols_grid_, [this](int i) { return criar_celula(i); },
      [&](const Celula& c, int i) { configurar_celula(c, i, arquivos_[inicio + i]); });
}

GaleriaEstimulos::Celula GaleriaEstimulos::criar_celula(int i) {
  const int lado = m_.tam_thumb;
  const int h = m_.btn_del_h;
  Celula c{};
  // The cell is built as a bare shell with a placeholder; number, name, picture and commands come
  // from configurar_celula(), which reusar_celulas() calls right after.
  c.frame = &kit::criar<kit::Quadro>(*area_grid_, CELULA);
  grade(*c.frame, i);
  c.botao = &kit::criar<kit::Botao>(
      *c.frame, kit::OpcoesBotao{.fonte = kit::fonte(font_ajuda_, kit::Peso::negrito),
                                 .imagem = placeholder(lado),
                                 .composto = "top",
                                 .raio = 8,
                                 .largura = lado + 10,
                                 .altura = lado + 22});
  c.botao->pack();
  c.nome = &kit::criar<kit::Rotulo>(
      *c.frame,
      kit::OpcoesRotulo{.fonte = kit::fonte(font_ajuda_), .cor_texto = kit::CORES.texto_apagado});
  c.nome->pack();
  auto pequeno = [&](const char* chave, const char* hover) -> kit::Botao& {
    auto& b = botao_galeria(*c.frame, t(chave),
                            {lado + 10, h, std::max(8, font_ajuda_ - 2), kit::CORES.discreto, hover, kit::CORES.texto_apagado});
    b.pack({.pady = {2, 0}});
    return b;
  };
  c.mover = &pequeno("editor.mover_fig_btn", kit::CORES.acao);
  c.excluir = &pequeno("editor.excluir_fig_btn", kit::CORES.perigo);
  return c;
}

void GaleriaEstimulos::configurar_celula(const Celula& c, int i, const std::string& arquivo) {
  const std::string caminho = caminho_completo(arquivo).string();
  const std::optional<int> numero = numero_estimulo(caminho);
  // Lets a finished thumbnail and pintar_botoes() find the button by its path.
  botoes_thumb_[caminho] = c.botao;
  // The cell may have held another picture, so whatever depends on the picture has to be set again
  // here. The commands carry their own copy of the path. Text and colours follow the same rule as
  // in pintar_botoes(), and the two must stay alike.
  c.botao->configurar({.texto = numero ? std::to_string(*numero) : "",
                       .imagem = thumb(caminho),
                       .cor = numero ? kit::CORES.acao : kit::CORES.opcao,
                       .cor_hover = numero ? "#1E88E5" : kit::CORES.opcao_hover,
                       .comando = [this, caminho] { toggle(caminho); }});
  c.nome->configurar({.texto = nome_curto(arquivo, 16)});
  c.mover->configurar({.comando = [this, caminho] { mover_figura(caminho); }});
  c.excluir->configurar({.comando = [this, caminho] { excluir_figura(caminho); }});
  // Placed again even when reused, because the number of columns may have changed since the cell
  // was made.
  grade(*c.frame, i);
}

kit::Botao* GaleriaEstimulos::botao_de(const std::string& caminho) const {
  // Only cells filled for the current range are in the map, so a picture scrolled out of view
  // gives nullptr.
  auto it = botoes_thumb_.find(caminho);
  return it == botoes_thumb_.end() ? nullptr : it->second;
}

const GaleriaEstimulos::Celula* GaleriaEstimulos::celula_de(const std::string& caminho) const {
  kit::Botao* botao = botao_de(caminho);
  // The map knows only the picture's button, so the cell that owns it is searched for. Recycle
  // cells live in a cache of their own and are never found here.
  for (const auto& [i, c] : cell_cache_) {
    if (botao && c.botao == botao) return &c;
  }
  return nullptr;
}

kit::Botao* GaleriaEstimulos::botao_mover_de(const std::string& caminho) const {
  const Celula* c = celula_de(caminho);
  return c ? c->mover : nullptr;
}

kit::Botao* GaleriaEstimulos::botao_excluir_de(const std::string& caminho) const {
  const Celula* c = celula_de(caminho);
  return c ? c->excluir : nullptr;
}

// ---------------------------------------------------------------- selection

std::optional<int> GaleriaEstimulos::numero_estimulo(const std::string& caminho) const {
  // The number is the place in the chosen list counted from 1. It is worked out on each call and
  // stored nowhere, so it cannot fall out of step with the list.
  auto it = std::find(estimulos_.begin(), estimulos_.end(), caminho);
  if (it == estimulos_.end()) return std::nullopt;
  return static_cast<int>(it - estimulos_.begin()) + 1;
}

void GaleriaEstimulos::toggle(const std::string& caminho) {
  auto it = std::find(estimulos_.begin(), estimulos_.end(), caminho);
  if (it != estimulos_.end()) {
    estimulos_.erase(it);
  } else if (static_cast<int>(estimulos_.size()) >= MAX_ESTIM) {
    return;
  } else {
    estimulos_.push_back(caminho);
  }
  // All buttons are repainted, since taking out one picture renumbers those after it: without
  // number 2 of three, number 3 becomes 2.
  pintar_botoes();
  // Comes last: it destroys the strip's items, perhaps the very button that was clicked, and
  // `caminho` is not used after it.
  atualizar_faixa();
}

void GaleriaEstimulos::pintar_botoes() {
  for (const auto& [caminho, botao] : botoes_thumb_) {
    // A button can be gone from the screen while its path is still in the map; such entries are
    // passed over.
    if (!botao->existe()) continue;
    const std::optional<int> numero = numero_estimulo(caminho);
    botao->configurar({.texto = numero ? std::to_string(*numero) : "",
                       .cor = numero ? kit::CORES.acao : kit::CORES.opcao,
                       .cor_hover = numero ? "#1E88E5" : kit::CORES.opcao_hover});
  }
}

std::vector<std::string> GaleriaEstimulos::get_estimulos() const {
  return estimulos_;
}

void GaleriaEstimulos::set_estimulos(const std::vector<std::string>& lista) {
  estimulos_.clear();
  for (const std::string& caminho : lista) {
    std::error_code erro;
    // Paths that no longer name a file are left out, so those after them move up a number. The
    // error-code form treats a path that cannot be examined as missing instead of throwing.
    if (fs::is_regular_file(caminho, erro)) estimulos_.push_back(caminho);
  }
  atualizar_galeria();
}

void GaleriaEstimulos::atualizar_faixa() {
  // Only the outer frames, or the hint, are destroyed; the photos and remove buttons are their
  // children and go with them. The lists pointing at those children are therefore emptied in the
  // same step.
  for (kit::Widget* w : itens_faixa_) w->destroy();
  itens_faixa_.clear();
  fotos_faixa_.clear();
  remover_faixa_.clear();

  if (estimulos_.empty()) {
    auto& dica = kit::criar<kit::Rotulo>(*frame_selecionados_,
                                         kit::OpcoesRotulo{.texto = t("editor.clique_para_estimulos"),
                                                           .fonte = kit::fonte(font_ajuda_),
                                                           .cor_texto = kit::CORES.texto_dica});
    dica.pack({.lado = "left", .padx = 10});
    itens_faixa_.push_back(&dica);
    return;
  }
  for (size_t k = 0; k < estimulos_.size(); ++k) {
    // A copy, because the remove command must not refer into `estimulos_`, which toggle() changes.
    const std::string caminho = estimulos_[k];
    auto& item = kit::criar<kit::Quadro>(*frame_selecionados_,
                                         kit::OpcoesQuadro{.cor = "gray28", .raio = 6});
    item.pack({.lado = "left", .padx = 4, .pady = 4});
    itens_faixa_.push_back(&item);
    auto& remover = kit::criar<kit::Botao>(
        item, kit::OpcoesBotao{.texto = "✕",
                               .fonte = kit::fonte(std::max(8, font_ajuda_ - 2)),
                               .cor = "gray35",
                               .cor_hover = kit::CORES.perigo,
                               .cor_texto = "gray60",
                               .raio = 4,
                               .largura = m_.tam_thumb + 8,
                               .altura = 16,
                               .comando = [this, caminho] { toggle(caminho); }});
    remover.pack({.padx = 4, .pady = {4, 0}});
    remover_faixa_.push_back(&remover);
    auto& foto = kit::criar<kit::Rotulo>(item, kit::OpcoesRotulo{.texto = ""});
    foto.configurar({.imagem = thumb_small(caminho)});
    foto.pack({.padx = 4, .pady = 2});
    // One photo label is added per chosen picture, in order, so `fotos_faixa_[k]` belongs to
    // `estimulos_[k]`; miniatura_pronta() depends on that pairing.
    fotos_faixa_.push_back(&foto);
    kit::criar<kit::Rotulo>(item,
                            kit::OpcoesRotulo{.texto = "E" + std::to_string(k + 1),
                                              .fonte = kit::fonte(font_ajuda_, kit::Peso::negrito),
                                              .cor_texto = kit::CORES.ajuda})
        .pack({.padx = 4, .pady = {0, 4}});
  }
}

// ---------------------------------------------------------------- thumbnails

std::shared_ptr<kit::Imagem> GaleriaEstimulos::placeholder(int lado) {
  // There are two levels: the grey pixels are kept per size in PLACEHOLDER_CACHE(), and the photo
  // made from them once per side in this panel. Both references point at fresh empty entries on
  // first use, which are then filled in place.
  auto& foto = placeholders_[lado];
  if (!foto) {
    imagem::Miniatura& rgb = PLACEHOLDER_CACHE()[quadrado(lado)];
    if (!rgb) {
      rgb = std::make_shared<const imagem::ImagemRgb>(
          imagem::ImagemRgb::preenchida(quadrado(lado), CINZA_FUNDO));
    }
    foto = foto_miniatura(*rgb, lado);
  }
  return foto;
}

std::shared_ptr<kit::Imagem> GaleriaEstimulos::exibir(std::map<std::string, Exibida>& refs,
                                                      const std::string& caminho,
                                                      const imagem::Miniatura& m, int lado) {
  if (!m) return placeholder(lado);  // a picture that failed to load
  Exibida& e = refs[caminho];
  // The photo is made again only when the thumbnail behind it is a different one, as after the
  // file was changed and loaded anew. Scrolling back and forth over an unchanged picture reuses
  // it.
  if (e.fonte != m || !e.foto) e = {m, foto_miniatura(*m, lado)};
  return e.foto;
}

std::shared_ptr<kit::Imagem> GaleriaEstimulos::thumb(const std::string& caminho) {
  const int lado = m_.tam_thumb;
  const std::optional<int64_t> mtime = imagem::mtime_segundos(caminho);
  // Without a modification time there is no key to look up; the file has most likely vanished, and
  // the cell gets no picture.
  if (!mtime) return nullptr;
  // The time is part of the key, so a file that was rewritten misses its old thumbnail and is
  // loaded again.
  const imagem::ChaveMiniatura chave{caminho, quadrado(lado), *mtime};
  // A stored entry may itself hold no picture; exibir() then gives the placeholder, and the file
  // is not asked for again.
  if (const auto guardada = CACHE_THUMBS().ler(chave)) {
    return exibir(img_refs_, caminho, *guardada, lado);
  }
  // Urgent, because thumb() is called while a cell is being filled for the rows in view.
  pedir_miniatura(chave, true);
  return placeholder(lado);
}

// The strip's thumbnails load like the grid's: the UI thread never decodes a
// whole picture. Until a load ends the item shows the strip's placeholder.
std::shared_ptr<kit::Imagem> GaleriaEstimulos::thumb_small(const std::string& caminho) {
  // A remembered entry is returned by path alone, without looking at the file, which keeps strip
  // rebuilds cheap. It is renewed after esquecer_imagens() or atualizar_forcado().
  if (auto it = img_refs_small_.find(caminho); it != img_refs_small_.end()) return it->second.foto;
  const int lado = m_.tam_faixa;
  const std::optional<int64_t> mtime = imagem::mtime_segundos(caminho);
  if (!mtime) {
    // The empty entry remembers that the file was missing, so rebuilding the strip does not look
    // for it each time.
    img_refs_small_[caminho] = {};
    return nullptr;
  }
  const imagem::ChaveMiniatura chave{caminho, quadrado(lado), *mtime};
  if (const auto guardada = CACHE_THUMBS().ler(chave)) {
    return exibir(img_refs_small_, caminho, *guardada, lado);
  }
  pedir_miniatura(chave, true);
  // The placeholder is not stored in `img_refs_small_`; otherwise the line at the top would return
  // it for good and the real picture would never be looked up.
  return placeholder(lado);
}

void GaleriaEstimulos::pedir_miniatura(const imagem::ChaveMiniatura& chave, bool urgente) {
  // `pedidas_` covers keys waiting in the queue and keys already loading. One that is in the set
  // but not in the queue is being loaded, and nothing is left to hurry.
  if (pedidas_.contains(chave)) {
    // Already asked for: an urgent request only moves it up the queue.
    auto it = std::find(fila_miniaturas_.begin(), fila_miniaturas_.end(), chave);
    if (urgente && it != fila_miniaturas_.end()) {
      fila_miniaturas_.erase(it);
      fila_miniaturas_.push_front(chave);
    }
    return;
  }
  pedidas_.insert(chave);
  if (urgente) {
    // The latest urgent request goes first: with all slots taken, requests 1, 2 and 3 leave the
    // queue as 3, 2, 1, so what was scrolled to last appears first.
    fila_miniaturas_.push_front(chave);
  } else {
    fila_miniaturas_.push_back(chave);
  }
  despachar_miniaturas();
}

void GaleriaEstimulos::despachar_miniaturas() {
  // Only NO_POOL_MAX loads are handed over at a time. The rest wait in this queue, where they can
  // still be reordered or dropped when the folder changes.
  while (no_pool_ < NO_POOL_MAX && !fila_miniaturas_.empty()) {
    imagem::ChaveMiniatura chave = std::move(fila_miniaturas_.front());
    fila_miniaturas_.pop_front();
    ++no_pool_;
    const int lado = chave.tamanho.largura;
    fs::path arquivo = chave.caminho;
    // The loading function captures the path and the side, not the panel, since it runs on the
    // executor. The two callbacks do use the panel and are given its life token.
    imagem::carregar_miniatura(
        THUMB_EXECUTOR(), CACHE_THUMBS(), chave,
        [arquivo = std::move(arquivo), lado] { return quadrado_do_arquivo(arquivo, lado); },
        vida(),
        [this, chave](const imagem::Miniatura& m) {
          // The slot is freed and the next load started before this picture is shown.
          miniatura_terminada(chave);
          miniatura_pronta(chave, m);
        },
        [this, chave] { miniatura_terminada(chave); });
  }
}

void GaleriaEstimulos::miniatura_terminada(const imagem::ChaveMiniatura& chave) {
  --no_pool_;
  // Once removed, the same key can be asked for again, for example after the cache was emptied.
  pedidas_.erase(chave);
  despachar_miniaturas();
}

// A finished thumbnail goes to whichever widget shows its picture now: a
// cell reused for another picture meanwhile never gets it.
void GaleriaEstimulos::miniatura_pronta(const imagem::ChaveMiniatura& chave,
                                        const imagem::Miniatura& m) {
  const std::string& caminho = chave.caminho;
  const int lado = chave.tamanho.largura;
  if (lado == m_.tam_thumb) {
    kit::Botao* botao = botao_de(caminho);
    // Not among the normal cells, so the picture may be in the recycle view, which keeps its own
    // map.
    if (!botao) {
      auto it = botoes_lixeira_.find(caminho);
      if (it != botoes_lixeira_.end()) botao = it->second.foto;
    }
    if (botao && botao->existe()) botao->configurar({.imagem = exibir(img_refs_, caminho, m, lado)});
  }
  // The picture may have been taken out of the choice while it loaded; then no strip photo is made
  // for it.
  if (lado == m_.tam_faixa &&
      std::find(estimulos_.begin(), estimulos_.end(), caminho) != estimulos_.end()) {
    std::shared_ptr<kit::Imagem> foto = exibir(img_refs_small_, caminho, m, lado);
    // The loop stays within both lists and does not stop at the first match, so a path chosen
    // twice gets its picture in both places.
    for (size_t k = 0; k < estimulos_.size() && k < fotos_faixa_.size(); ++k) {
      if (estimulos_[k] == caminho) fotos_faixa_[k]->configurar({.imagem = foto});
    }
  }
}

// The folder's thumbnails are made ahead of scrolling, behind those in view.
// A new folder drops what the one before still had waiting.
void GaleriaEstimulos::antecipar_miniaturas() {
  // The waiting keys must leave `pedidas_` too, or they would count as asked for and never load.
  // Loads under way are left to finish. Strip pictures still waiting are dropped as well, but
  // atualizar_faixa() asks for them again at the end of the refresh.
  for (const imagem::ChaveMiniatura& c : fila_miniaturas_) pedidas_.erase(c);
  fila_miniaturas_.clear();
  for (const std::string& arquivo : arquivos_) {
    const std::string caminho = caminho_completo(arquivo).string();
    const std::optional<int64_t> mtime = imagem::mtime_segundos(caminho);
    if (!mtime) continue;
    imagem::ChaveMiniatura chave{caminho, quadrado(m_.tam_thumb), *mtime};
    // Not urgent, so these line up in folder order behind whatever the cells in view ask for.
    if (!CACHE_THUMBS().contem(chave)) pedir_miniatura(chave, false);
  }
}

// Tk photos are kept only for the pictures on screen; the rest stay in the
// shared cache as pixels and become photos again when scrolled back.
void GaleriaEstimulos::podar_imagens() {
  std::erase_if(img_refs_, [&](const auto& par) {
    return !botoes_thumb_.contains(par.first) && !botoes_lixeira_.contains(par.first);
  });
}

void GaleriaEstimulos::esquecer_imagens(const std::string& caminho) {
  // Called when a picture leaves its path. The strip's entry matters most, since thumb_small()
  // would go on answering from it without noticing that the file is gone. The pixels in the shared
  // cache are left alone.
  img_refs_.erase(caminho);
  img_refs_small_.erase(caminho);
}

// ---------------------------------------------------------------- recycle folder

bool GaleriaEstimulos::montar_lixeira(int inicio, int quantas, int desde) {
  if (desde == 0) botoes_lixeira_.clear();
  // The same filling as montar_grade(), with the recycle view's own cells and map; the two kinds
  // have different widgets, so a cell of one cannot stand in for the other.
  return reusar_celulas(
      cell_cache_lixeira_, quantas, desde, cols_grid_,
      [this](int i) { return criar_celula_lixeira(i); },
      [&](const CelulaLixeira& c, int i) { configurar_celula_lixeira(c, i, arquivos_[inicio + i]); });
}

GaleriaEstimulos::CelulaLixeira GaleriaEstimulos::criar_celula_lixeira(int i) {
  const int lado = m_.tam_thumb;
  const int h = m_.btn_del_h;
  const int fonte_botao = std::max(8, font_ajuda_ - 2);
  CelulaLixeira c{};
  c.frame = &kit::criar<kit::Quadro>(*area_grid_, CELULA);
  grade(*c.frame, i);
  // A button is used only to show the picture. It is given no command, and its hover colour equals
  // its resting colour, so it does not seem to answer the pointer.
  c.foto = &kit::criar<kit::Botao>(*c.frame, kit::OpcoesBotao{.texto = "",
                                                             .imagem = placeholder(lado),
                                                             .composto = "top",
                                                             .cor = "gray22",
                                                             .cor_hover = "gray22",
                                                             .raio = 8,
                                                             .largura = lado + 10,
                                                             .altura = lado + 10});
  c.foto->pack();
  c.nome = &kit::criar<kit::Rotulo>(
      *c.frame, kit::OpcoesRotulo{.fonte = kit::fonte(std::max(9, font_ajuda_ - 2)),
                                  .cor_texto = kit::CORES.texto_apagado});
  c.nome->pack();
  c.restaurar = &botao_galeria(*c.frame, t("editor.restaurar_fig"),
                               {lado + 10, h, fonte_botao, kit::CORES.neutro, kit::CORES.acao});
  c.restaurar->pack({.pady = {3, 1}});
  c.excluir = &botao_galeria(*c.frame, t("editor.excluir_perm_fig"),
                             {lado + 10, h, fonte_botao, kit::CORES.discreto, kit::CORES.perigo,
                              kit::CORES.texto_apagado});
  c.excluir->pack({.pady = {0, 2}});
  return c;
}

void GaleriaEstimulos::configurar_celula_lixeira(const CelulaLixeira& c, int i,
                                                 const std::string& arquivo) {
  const std::string caminho = caminho_completo(arquivo).string();
  // The photo button is kept beside the two action buttons so that miniatura_pronta() can reach it
  // when the thumbnail arrives.
  botoes_lixeira_[caminho] = {c.restaurar, c.excluir, c.foto};
  c.foto->configurar({.imagem = thumb(caminho)});
  c.nome->configurar({.texto = nome_curto(arquivo, 12)});
  c.restaurar->configurar({.comando = [this, caminho] { restaurar_figura(caminho); }});
  c.excluir->configurar({.comando = [this, caminho] { excluir_permanente(caminho); }});
  grade(*c.frame, i);
}

// The other folders of the library, the root first as "Geral"; the folder
// shown and the recycle folder are never offered.
void GaleriaEstimulos::mover_figura(const std::string& caminho) {
  const std::vector<std::string> destinos =
      dados::destinos_de_movimento(PASTA_FIGURAS(), LIXEIRA_FIGURAS, subpasta_atual_);
  // The choice comes back through a callback, so the path is captured by value and the clicked
  // cell may have been refilled by then.
  escolher_destino(*this, destinos, [this, caminho](const std::string& destino) {
    fs::path novo;
    // `novo` gets its value only when the move succeeds. On failure the function leaves before the
    // chosen list is touched, so the list goes on naming the file where it still is.
    if (!mover_ou_avisar(*this, caminho, [&] {
          novo = dados::mover_para_subpasta(PASTA_FIGURAS(), destino, caminho);
        }))
      return;
    // A chosen picture keeps its number from its new place.
    if (auto it = std::find(estimulos_.begin(), estimulos_.end(), caminho); it != estimulos_.end()) {
      *it = novo.string();
    }
    // The old path's photos go before the refresh, which rebuilds the strip and would otherwise
    // find them still stored.
    esquecer_imagens(caminho);
    atualizar_galeria();
  });
}

void GaleriaEstimulos::excluir_figura(const std::string& caminho) {
  const std::string nome = fs::path(caminho).filename().string();
  // A session draws a missing picture as an empty target: say what it breaks.
  const size_t usos =
      dados::Gerenciador({PASTA_DADOS(), PASTA_FIGURAS()}).experimentos_com_figura(caminho);
  const std::string pergunta =
      usos == 0 ? t("editor.excluir_fig_msg", {{"nome", nome}})
                : t("editor.excluir_fig_usada_msg", {{"nome", nome}, {"n", usos}});
  const tk::Vida viva = vida();  // the question runs the event loop
  const bool sim = perguntar(*this, t("editor.excluir_fig_titulo"), pergunta);
  // The life token is tested before any member is used. A no ends here too, with nothing moved.
  if (!viva.viva() || !sim) return;
  if (!mover_ou_avisar(*this, caminho, [&] {
        dados::mover_para_lixeira(PASTA_FIGURAS(), LIXEIRA_FIGURAS, caminho, std::time(nullptr));
      }))
    return;
  // Unlike a move to another folder, this takes the picture out of the choice, so those after it
  // move up a number. It happens only once the file has really been moved.
  if (auto it = std::find(estimulos_.begin(), estimulos_.end(), caminho); it != estimulos_.end()) {
    estimulos_.erase(it);
  }
  esquecer_imagens(caminho);
  atualizar_galeria();
}

void GaleriaEstimulos::restaurar_figura(const std::string& caminho) {
  // Nothing is lost by restoring, so no question is asked. The chosen list is left as it is: a
  // picture that excluir_figura() took out of it comes back unchosen.
  if (!mover_ou_avisar(*this, caminho, [&] {
        dados::restaurar_da_lixeira(PASTA_FIGURAS(), caminho, std::time(nullptr));
      }))
    return;
  esquecer_imagens(caminho);
  atualizar_galeria();
}

void GaleriaEstimulos::excluir_permanente(const std::string& caminho) {
  const tk::Vida viva = vida();
  const bool sim = confirmar_exclusao_definitiva(*this, fs::path(caminho).filename().string());
  // The order of the tests matters: the panel must be alive before it is passed on, and the file
  // is deleted only after a yes. A failed deletion has already been reported, and the view stays
  // as it was.
  if (!viva.viva() || !sim || !apagar_ou_avisar(*this, caminho)) return;
  esquecer_imagens(caminho);
  atualizar_galeria();
}

}  // namespace vorelian::telas
