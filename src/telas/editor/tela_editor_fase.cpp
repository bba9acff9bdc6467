// The editor's phase panel; see tela_editor_fase.h.
#include "telas/editor/tela_editor_fase.h"

#include <algorithm>

#include "comum/python.h"
#include "dados/textos_biblioteca.h"
#include "fundacao/base.h"
#include "plataforma/imagem/exibicao/carregamento.h"
#include "plataforma/kit/botao.h"
#include "plataforma/kit/tema.h"
#include "telas/quadro/i18n.h"
#include "telas/quadro/recursos_editor.h"

namespace vorelian::telas {

namespace ed = editor;
using Json = nlohmann::ordered_json;

namespace {

// The drop-downs' keys, as the translation files must hold them.
const std::vector<std::string> MODOS_PRIMEIRA = {"Sorteada", "Fixa"};
// "Manter da fase anterior" is offered from the second phase on, since the first has no phase
// before it. These strings double as state values and as the ends of translation keys, so a
// changed spelling must be changed in both places.
const std::vector<std::string> MODOS_DEMAIS = {"Sorteada", "Fixa", "Manter da fase anterior"};
const std::vector<std::string> TIPOS_ENTRE_FASES = {"Sem texto", "Só texto",
                                                    "Texto + caixa de resposta"};

// The list is drawn four points larger than the menu itself: a label font of 13 gives 17. The
// floor of 14 only acts for label fonts below 10.
kit::Fonte fonte_lista(int font_label) { return kit::fonte(std::max(14, font_label + 4)); }

// What a panel built from `dados` shows before any edit: the stored state as
// its widgets take it. The text gallery keeps only its first lines, and a
// fixed figure that is not among the pictures gives way to the first.
ed::EstadoFase estado_construido(const Json& dados) {
  // estado() returns this same state until the panel is complete, so it has to match what the
  // finished widgets would report. Otherwise a phase would seem to change just by being built.
  ed::EstadoFase e = ed::estado_inicial(dados);
  if (!e.texto_entre_fases.empty())
    e.texto_entre_fases = dados::cortar_linhas(e.texto_entre_fases, GaleriaInstrucoes::LIMITE_LINHAS);
  // The name is checked only in fixed mode; in the other modes the stored name passes through as
  // it is.
  if (e.figura_alvo == ed::FIXA)
    e.figura_fixa = ed::figura_fixa_mantida(e.figura_fixa, ed::escolhas_figura_fixa(e.estimulos));
  return e;
}

}  // namespace

// Derives the sizes from the screen height by integer division, each with a minimum that keeps
// small screens legible. A height of 1080 gives fonts 17, 13 and 17, buttons of 45 and entries of
// 360; at 768 the divisions give 12, 9, 12, 32 and 256, so all five minimums apply: 13, 11, 13, 36
// and 340.
MedidasEditor medidas_editor(int sh, int sw) {
  MedidasEditor m;
  m.sh = sh;
  m.sw = sw;
  m.font_label = std::max(13, sh / 62);
  m.font_ajuda = std::max(11, sh / 78);
  m.font_botao = std::max(13, sh / 62);
  m.btn_h = std::max(36, sh / 24);
  m.entry_w = std::max(340, sh / 3);
  return m;
}

// Stacks two things in one container: a row with the label and a " ? " mark, and below it a help
// text that starts hidden. The help comes from the translation key "ajuda." plus `chave_ajuda`.
void label_com_ajuda(kit::Widget& pai, const std::string& label, const std::string& chave_ajuda,
                     const MedidasEditor& m) {
  auto& container = kit::criar<kit::Quadro>(pai, kit::OpcoesQuadro{.cor = "transparent"});
  container.pack({.preencher = "x"});
  auto& linha = kit::criar<kit::Quadro>(container, kit::OpcoesQuadro{.cor = "transparent"});
  linha.pack({.preencher = "x"});
  kit::criar<kit::Rotulo>(linha, kit::OpcoesRotulo{.texto = label,
                                                   .fonte = kit::fonte(m.font_label, kit::Peso::negrito),
                                                   .cor_texto = kit::CORES.texto_rotulo})
      .pack({.lado = "left"});
  const std::string chave = "ajuda." + chave_ajuda;
  const std::string ajuda = t(chave);
  // Without a help text the label stands alone: no mark is made, so there is nothing to click that
  // would open an empty line.
  if (ajuda.empty()) return;
  // Created but not packed, so it takes no room until the mark is clicked. It wraps at a tenth
  // more than the entry width, for example 374 for an entry of 340.
  auto& texto = kit::criar<kit::Rotulo>(
      container, kit::OpcoesRotulo{.texto = ajuda,
                                   .fonte = kit::fonte(m.font_ajuda),
                                   .ancora = "w",
                                   .justificar = "left",
                                   .quebra = static_cast<int>(m.entry_w * 1.1),
                                   .cor_texto = kit::CORES.ajuda});
  auto& marca = kit::criar<kit::Rotulo>(
      linha, kit::OpcoesRotulo{.texto = " ? ",
                               .fonte = kit::fonte(m.font_ajuda, kit::Peso::negrito),
                               .cor = kit::CORES.selo_ajuda,
                               .cor_texto = kit::CORES.ajuda,
                               .raio = 4,
                               .cursor = "hand2"});
  marca.pack({.lado = "left", .padx = {8, 0}});
  kit::Rotulo* ajuda_ptr = &texto;
  kit::Quadro* linha_ptr = &linha;
  // Whether the text is packed at the moment is the only state of the toggle, so no separate flag
  // can disagree with the screen.
  marca.bind("<Button-1>", [ajuda_ptr, linha_ptr](const tk::Evento&) {
    if (ajuda_ptr->gerenciado()) {
      ajuda_ptr->pack_forget();
    } else {
      // `depois` puts the text directly under its own label row each time it reopens.
      ajuda_ptr->pack({.pady = {2, 4}, .ancora = "w", .depois = linha_ptr});
    }
  });
}

// Makes only the empty frame and its state; the widgets come later, from construir_passo().
// `dados` is moved into dados_, so the later initialisers read dados_ and not the parameter.
// Members are initialised in the order of their declaration, so dados_ must be declared before
// params_armazenados_ and inicial_, and m_ before ts_. The thumbnail side ts_ is a ninth of the
// height, at least 78: 120 for a height of 1080.
FaseFrame::FaseFrame(kit::Widget& pai, int indice, Json dados, EditorDasFases& editor)
    : kit::Quadro(pai, kit::OpcoesQuadro{.cor = kit::CORES.painel, .raio = 10}),
      editor_(editor),
      dados_(std::move(dados)),
      params_armazenados_(ed::parametros_armazenados(dados_)),
      indice_(indice),
      indice_criacao_(indice),
      m_(editor.medidas()),
      inicial_(estado_construido(dados_)),
      ts_(std::max(78, m_.sh / 9)) {
  // Set before any menu or box exists: each of those is tied to its variable by name when it is
  // made, and some handlers read the variable while the panel is still being built.
  var_esquema_.definir(inicial_.esquema);
  var_sem_crit_ref_.definir(inicial_.sem_criterio_reforcos);
  var_figura_alvo_.definir(inicial_.figura_alvo);
  var_figura_fixa_.definir(inicial_.figura_fixa);
  var_tipo_entre_fases_.definir(inicial_.tipo_entre_fases);
}

// Builds one part for each call and returns true while parts remain, so that the screen can spread
// the work over several turns. The order is fixed: part 0 makes corpo_, the parent of all later
// parts, and part 4 may ask the gallery made by part 2 for its pictures. A call after the last
// part does nothing and returns false.
bool FaseFrame::construir_passo() {
  switch (passo_) {
    case 0: construir_esquema(); break;
    case 1: construir_criterios(); break;
    case 2: construir_estimulos(); break;
    case 3: construir_tempos(); break;
    case 4: construir_figura_alvo(); break;
    case 5: construir_texto_entre_fases(); break;
    default: return false;
  }
  // Raised only after the part is done. Code that runs inside a part must therefore not call
  // completar(), which would start the same part again.
  ++passo_;
  return !completa();
}

// Cheap on a finished panel, where the first call returns false, so callers need not test for
// completeness first.
void FaseFrame::completar() {
  while (construir_passo()) {
  }
}

kit::Entrada& FaseFrame::entrada(kit::Widget& pai, int largura, const std::string& placeholder,
                                 const std::string& valor) {
  auto& e = kit::criar<kit::Entrada>(pai, kit::OpcoesEntrada{.placeholder = placeholder,
                                                             .fonte = kit::fonte(m_.font_label),
                                                             .largura = largura});
  // An empty value is not inserted, which leaves the placeholder in view.
  if (!valor.empty()) e.inserir(0, valor);
  return e;
}

void FaseFrame::construir_esquema() {
  const ed::EstadoFase& e = inicial_;
  const kit::OpcoesQuadro transparente{.cor = "transparent"};

  // Header.
  auto& cab =
      kit::criar<kit::Quadro>(*this, kit::OpcoesQuadro{.cor = kit::CORES.sucesso_hover, .raio = 8});
  cab.pack({.preencher = "x", .padx = 10, .pady = {10, 0}});
  // Uses the current number, not the one from creation, because phases can be renumbered before
  // this part is built. Once the label exists, atualizar_indice() rewrites it.
  lbl_fase_ = &kit::criar<kit::Rotulo>(
      cab, kit::OpcoesRotulo{.texto = t("editor.fase", {{"n", indice_}}),
                             .fonte = kit::fonte(m_.font_label + 6, kit::Peso::negrito),
                             .cor_texto = "#FFB300"});
  lbl_fase_->pack({.lado = "left", .padx = 12, .pady = 8});
  kit::criar<kit::Botao>(cab, kit::OpcoesBotao{.texto = t("editor.remover_fase"),
                                               .fonte = kit::fonte(m_.font_ajuda),
                                               .cor = kit::CORES.perigo,
                                               .cor_hover = kit::CORES.perigo_hover,
                                               .raio = 7,
                                               .largura = 110,
                                               .altura = 28,
                                               .comando = [this] { editor_.remover_fase(*this); }})
      .pack({.lado = "right", .padx = 10, .pady = 8});

  // The parent of everything below the header. The later parts use it without a null check, so
  // this part must come first.
  corpo_ = &kit::criar<kit::Quadro>(*this, transparente);
  corpo_->pack({.preencher = "x", .padx = 16, .pady = {8, 12}});
  kit::Quadro& corpo = *corpo_;

  // Schedule and its parameters.
  label_com_ajuda(corpo, t("editor.esquema"), "esquema", m_);
  auto& linha_esq = kit::criar<kit::Quadro>(corpo, transparente);
  linha_esq.pack({.preencher = "x", .pady = {3, 8}, .ancora = "w"});
  std::vector<std::string> esquemas(ESQUEMAS.begin(), ESQUEMAS.end());
  opt_esquema_ = &kit::criar<kit::MenuOpcoes>(
      linha_esq, kit::OpcoesMenuOpcoes{.valores = esquemas,
                                       .variavel = var_esquema_.nome(),
                                       .comando = [this](const std::string& v) { ao_mudar_esquema(v); },
                                       .fonte = kit::fonte(m_.font_label),
                                       .fonte_lista = fonte_lista(m_.font_label),
                                       .largura = 180});
  opt_esquema_->pack({.lado = "left", .padx = {0, 16}});
  // The frame has to exist before its fields are rendered into it. It stands to the right of the
  // menu, and a change of schedule replaces the frame but not the menu.
  criar_frame_params(linha_esq);
  // Calls renderizar_params() directly rather than ao_mudar_esquema(): that handler begins with
  // completar(), which would enter this part again while passo_ is still 0, without end.
  renderizar_params(e.esquema);
}

void FaseFrame::construir_criterios() {
  const ed::EstadoFase& e = inicial_;
  const kit::OpcoesQuadro transparente{.cor = "transparent"};
  kit::Quadro& corpo = *corpo_;
  // Ending criteria.
  auto& linha_crit = kit::criar<kit::Quadro>(corpo, transparente);
  linha_crit.pack({.preencher = "x", .pady = {0, 8}, .ancora = "w"});
  col_ref_ = &kit::criar<kit::Quadro>(linha_crit, transparente);
  // Packed here even for "Ext" and hidden a few lines below, so the whole column exists for every
  // schedule and ao_mudar_esquema() only has to show or hide it.
  col_ref_->pack({.lado = "left", .padx = {0, 30}});
  label_com_ajuda(*col_ref_, t("editor.criterio_reforcos"), "criterio_reforcos", m_);
  entry_criterio_ref_ = &entrada(*col_ref_, 100, "ex: 10", e.criterio_reforcos);
  entry_criterio_ref_->pack({.pady = {3, 0}, .ancora = "w"});
  kit::criar<kit::CaixaSelecao>(*col_ref_, kit::OpcoesMarcacao{.texto = t("editor.sem_criterio_reforcos"),
                                                               .fonte = kit::fonte(m_.font_ajuda),
                                                               .variavel = var_sem_crit_ref_.nome(),
                                                               .comando = [this] { toggle_crit_ref(); },
                                                               .altura = 22})
      .pack({.pady = {6, 0}, .ancora = "w"});
  // The entry was made enabled; this first call brings it in line with the stored state of the
  // box, since its command is meant for later clicks.
  toggle_crit_ref();
  col_tmp_ = &kit::criar<kit::Quadro>(linha_crit, transparente);
  col_tmp_->pack({.lado = "left"});
  // "Ext" shows no reinforcement criterion. Only the column is hidden: its widgets live on, and
  // estado() still reads them. col_tmp_ stays packed because it is the mark that the column is put
  // back in front of.
  if (e.esquema == "Ext") col_ref_->pack_forget();
  label_com_ajuda(*col_tmp_, t("editor.criterio_tempo"), "criterio_tempo", m_);
  auto& linha_tmp = kit::criar<kit::Quadro>(*col_tmp_, transparente);
  linha_tmp.pack({.pady = {3, 0}, .ancora = "w"});
  entry_criterio_tmp_ = &entrada(linha_tmp, 100, "ex: 10", e.criterio_tempo_min);
  entry_criterio_tmp_->pack({.lado = "left"});
  kit::criar<kit::Rotulo>(linha_tmp, kit::OpcoesRotulo{.texto = "min",
                                                       .fonte = kit::fonte(m_.font_label),
                                                       .cor_texto = kit::CORES.texto_secundario})
      .pack({.lado = "left", .padx = {6, 0}});
  kit::criar<kit::Rotulo>(corpo, kit::OpcoesRotulo{.texto = t("editor.encerra_primeiro"),
                                                   .fonte = kit::fonte(m_.font_ajuda),
                                                   .cor_texto = kit::CORES.texto_apagado})
      .pack({.pady = {2, 8}, .ancora = "w"});
}

void FaseFrame::construir_estimulos() {
  kit::Quadro& corpo = *corpo_;
  // Stimuli.
  label_com_ajuda(corpo, t("editor.estimulos"), "pasta_figuras", m_);
  // Decided by the number the panel was created with. A panel made as phase 2 that has since
  // become phase 1 still gets the button, and a click then does nothing because
  // copiar_estimulos_fase_anterior() finds no earlier phase.
  if (indice_criacao_ > 1) {
    // A fortieth of the screen height, at least 24, with corners of a quarter of that: 27 and 6
    // for a height of 1080.
    const int h = std::max(24, m_.sh / 40);
    kit::criar<kit::Botao>(corpo, kit::OpcoesBotao{.texto = t("editor.usar_estimulos_anterior"),
                                                   .fonte = kit::fonte(m_.font_ajuda),
                                                   .cor = kit::CORES.acao,
                                                   .cor_hover = kit::CORES.acao_hover,
                                                   .raio = h / 4,
                                                   .altura = h,
                                                   .comando = [this] { copiar_estimulos_fase_anterior(); }})
        .pack({.pady = {6, 4}, .ancora = "w"});
  }
  // Holds the phase's pictures from here on. The fixed-figure menu and its thumbnail look them up
  // through get_estimulos(), so this part must be built before the target figure.
  galeria_ = &kit::criar<GaleriaEstimulos>(corpo, OpcoesGaleriaEstimulos{.estimulos_salvos = inicial_.estimulos,
                                                                          .font_label = m_.font_label,
                                                                          .font_ajuda = m_.font_ajuda,
                                                                          .btn_h = m_.btn_h,
                                                                          .sh = m_.sh,
                                                                          .sw = m_.sw});
  galeria_->pack({.preencher = "x", .pady = {4, 8}});
}

void FaseFrame::construir_tempos() {
  const ed::EstadoFase& e = inicial_;
  const kit::OpcoesQuadro transparente{.cor = "transparent"};
  kit::Quadro& corpo = *corpo_;
  // Display and blank times.
  auto& linha_tempos = kit::criar<kit::Quadro>(corpo, transparente);
  linha_tempos.pack({.preencher = "x"});
  // Makes one titled column with a minutes and a seconds entry. `e_min` and `e_seg` are references
  // to the member pointers, so the call itself fills the fields that estado() reads later.
  // `margem` is the gap to the right: 30 after the first column, 0 after the last.
  auto coluna_tempo = [&](const std::string& titulo, const char* ajuda, const std::string& min,
                          const std::string& seg, kit::Entrada*& e_min, kit::Entrada*& e_seg,
                          int margem) {
    auto& col = kit::criar<kit::Quadro>(linha_tempos, transparente);
    col.pack({.lado = "left", .padx = {0, margem}});
    label_com_ajuda(col, titulo, ajuda, m_);
    auto& linha = kit::criar<kit::Quadro>(col, transparente);
    linha.pack({.pady = {3, 0}, .ancora = "w"});
    auto unidade = [&](const char* texto, kit::Margem padx) {
      kit::criar<kit::Rotulo>(linha, kit::OpcoesRotulo{.texto = texto,
                                                       .fonte = kit::fonte(m_.font_label),
                                                       .cor_texto = kit::CORES.texto_suave})
          .pack({.lado = "left", .padx = padx});
    };
    e_min = &entrada(linha, 60, "0", min);
    e_min->pack({.lado = "left"});
    unidade("min", {4, 10});
    e_seg = &entrada(linha, 60, "0", seg);
    e_seg->pack({.lado = "left"});
    unidade("seg", {4, 0});
  };
  coluna_tempo(t("editor.tempo_exibicao"), "n_segundos", e.n_min, e.n_seg, entry_n_min_,
               entry_n_seg_, 30);
  coluna_tempo(t("editor.tela_vazia"), "x_segundos", e.x_min, e.x_seg, entry_x_min_, entry_x_seg_,
               0);
}

void FaseFrame::construir_figura_alvo() {
  const kit::OpcoesQuadro transparente{.cor = "transparent"};
  kit::Quadro& corpo = *corpo_;
  // Target figure.
  sec_figura_alvo_ = &kit::criar<kit::Quadro>(corpo, transparente);
  sec_figura_alvo_->pack({.preencher = "x"});
  kit::criar<kit::Quadro>(*sec_figura_alvo_,
                          kit::OpcoesQuadro{.cor = kit::CORES.borda, .altura = 1})
      .pack({.preencher = "x", .pady = {16, 12}});
  label_com_ajuda(*sec_figura_alvo_, t("editor.figura_alvo"), "figura_alvo", m_);
  linha_alvo_ = &kit::criar<kit::Quadro>(*sec_figura_alvo_, transparente);
  linha_alvo_->pack({.pady = {3, 0}, .ancora = "w"});
  // Starts with the "no figure" choice alone; ao_mudar_figura_alvo() puts in the real names when
  // the fixed mode is shown. Neither this menu nor the thumbnail is packed here, but both must
  // exist before that handler runs, as it begins by hiding them.
  opt_figura_fixa_ = &kit::criar<kit::MenuOpcoes>(
      *linha_alvo_, kit::OpcoesMenuOpcoes{.valores = std::vector<std::string>{std::string(ed::SEM_FIGURA)},
                                          .variavel = var_figura_fixa_.nome(),
                                          .comando =
                                              [this](const std::string& nome) {
                                                atualizar_thumb_fixa(nome);
                                              },
                                          .fonte = kit::fonte(m_.font_label),
                                          .fonte_lista = fonte_lista(m_.font_label),
                                          .largura = 220});
  lbl_thumb_fixa_ = &kit::criar<kit::Rotulo>(
      *linha_alvo_, kit::OpcoesRotulo{.texto = "", .largura = ts_ + 4, .altura = ts_ + 4});
  // The choices follow the current number, so a panel that moved to first place before this part
  // was built does not offer to keep the previous figure.
  opt_figura_alvo_ = &kit::criar<DropdownI18n>(
      *linha_alvo_, indice_ > 1 ? MODOS_DEMAIS : MODOS_PRIMEIRA, "editor.figura_alvo_",
      var_figura_alvo_.nome(), [this](const std::string& v) { ao_mudar_figura_alvo(v); },
      kit::OpcoesMenuOpcoes{.fonte = kit::fonte(m_.font_label),
                            .fonte_lista = fonte_lista(m_.font_label),
                            .largura = ed::largura_menu_alvo(indice_)});
  // Packed before the fixed-figure menu and the thumbnail, which therefore line up to its right.
  opt_figura_alvo_->pack({.lado = "left", .ancora = "n"});
  // Runs the handler once by hand so that the stored mode shows its menu or thumbnail without a
  // choice by the user.
  ao_mudar_figura_alvo(var_figura_alvo_.valor());
  // A "LAG" phase shows no target figure. The section is built all the same, so that a later
  // change of schedule only has to pack it again.
  if (inicial_.esquema == "LAG") sec_figura_alvo_->pack_forget();
}

void FaseFrame::construir_texto_entre_fases() {
  kit::Quadro& corpo = *corpo_;
  // Between-phase text.
  sep_texto_entre_fases_ =
      &kit::criar<kit::Quadro>(corpo, kit::OpcoesQuadro{.cor = kit::CORES.borda, .altura = 1});
  sep_texto_entre_fases_->pack({.preencher = "x", .pady = {16, 12}});
  label_com_ajuda(corpo, t("editor.texto_entre_fases"), "texto_entre_fases", m_);
  opt_tipo_entre_fases_ = &kit::criar<DropdownI18n>(
      corpo, TIPOS_ENTRE_FASES, "editor.tipo_entre_fases_", var_tipo_entre_fases_.nome(),
      [this](const std::string& v) { ao_mudar_tipo_entre_fases(v); },
      kit::OpcoesMenuOpcoes{.fonte = kit::fonte(m_.font_label),
                            .fonte_lista = fonte_lista(m_.font_label),
                            .largura = std::max(220, m_.sh / 4)});
  opt_tipo_entre_fases_->pack({.pady = {3, 6}, .ancora = "w"});
  // Shows the text gallery if the stored type needs one. As this is the last part, the gallery
  // lands at the end of the panel.
  ao_mudar_tipo_entre_fases(var_tipo_entre_fases_.valor());
}

// The text gallery is made when first shown: a phase without a text never
// needs it, and until then the text is the stored one.
GaleriaInstrucoes& FaseFrame::texto_entre_fases() {
  // Later calls return the same gallery, so text typed into it survives switching to "Sem texto"
  // and back.
  if (!galeria_texto_entre_fases_) {
    galeria_texto_entre_fases_ = &kit::criar<GaleriaInstrucoes>(
        *corpo_, OpcoesGaleriaInstrucoes{.texto_salvo = inicial_.texto_entre_fases,
                                         .pasta = PASTA_TEXTOS_ENTRE_FASES(),
                                         .font_label = m_.font_label,
                                         .font_ajuda = m_.font_ajuda,
                                         .btn_h = m_.btn_h,
                                         .sh = m_.sh});
  }
  return *galeria_texto_entre_fases_;
}

void FaseFrame::criar_frame_params(kit::Widget& linha) {
  // No size of its own: a schedule without parameters leaves it empty, and
  // then it must take no room.
  frame_params_ = &kit::criar<kit::Quadro>(
      linha, kit::OpcoesQuadro{.cor = "transparent", .raio = 0, .largura = 0, .altura = 0});
  frame_params_->pack({.lado = "left"});
}

// Adds one column for each field of the schedule and registers in params_widgets_ a function that
// reads it, so estado() need not know which kind of widget stands behind a key. It only appends:
// the frame and the list must be empty beforehand, or fields would appear twice.
void FaseFrame::renderizar_params(const std::string& esquema) {
  const kit::OpcoesQuadro transparente{.cor = "transparent"};
  for (const ed::CampoParametro& campo : ed::campos_do_esquema(esquema)) {
    auto& col = kit::criar<kit::Quadro>(*frame_params_, transparente);
    col.pack({.lado = "left", .padx = {0, 12}});
    label_com_ajuda(col, t(campo.rotulo), std::string(campo.chave), m_);
    // Starting values come from the stored parameters, not from what was typed before the last
    // change of schedule.
    const ed::ValorInicial v = ed::valor_inicial(campo, params_armazenados_);
    if (campo.tipo == ed::TipoCampo::entrada) {
      auto& linha = kit::criar<kit::Quadro>(col, transparente);
      linha.pack({.pady = {3, 0}, .ancora = "w"});
      kit::Entrada& e = entrada(linha, campo.largura, "", v.texto);
      e.pack({.lado = "left"});
      if (!campo.sufixo.empty()) {
        kit::criar<kit::Rotulo>(linha, kit::OpcoesRotulo{.texto = std::string(campo.sufixo),
                                                         .fonte = kit::fonte(m_.font_label),
                                                         .cor_texto = kit::CORES.texto_secundario})
            .pack({.lado = "left", .padx = {6, 0}});
      }
      // The reader refers to the widget itself, not to a local copy, so it is valid only while the
      // widget lives. That is why the list is cleared before the frame is destroyed.
      params_widgets_.push_back({std::string(campo.chave), &e, [&e] { return e.obter(); }});
      continue;
    }
    auto& menu = kit::criar<kit::MenuOpcoes>(
        col, kit::OpcoesMenuOpcoes{.valores = ed::escolhas_do_menu(campo.tipo),
                                   .fonte = kit::fonte(m_.font_label),
                                   .fonte_lista = fonte_lista(m_.font_label),
                                   .largura = campo.largura});
    menu.definir(v.texto);
    menu.pack({.pady = {3, 0}, .ancora = "w"});
    // This kind of menu needs nothing more; the remaining kind also gets a box that switches its
    // value off.
    if (campo.tipo == ed::TipoCampo::menu_lag) {
      params_widgets_.push_back({std::string(campo.chave), &menu, [&menu] { return menu.obter(); }});
      continue;
    }
    // The panel has room for one such variable, so a schedule can have at most one field of this
    // kind: a second emplace would destroy the variable the first box is tied to. The pointer
    // taken below stays valid until var_sem_inativ_ is reset or filled again.
    var_sem_inativ_.emplace(v.sem_inatividade);
    tk::VariavelBool* sem = &*var_sem_inativ_;
    kit::MenuOpcoes* menu_ptr = &menu;
    auto toggle_inativ = [sem, menu_ptr] {
      menu_ptr->configurar({.estado = sem->valor() ? kit::Estado::desabilitado : kit::Estado::normal});
    };
    caixa_sem_inativ_ = &kit::criar<kit::CaixaSelecao>(
        col, kit::OpcoesMarcacao{.texto = t("editor.ext_sem_inatividade"),
                                 .fonte = kit::fonte(m_.font_ajuda),
                                 .variavel = sem->nome(),
                                 .comando = toggle_inativ,
                                 .altura = 22});
    caixa_sem_inativ_->pack({.pady = {6, 0}, .ancora = "w"});
    // Sets the menu's first state from the stored value; afterwards the box does it on each click.
    toggle_inativ();
    // With the box ticked the parameter is read as an empty string, whatever the disabled menu
    // still shows. For example, a menu on some duration reports "" while ticked and that duration
    // again once unticked.
    params_widgets_.push_back(
        {std::string(campo.chave), &menu, [sem, menu_ptr] { return sem->valor() ? "" : menu_ptr->obter(); }});
  }
}

// Swaps the parameter fields and then shows or hides the parts that depend on the schedule: no
// reinforcement criterion for "Ext", no target figure for "LAG".
void FaseFrame::ao_mudar_esquema(const std::string& valor) {
  // The menu already works after part 0, while col_ref_, col_tmp_, sec_figura_alvo_ and
  // sep_texto_entre_fases_ are set by parts 1, 4 and 5. Those parts lay themselves out for the
  // stored schedule, and the lines below then correct them for the new one.
  completar();  // what follows rearranges the whole panel
  // The old fields go with their frame; a new empty frame takes its place
  // at the end of the row.
  kit::Widget& linha = *frame_params_->pai();
  // The readers and the box pointer refer to widgets inside the frame, so they go first.
  params_widgets_.clear();
  caixa_sem_inativ_ = nullptr;
  frame_params_->destroy();
  // Released only after the frame, because the box in it is tied to this variable.
  var_sem_inativ_.reset();
  criar_frame_params(linha);
  renderizar_params(valor);

  if (valor == "Ext") {
    col_ref_->pack_forget();
  } else {
    // `antes` restores the column to the left of the time criterion; packed without it, the column
    // would end up on the right.
    col_ref_->pack({.lado = "left", .padx = {0, 30}, .antes = col_tmp_});
  }
  // Hidden first in every case, so that packing it again gives one known position whatever the
  // previous schedule was.
  sec_figura_alvo_->pack_forget();
  if (valor != "LAG") sec_figura_alvo_->pack({.preencher = "x", .antes = sep_texto_entre_fases_});
  editor_.pedir_atualizacao_config();
}

// Choosing "Sem texto" hides the gallery without destroying it, so estado() still returns its text
// next to the type. The other two types share the one gallery, which is made on first need.
void FaseFrame::ao_mudar_tipo_entre_fases(const std::string& valor) {
  if (valor == ed::SEM_TEXTO) {
    if (galeria_texto_entre_fases_) galeria_texto_entre_fases_->pack_forget();
  } else {
    texto_entre_fases().pack({.preencher = "x", .pady = {4, 0}});
  }
}

// Hides both the fixed-figure menu and the thumbnail, then shows what the mode needs: both for a
// fixed figure, the thumbnail alone for a kept one, neither for a drawn one.
void FaseFrame::ao_mudar_figura_alvo(const std::string& valor) {
  opt_figura_fixa_->pack_forget();
  lbl_thumb_fixa_->pack_forget();
  ++pedido_thumb_;  // a thumbnail still loading belongs to the previous mode
  if (valor == ed::FIXA) {
    // Read from the gallery now, so the menu offers the pictures present when the mode is shown.
    // The current choice stays if it is still among them.
    const std::vector<std::string> nomes = ed::escolhas_figura_fixa(galeria_->get_estimulos());
    opt_figura_fixa_->configurar({.valores = nomes});
    var_figura_fixa_.definir(ed::figura_fixa_mantida(var_figura_fixa_.valor(), nomes));
    opt_figura_fixa_->pack({.lado = "left", .padx = {10, 0}, .ancora = "n"});
    lbl_thumb_fixa_->pack({.lado = "left", .padx = {8, 0}, .ancora = "n"});
    atualizar_thumb_fixa(var_figura_fixa_.valor());
  } else if (valor == ed::MANTER) {
    // Only the phase just before counts; its own "Manter" is not followed.
    const auto& fases = editor_.fases_frames();
    // Phases count from 1 and the list from 0: for phase 3 the previous panel is at index 1. Phase
    // 1 gives -1, which the test below rejects.
    const int anterior = indice_ - 2;
    if (anterior >= 0 && anterior < static_cast<int>(fases.size()) &&
        fases[anterior]->figura_alvo() == ed::FIXA) {
      // The name belongs to the other phase, so it is looked up among that phase's pictures and
      // not this one's.
      atualizar_thumb_fixa(fases[anterior]->figura_fixa(), fases[anterior]->get_estimulos());
      lbl_thumb_fixa_->pack({.lado = "left", .padx = {10, 0}, .ancora = "n"});
    }
  }
}

// Finds the picture called `nome` in `figuras`, or in this panel's gallery if none are given, and
// shows its thumbnail from the cache or after loading it in the background.
void FaseFrame::atualizar_thumb_fixa(const std::string& nome,
                                     const std::optional<std::vector<std::string>>& figuras) {
  const uint64_t pedido = ++pedido_thumb_;
  const std::vector<std::string> lista = figuras ? *figuras : galeria_->get_estimulos();
  // Only the file name is compared, and the first match wins: with "a/x.png" before "b/x.png", the
  // name "x.png" shows the one in "a".
  const auto achada = std::find_if(lista.begin(), lista.end(), [&](const std::string& c) {
    return std::filesystem::path(c).filename().string() == nome;
  });
  // Clears the previous picture at once and reserves the full square, so an old thumbnail is not
  // left beside the new name while loading.
  lbl_thumb_fixa_->configurar({.texto = "", .imagem = nullptr, .largura = ts_ + 4, .altura = ts_ + 4});
  const std::optional<int64_t> mtime =
      achada == lista.end() ? std::nullopt : imagem::mtime_segundos(*achada);
  // Covers both a name that is not in the list and a file whose modification time cannot be read.
  if (!mtime) {
    mostrar_thumb_fixa(nullptr);
    return;
  }
  // The modification time is part of the key, so a picture replaced under the same path gets a new
  // thumbnail instead of the cached one.
  imagem::ChaveMiniatura chave{*achada, {ts_, ts_}, *mtime};
  if (const auto guardada = CACHE_THUMBS().ler(chave)) {
    mostrar_thumb_fixa(*guardada);
    return;
  }
  // Copied out so that the loading function holds only values and does not touch the panel, which
  // may be destroyed before the load ends.
  const int ts = ts_;
  imagem::carregar_miniatura(
      THUMB_EXECUTOR(), CACHE_THUMBS(), std::move(chave),
      [caminho = *achada, ts] {
        return GaleriaEstimulos::fit_square(imagem::abrir_ajustada(caminho, {ts, ts}), {ts, ts});
      },
      vida(),
      [this, pedido](const imagem::Miniatura& m) {
        // Drops late results: if picture A was asked for as request 5 and B as request 6, A's
        // thumbnail arrives with 5 and is ignored, even if it comes after B's.
        if (pedido == pedido_thumb_) mostrar_thumb_fixa(m);
      });
}

// No picture (none chosen, or one that could not be read): the label
// shrinks to nothing.
void FaseFrame::mostrar_thumb_fixa(const imagem::Miniatura& miniatura) {
  if (!miniatura) {
    lbl_thumb_fixa_->configurar({.imagem = nullptr, .largura = 0, .altura = 0});
    return;
  }
  // Only the image is set; the label already has the size that atualizar_thumb_fixa() reserved.
  lbl_thumb_fixa_->configurar({.imagem = foto_miniatura(*miniatura, ts_)});
}

// Only the entry's state changes, not its text, so unticking the box brings the earlier number
// back into use. estado() reports the text and the box separately.
void FaseFrame::toggle_crit_ref() {
  entry_criterio_ref_->configurar(
      {.estado = var_sem_crit_ref_.valor() ? kit::Estado::desabilitado : kit::Estado::normal});
}

void FaseFrame::copiar_estimulos_fase_anterior() {
  const auto& fases = editor_.fases_frames();
  const int anterior = indice_ - 2;
  // Returns quietly for phase 1, where the index is -1, and for a number that the list does not
  // reach.
  if (anterior < 0 || anterior >= static_cast<int>(fases.size())) return;
  galeria_->set_estimulos(fases[static_cast<size_t>(anterior)]->get_estimulos());
}

// Parts not built yet take the new number when they are.
void FaseFrame::atualizar_indice(int novo_indice) {
  indice_ = novo_indice;
  // A null pointer here means the part is not built yet, which is normal while the form is still
  // loading.
  if (lbl_fase_) lbl_fase_->configurar({.texto = t("editor.fase", {{"n", novo_indice}})});
  if (opt_figura_alvo_) {
    // Moving into or out of first place changes which modes are allowed, so the choices are set
    // again along with the width.
    opt_figura_alvo_->configurar(
        {.valores = ed::modos_alvo(novo_indice), .largura = ed::largura_menu_alvo(novo_indice)});
  }
  // The first phase has nothing to keep, so its mode falls back to a drawn figure. This goes
  // through the variable and thus also works before the menu exists.
  if (novo_indice == 1 && var_figura_alvo_.valor() == ed::MANTER) var_figura_alvo_.definir(ed::SORTEADA);
}

// Returns null if the current schedule has no field with this key. For a field with a box beside
// it, the result is the menu and not the box.
kit::Widget* FaseFrame::campo_param(const std::string& chave) {
  completar();
  for (const CampoRegistrado& c : params_widgets_)
    if (c.chave == chave) return c.widget;
  return nullptr;
}

ed::EstadoFase FaseFrame::estado() const {
  // Part of the entries may still be null here, so none is read. A caller that needs edits made in
  // a half-built panel must complete it first.
  if (!completa()) {
    ed::EstadoFase e = inicial_;
    e.figura_alvo = var_figura_alvo_.valor();  // renumbering may have changed it
    return e;
  }
  ed::EstadoFase e;
  e.esquema = var_esquema_.valor();
  e.criterio_reforcos = entry_criterio_ref_->obter();
  e.sem_criterio_reforcos = var_sem_crit_ref_.valor();
  e.criterio_tempo_min = entry_criterio_tmp_->obter();
  e.estimulos = galeria_->get_estimulos();
  e.n_min = entry_n_min_->obter();
  e.n_seg = entry_n_seg_->obter();
  e.x_min = entry_x_min_->obter();
  e.x_seg = entry_x_seg_->obter();
  e.figura_alvo = var_figura_alvo_.valor();
  e.figura_fixa = var_figura_fixa_.valor();
  // Only the fields of the current schedule are listed, in the order they were rendered; those of
  // a schedule chosen earlier are gone.
  for (const CampoRegistrado& c : params_widgets_) e.params.emplace_back(c.chave, c.get());
  e.tipo_entre_fases = var_tipo_entre_fases_.valor();
  // Without a gallery the text could not have been edited, so the one from construction, already
  // cut to the line limit, still holds.
  e.texto_entre_fases =
      galeria_texto_entre_fases_ ? galeria_texto_entre_fases_->get_texto() : inicial_.texto_entre_fases;
  return e;
}

// Works at any stage of building, because estado() answers for unfinished panels too.
Json FaseFrame::coletar() const { return ed::registro_fase(estado(), PASTA_FIGURAS().string()); }

}  // namespace vorelian::telas
