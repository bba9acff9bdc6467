// The experiment editor screen; see tela_editor.h.
#include "telas/editor/tela_editor.h"

#include <algorithm>

#include "comum/python.h"
#include "dados/gerenciador.h"
#include "fundacao/base.h"
#include "plataforma/kit/escala.h"
#include "plataforma/kit/janela.h"
#include "plataforma/kit/tema.h"
#include "telas/editor/editor_resumo.h"
#include "telas/editor/editor_validacao.h"
#include "telas/quadro/i18n.h"

namespace vorelian::telas {

namespace ed = editor;
using Json = nlohmann::ordered_json;

namespace {

// The form's scrolling area, telling the screen of every wheel turn it takes
// so that the monitor waits while the form moves.
class ScrollEditor : public ScrollRapido {
 public:
  // ao_girar must hold a callable: ao_rodar calls it without a test, and an empty std::function
  // throws when called.
  ScrollEditor(kit::Widget& pai, const kit::OpcoesQuadroRolavel& opcoes, std::function<void()> ao_girar)
      : ScrollRapido(pai, opcoes), ao_girar_(std::move(ao_girar)) {}
  // The base class moves the view first and the callback follows, so whatever the screen does in
  // answer comes after the turn has been handled.
  void ao_rodar(const kit::EventoRoda& evento) override {
    ScrollRapido::ao_rodar(evento);
    ao_girar_();
  }

 private:
  std::function<void()> ao_girar_;
};

// A record that is not an object, a missing key and a null value all give an empty string; other
// values go through py_str, so one stored as a number still yields text. The contains test must
// come first, because operator[] on a const Json has no defined result for an absent key.
std::string texto_de(const Json& registro, const char* chave) {
  const Json* v = registro.is_object() && registro.contains(chave) ? &registro[chave] : nullptr;
  return v && !v->is_null() ? comum::py_str(*v) : std::string();
}

}  // namespace

// An absent experiment and an empty object both become a null Json here, so the rest of the class
// needs only is_null or is_object to tell a new experiment from an opened one. gravacao_ is built
// from ambiente_ and experimento_, so both must stay declared before it in the class: members are
// initialised in declaration order, not in the order of this list.
TelaEditor::TelaEditor(Contexto& app, std::optional<Json> experimento)
    : Tela(app),
      m_(medidas_editor(app.sh(), app.sw())),
      ambiente_(app.sessao().ambiente.value_or("aula")),
      experimento_(experimento && ed::experimento_presente(*experimento) ? *experimento : Json()),
      gravacao_(ambiente_, experimento_) {
  // Sizes follow the screen height with a lower bound: at sh = 1080 the title font is max(20, 1080
  // / 28) = 38, and at sh = 500 the bound of 20 wins over 17.
  const int sh = m_.sh;
  criar_titulo_marca(*this, std::max(20, sh / 28), kit::Margem{sh / 25, 0});
  kit::criar<kit::Rotulo>(
      *this, kit::OpcoesRotulo{.texto = t(experimento_.is_null() ? "editor.titulo_novo"
                                                                  : "editor.titulo_editar"),
                               .fonte = kit::fonte(std::max(18, sh / 40), kit::Peso::negrito),
                               .cor_texto = kit::CORES.texto})
      .pack({.pady = {sh / 40, sh / 50}});

  // The bar and the error box are packed from the bottom first, so the form
  // area between them takes whatever height is left.
  barra_botoes_ = &kit::criar<kit::Quadro>(*this, kit::OpcoesQuadro{.cor = "transparent"});
  barra_botoes_->pack({.lado = "bottom", .preencher = "x", .padx = 40, .pady = {10, 18}});
  const int raio = m_.btn_h / 4;
  // Packed to the right before the save button, so it takes the right edge and the save button
  // lands on its left; swapping the two blocks swaps them on the screen.
  kit::criar<kit::Botao>(*barra_botoes_, kit::OpcoesBotao{.texto = t("editor.pre_teste"),
                                                          .fonte = kit::fonte(m_.font_botao),
                                                          .cor = kit::CORES.aviso,
                                                          .cor_hover = kit::CORES.aviso_hover,
                                                          .cor_texto = kit::CORES.texto_sobre_claro,
                                                          .raio = raio,
                                                          .largura = std::max(140, sh / 7),
                                                          .altura = m_.btn_h,
                                                          .comando = [this] { pre_teste(); }})
      .pack({.lado = "right", .padx = {0, 12}});
  kit::criar<kit::Botao>(*barra_botoes_,
                         kit::OpcoesBotao{.texto = t("editor.salvar"),
                                          .fonte = kit::fonte(m_.font_botao, kit::Peso::negrito),
                                          .cor = kit::CORES.primario,
                                          .cor_hover = kit::CORES.primario_hover,
                                          .raio = raio,
                                          .largura = std::max(200, sh / 5),
                                          .altura = m_.btn_h,
                                          .comando = [this] { salvar(); }})
      .pack({.lado = "right", .padx = {0, std::max(20, sh / 40)}});
  kit::criar<kit::Botao>(*barra_botoes_, kit::OpcoesBotao{.texto = t("comum.cancelar"),
                                                          .fonte = kit::fonte(m_.font_botao),
                                                          .cor = kit::CORES.neutro,
                                                          .cor_hover = kit::CORES.neutro_hover,
                                                          .raio = raio,
                                                          .largura = std::max(120, sh / 8),
                                                          .altura = m_.btn_h,
                                                          .comando = [this] { confirmar_cancelar(); }})
      .pack({.lado = "left"});
  // Created but not packed: the box takes no room until mostrar_erro has a text to show. It is
  // disabled so that the user cannot type in it, which is why mostrar_erro must switch its state
  // around each change.
  box_erro_ = &kit::criar<kit::CaixaTexto>(
      *this, kit::OpcoesCaixaTexto{.cor = "gray15",
                                   .cor_borda = "#7f1010",
                                   .largura_borda = 1,
                                   .cor_texto = kit::CORES.erro,
                                   .fonte = kit::fonte(std::max(14, sh / 60)),
                                   .altura = std::max(80, sh / 12),
                                   .quebra = "word",
                                   .estado = kit::Estado::desabilitado,
                                   .rolagem = true});

  scroll_ = &kit::criar<ScrollEditor>(
      *this, kit::OpcoesQuadroRolavel{.cor = "gray12", .raio = 10, .largura_barra = std::max(20, sh / 45)},
      [this] { on_scroll(); });
  // The only widget of the column packed with expandir, so the height gained when the error box is
  // hidden goes to the form, and the height the box needs is taken from it.
  scroll_->pack({.preencher = "both", .expandir = true, .padx = 40});

  // Placed rather than packed, the overlay covers the whole screen without shifting the layout
  // below it. The lift puts it above the widgets created so far; it stays until
  // finalizar_formulario destroys it.
  overlay_carga_ = &kit::criar<kit::Quadro>(*this, kit::OpcoesQuadro{.cor = kit::CORES.veu});
  overlay_carga_->place({.x = 0, .y = 0, .rellargura = 1.0, .relaltura = 1.0});
  overlay_carga_->lift();
  auto& cartao = kit::criar<kit::Quadro>(*overlay_carga_, kit::OpcoesQuadro{.cor = kit::CORES.cartao, .raio = 16});
  cartao.place({.relx = 0.5, .rely = 0.5, .ancora = "center"});
  kit::criar<kit::Rotulo>(cartao, kit::OpcoesRotulo{.texto = t("editor.carregando"),
                                                    .fonte = kit::fonte(std::max(16, sh / 50), kit::Peso::negrito),
                                                    .cor_texto = kit::CORES.texto_claro})
      .pack({.padx = 48, .pady = {28, 14}});
  barra_carga_ = &kit::criar<kit::BarraProgresso>(
      cartao, kit::OpcoesBarraProgresso{.largura = std::max(360, m_.sw / 5),
                                        .altura = std::max(22, sh / 42),
                                        .modo = kit::ModoProgresso::indeterminado});
  barra_carga_->pack({.padx = 48, .pady = {0, 10}});
  // The bar runs without a measure until iniciar_carga stops it and switches it to counted
  // progress.
  barra_carga_->iniciar();
  lbl_progresso_fases_ = &kit::criar<kit::Rotulo>(
      cartao, kit::OpcoesRotulo{.texto = "", .fonte = kit::fonte(std::max(13, sh / 68)), .cor_texto = kit::CORES.texto_secundario});
  lbl_progresso_fases_->pack({.padx = 48, .pady = {0, 28}});

  // The constructor returns before any of the form exists. The delay gives the event loop time to
  // paint the overlay, since building the header holds the loop. Until then pointers such as
  // entry_nome_ and container_fases_ must not be used.
  after(200, [this] { iniciar_carga(); });
}

// --- Loading ---------------------------------------------------------------

// The header comes first, with every phase's panel made empty; then the
// panels are built part by part, one part a turn of the event loop, so the
// window repaints and answers between parts. The overlay counts the header
// and the first panel: once that panel is whole the form is usable and the
// overlay goes, while the other panels go on building below it.
void TelaEditor::iniciar_carga() {
  // An opened experiment may have no "fases", or hold something other than an array there; both
  // end in an empty list below, and so in one default phase.
  const Json* fases = experimento_.is_object() && experimento_.contains("fases")
                          ? &experimento_["fases"]
                          : nullptr;
  std::vector<Json> salvas;
  if (fases && fases->is_array()) salvas.assign(fases->begin(), fases->end());
  if (salvas.empty()) salvas.emplace_back(nullptr);  // one default phase
  barra_carga_->parar();
  barra_carga_->configurar({.modo = kit::ModoProgresso::determinado});
  barra_carga_->definir(0);
  // Must come before the loop: it creates container_fases_, the parent of the panels, and
  // entry_num_fases_, which sincronizar_num_fases fills.
  construir_cabecalho();
  for (const Json& dados : salvas) {
    // A null, an empty object or a value that is not an object counts as no record, and the panel
    // starts from an empty object instead. The entry is not dropped, so the number of panels still
    // matches the saved list.
    const bool registro = dados.is_object() && !dados.empty();
    nova_fase(registro ? dados : Json::object());
    if (!registro) pedir_atualizacao_config();  // as when the user adds one
  }
  sincronizar_num_fases();
  mostrar_progresso(0);
  // Starts the chain in which construir_parte does one part and schedules itself again.
  agendar_construcao();
}

// Each part waits for the drawing the previous part queued (the loop goes
// idle first), then for the timers due by then: the part's own timer is set
// from a timer, and Tcl runs a timer set while timers run only after those
// already due. Set straight from the idle work, it would be due before the
// timers that came due while that work ran, and its turn would follow the
// idle work's with no other timer between them.
void TelaEditor::agendar_construcao() {
  // The same handle holds the idle callback, then the first timer, then the second, so cancelling
  // construcao_ stops the chain at whichever stage it has reached.
  construcao_ = tk::after_idle(vida(), [this] {
    construcao_ = after(0, [this] { construcao_ = after(0, [this] { construir_parte(); }); });
  });
}

// One link of the chain. The panel to work on is looked up afresh in each turn instead of being
// remembered, so phases added or removed between two turns cannot leave a pointer to a destroyed
// panel.
void TelaEditor::construir_parte() {
  // The timer that led here has fired, so its handle is dropped before anything else can try to
  // cancel it.
  construcao_ = {};
  if (saindo_) return;
  // Takes the first panel in list order that is unfinished or not yet in the layout. Panels are
  // thus finished from the top down, and during loading this is the first panel, the one the
  // overlay counts.
  const auto pendente = std::find_if(fases_frames_.begin(), fases_frames_.end(),
                                     [](const FaseFrame* f) { return !f->completa() || !f->gerenciado(); });
  // With nothing pending the chain ends here and is not restarted: adicionar_fase places and
  // completes its own panel, so it leaves no work for this method.
  if (pendente == fases_frames_.end()) return;
  FaseFrame& fase = **pendente;
  mostrar_fase(fase);
  fase.construir_passo();
  // The layout and drawing this part queued run now, before the next part:
  // Tk lays a tree out one level per idle pass, so the next part would
  // otherwise come first and the whole form would be laid out at the end.
  const tk::Vida viva = vida();
  // Idle work can run callbacks that destroy this screen. The life token is a local copy taken
  // beforehand, so it can be asked without touching a member; nothing of the object may be used
  // before that test.
  tk::update_idletasks();
  if (!viva.viva()) return;
  // Once carregado_ is set the overlay's bar and label are gone, so mostrar_progresso must not be
  // reached again from here.
  if (!carregado_) {
    mostrar_progresso(fase.passos_feitos());
    if (fase.completa()) finalizar_formulario();
  }
  agendar_construcao();
}

// The overlay's counter: the header, then the first panel.
void TelaEditor::mostrar_progresso(int passos_primeira) {
  // Two units make the whole: the header is worth 1 and the first panel's parts share the other.
  // With half of PASSOS done, feito is 1.5, the bar stands at 0.75 and the label reads "1 / 2";
  // only a whole panel gives 2.0, a full bar and "2 / 2".
  const double feito = 1.0 + static_cast<double>(passos_primeira) / FaseFrame::PASSOS;
  barra_carga_->definir(feito / 2.0);
  lbl_progresso_fases_->configurar({.texto = (feito < 2.0 ? "1" : "2") + std::string(" / 2")});
}

// A panel takes its place in the form when its building starts, before the
// first panel after it in the list that is there already, so the form shows
// the list's order whatever order they start in.
void TelaEditor::mostrar_fase(FaseFrame& fase) {
  // construir_parte calls this for every part of a panel, so a panel already in the layout is left
  // where it is.
  if (fase.gerenciado()) return;
  // depois points at the panel itself and seguinte at the first placed one after it. With panels 1
  // and 4 placed, starting 2 finds 4 and goes before it. If no later panel is placed, antes stays
  // null and the panel goes last. The end test also keeps std::next from being applied to end().
  const auto depois = std::find(fases_frames_.begin(), fases_frames_.end(), &fase);
  const auto seguinte = depois == fases_frames_.end()
                            ? depois
                            : std::find_if(std::next(depois), fases_frames_.end(),
                                           [](const FaseFrame* f) { return f->gerenciado(); });
  fase.pack({.preencher = "x",
             .pady = {0, 10},
             .antes = seguinte == fases_frames_.end() ? nullptr : *seguinte});
}

// A panel whose building has begun may hold edits in the parts built; one
// not begun reads back its record as it will show it.
void TelaEditor::completar_iniciadas() {
  // salvar and pre_teste call this before they collect, so the panels they read are either whole
  // or untouched. Those with no part built are skipped, which avoids building long forms only to
  // read them.
  for (FaseFrame* fase : fases_frames_)
    if (fase->passos_feitos() > 0) fase->completar();
}

// Runs once, when the first panel is whole. Destroying the overlay also destroys the bar and label
// inside it, so the three pointers are cleared together.
void TelaEditor::finalizar_formulario() {
  overlay_carga_->destroy();
  overlay_carga_ = nullptr;
  barra_carga_ = nullptr;
  lbl_progresso_fases_ = nullptr;
  // Its parent is the scrolling area, not container_fases_, and it is packed after that container.
  // It therefore stays below the phases, including those placed later.
  kit::criar<kit::Botao>(*scroll_, kit::OpcoesBotao{.texto = t("editor.adicionar_fase"),
                                                    .fonte = kit::fonte(m_.font_botao),
                                                    .cor = "gray25",
                                                    .cor_hover = "gray30",
                                                    .raio = m_.btn_h / 4,
                                                    .altura = m_.btn_h,
                                                    .comando = [this] { adicionar_fase(); }})
      .pack({.pady = {4, 12}});
  // Opens the gate that salvar and pre_teste test; before this a press on either button does
  // nothing.
  carregado_ = true;
  after(200, [this] { atualizar_painel_config(); });
  after(1200, [this] { loop_config(); });
}

// The order of the calls is the order on the screen, as the blocks are packed from the top down.
// It also creates the widgets that campos, sincronizar_num_fases and the monitor read through
// member pointers, so those methods depend on it having run.
void TelaEditor::construir_cabecalho() {
  const Json& r = experimento_;
  const int espaco = std::max(14, m_.sh / 38);
  secao(*scroll_, t("editor.sec_identificacao"));
  entry_nome_ = &campo_entry(*scroll_, t("editor.nome"), "nome", texto_de(r, "nome"), espaco);
  entry_nome_exibido_ = &campo_entry(
      *scroll_,
      t(ambiente_ == "aula" ? "editor.nome_exibido_aluno" : "editor.nome_exibido_participante"),
      "nome_exibido", texto_de(r, "nome_exibido"), espaco);
  entry_descricao_ = &campo_textbox(*scroll_, t("editor.descricao"), "descricao",
                                    texto_de(r, "descricao"), std::max(90, m_.font_label * 7), espaco);
  construir_painel_config();

  secao(*scroll_, t("editor.sec_instrucoes"));
  label_com_ajuda(*scroll_, t("editor.sec_instrucoes"), "instrucoes", m_);
  galeria_instrucoes_ = &kit::criar<GaleriaInstrucoes>(
      *scroll_, OpcoesGaleriaInstrucoes{.texto_salvo = texto_de(r, "instrucoes"),
                                        .font_label = m_.font_label,
                                        .font_ajuda = m_.font_ajuda,
                                        .btn_h = m_.btn_h,
                                        .sh = m_.sh});
  galeria_instrucoes_->pack({.preencher = "x", .pady = {4, 8}});

  secao(*scroll_, t("editor.sec_fases"));
  auto& linha = kit::criar<kit::Quadro>(*scroll_, kit::OpcoesQuadro{.cor = "transparent"});
  linha.pack({.pady = {0, 10}, .ancora = "w"});
  kit::criar<kit::Rotulo>(linha, kit::OpcoesRotulo{.texto = t("editor.num_fases_label"),
                                                   .fonte = kit::fonte(m_.font_label),
                                                   .cor_texto = "gray75"})
      .pack({.lado = "left", .padx = {0, 10}});
  entry_num_fases_ = &kit::criar<kit::Entrada>(
      linha, kit::OpcoesEntrada{.justificar = "center",
                                .fonte = kit::fonte(m_.font_label),
                                .largura = std::max(60, m_.sh / 16)});
  entry_num_fases_->pack({.lado = "left", .padx = {0, 8}});
  // A little lower than the main buttons but at least 30: btn_h = 40 gives h = 34 and a corner
  // radius of 34 / 4 = 8, while btn_h = 32 gives 30.
  const int h = std::max(30, m_.btn_h - 6);
  kit::criar<kit::Botao>(linha, kit::OpcoesBotao{.texto = t("editor.aplicar"),
                                                 .fonte = kit::fonte(m_.font_label),
                                                 .cor = kit::CORES.primario,
                                                 .cor_hover = kit::CORES.primario_hover,
                                                 .raio = h / 4,
                                                 .largura = std::max(80, m_.sh / 12),
                                                 .altura = h,
                                                 .comando = [this] { aplicar_num_fases(); }})
      .pack({.lado = "left"});
  // Left empty here. Keeping the panels in a frame of their own lets mostrar_fase order them among
  // themselves without regard to the rest of the form.
  container_fases_ = &kit::criar<kit::Quadro>(*scroll_, kit::OpcoesQuadro{.cor = "transparent"});
  container_fases_->pack({.preencher = "x", .pady = {0, 8}});
}

// Draws a line one unit high across the form, then the title below it in capitals, so callers pass
// the title in its normal case.
void TelaEditor::secao(kit::Widget& pai, const std::string& titulo) {
  auto& quadro = kit::criar<kit::Quadro>(pai, kit::OpcoesQuadro{.cor = "transparent"});
  quadro.pack({.preencher = "x", .pady = {18, 4}});
  kit::criar<kit::Quadro>(quadro, kit::OpcoesQuadro{.cor = kit::CORES.borda, .altura = 1})
      .pack({.preencher = "x", .pady = {0, 6}});
  kit::criar<kit::Rotulo>(quadro,
                          kit::OpcoesRotulo{.texto = comum::py_upper(titulo),
                                            .fonte = kit::fonte(m_.font_label + 5, kit::Peso::negrito),
                                            .cor_texto = kit::CORES.texto_secundario})
      .pack({.lado = "left"});
}

// Stacks the label with its help above the field in a frame of its own, so pady_top spaces the
// pair as one block. The result refers to a widget that lives in pai's tree and is valid only
// while that tree exists.
kit::Entrada& TelaEditor::campo_entry(kit::Widget& pai, const std::string& label,
                                      const std::string& ajuda, const std::string& valor,
                                      int pady_top) {
  auto& quadro = kit::criar<kit::Quadro>(pai, kit::OpcoesQuadro{.cor = "transparent"});
  quadro.pack({.preencher = "x", .pady = {pady_top, 0}});
  label_com_ajuda(quadro, label, ajuda, m_);
  auto& e = kit::criar<kit::Entrada>(
      quadro, kit::OpcoesEntrada{.placeholder = label, .fonte = kit::fonte(m_.font_label), .largura = m_.entry_w});
  // An empty value is not inserted, which leaves the field to its placeholder.
  if (!valor.empty()) e.inserir(0, valor);
  e.pack({.pady = {3, 0}, .ancora = "w"});
  return e;
}

kit::CaixaTexto& TelaEditor::campo_textbox(kit::Widget& pai, const std::string& label,
                                           const std::string& ajuda, const std::string& valor,
                                           int altura, int pady_top) {
  auto& quadro = kit::criar<kit::Quadro>(pai, kit::OpcoesQuadro{.cor = "transparent"});
  quadro.pack({.preencher = "x", .pady = {pady_top, 0}});
  label_com_ajuda(quadro, label, ajuda, m_);
  // The width of 1 is only nominal: the box gets its real width from being packed with preencher
  // "x" and follows the form when it is resized.
  auto& caixa = kit::criar<kit::CaixaTexto>(
      quadro, kit::OpcoesCaixaTexto{.cor = kit::CORES.campo, .fonte = kit::fonte(m_.font_label), .largura = 1, .altura = altura});
  if (!valor.empty()) caixa.inserir("1.0", valor);
  caixa.pack({.preencher = "x", .pady = {3, 0}});
  return caixa;
}

// Sole place that shows, replaces or hides the error box; an empty text hides it.
// box_erro_visivel_ mirrors whether the box is packed, so any other code that packed or removed it
// would put the flag out of step.
void TelaEditor::mostrar_erro(const std::string& texto) {
  texto_erro_ = texto;
  if (texto.empty()) {
    if (box_erro_visivel_) box_erro_->pack_forget();
    box_erro_visivel_ = false;
    return;
  }
  // A disabled Tk text ignores insertions and deletions made by the program too, so the box must
  // be enabled for the change and disabled again afterwards.
  box_erro_->configurar({.estado = kit::Estado::normal});
  box_erro_->apagar("1.0");
  box_erro_->inserir("1.0", texto);
  box_erro_->configurar({.estado = kit::Estado::desabilitado});
  if (!box_erro_visivel_) {
    // antes puts the box ahead of the button bar in packing order, and so ahead of the form area
    // as well. Packed last instead, it would get only what the expanding form leaves over. Since
    // both go to the bottom side, the earlier one takes the edge: the box appears below the
    // buttons.
    box_erro_->pack({.lado = "bottom", .preencher = "x", .padx = 40, .pady = {0, 8}, .antes = barra_botoes_});
    box_erro_visivel_ = true;
  }
}

// --- Phase list --------------------------------------------------------------

FaseFrame& TelaEditor::nova_fase(const Json& dados) {
  // The number is taken before the push, so it is size + 1: with two panels in the list the new
  // one is 3. The panel is only registered here; it is not in the layout until mostrar_fase runs.
  auto& fase = kit::criar<FaseFrame>(*container_fases_, static_cast<int>(fases_frames_.size()) + 1,
                                     dados, *this);
  fases_frames_.push_back(&fase);
  return fase;
}

// A phase the user adds is built at once, below the panels before it.
void TelaEditor::adicionar_fase() {
  FaseFrame& fase = nova_fase(Json::object());
  // Works while saved phases are still being built too: with panel 1 shown and 2 and 3 waiting, a
  // new 4 goes right after 1, and 2 and 3 are later placed before it.
  mostrar_fase(fase);
  fase.completar();
  sincronizar_num_fases();
  pedir_atualizacao_config();
}

void TelaEditor::remover_fase(FaseFrame& fase) {
  // At least one panel stays in the list, so a request to remove the last one is ignored.
  if (fases_frames_.size() <= 1) return;
  // The pointer leaves the list before the panel is destroyed, so code that walks fases_frames_
  // does not meet a dead one. The rest are then renumbered from 1: removing 2 of 4 turns the old 3
  // and 4 into 2 and 3.
  std::erase(fases_frames_, &fase);
  fase.destroy();
  for (size_t i = 0; i < fases_frames_.size(); ++i) fases_frames_[i]->atualizar_indice(static_cast<int>(i) + 1);
  sincronizar_num_fases();
  pedir_atualizacao_config();
}

void TelaEditor::aplicar_num_fases() {
  // On failure erro is a translation key, which t turns into the message; the panels and the typed
  // text are left as they were.
  const ed::LeituraNumFases leitura = ed::ler_num_fases(entry_num_fases_->obter());
  if (!leitura.numero) {
    mostrar_erro(t(std::string(leitura.erro)));
    return;
  }
  mostrar_erro("");
  const size_t n = static_cast<size_t>(*leitura.numero);
  while (fases_frames_.size() < n) adicionar_fase();
  // Panels go from the end, so the remaining ones keep their numbers and need no renumbering: 5
  // panels with n = 3 lose 5, then 4, along with whatever was typed in them. The second condition
  // keeps one panel even for n = 0. This path asks for no monitor refresh; the next tick of
  // loop_config drops the surplus cards.
  while (fases_frames_.size() > n && fases_frames_.size() > 1) {
    FaseFrame* ultima = fases_frames_.back();
    fases_frames_.pop_back();
    ultima->destroy();
  }
  sincronizar_num_fases();
}

void TelaEditor::sincronizar_num_fases() {
  // The field exists only once the header has been built.
  if (!entry_num_fases_) return;
  entry_num_fases_->apagar(0);
  entry_num_fases_->inserir(0, std::to_string(fases_frames_.size()));
}

// --- Configuration monitor -----------------------------------------------------

void TelaEditor::construir_painel_config() {
  secao(*scroll_, t("editor.sec_config_monitor"));
  lbl_config_total_ = &kit::criar<kit::Rotulo>(
      *scroll_, kit::OpcoesRotulo{.texto = "", .fonte = kit::fonte(m_.font_ajuda), .cor_texto = kit::CORES.texto_apagado});
  lbl_config_total_->pack({.padx = std::max(30, m_.sh / 20), .pady = {0, 4}, .ancora = "w"});
  painel_config_ = &kit::criar<kit::Quadro>(*scroll_, kit::OpcoesQuadro{.cor = "transparent"});
  painel_config_->pack({.preencher = "x", .padx = std::max(20, m_.sh / 22), .pady = {0, 16}});
  cards_config_.clear();
  // Refits the cards' wrapping when the panel's width changes. The event gives pixels while quebra
  // is set in unscaled units, hence the division: a width of 612 gives 612 - 12 - 2 = 598 at scale
  // 1 and 398 at scale 1.5. The bound of 1 covers a panel still too narrow to hold text.
  painel_config_->bind("<Configure>", [this](const tk::Evento& e) {
    // The line's margins: 2 px beside the card, 4 px inside its rounded fill.
    const int quebra =
        std::max(1, static_cast<int>((e.largura - 2 * (2 + 4) - 2) / kit::fator_escala()));
    // New wrapping can change the cards' height and so raise another of these events; stopping on
    // an equal value keeps that from going round. The stored value also serves cards created
    // later.
    if (quebra == quebra_config_) return;
    quebra_config_ = quebra;
    for (const auto& [k, card] : cards_config_) card->configurar({.quebra = quebra});
  });
}

// The short delay lets the handler that changed the phases finish first. Requests are not merged:
// three in a row give three refreshes.
void TelaEditor::pedir_atualizacao_config() {
  after(50, [this] { atualizar_painel_config(); });
}

// Brings the cards in line with the panels: surplus cards go, existing ones get new text and
// missing ones are created. It runs from timers, so it first checks that the panel was built and
// still exists.
void TelaEditor::atualizar_painel_config() {
  if (!painel_config_ || !painel_config_->existe()) return;
  const size_t n = fases_frames_.size();
  lbl_config_total_->configurar({.texto = ed::texto_total_fases(n)});
  // erase returns the iterator that follows the removed card, so the loop advances by hand only
  // when nothing was erased.
  for (auto it = cards_config_.begin(); it != cards_config_.end();) {
    if (it->first > static_cast<int>(n)) {
      it->second->destroy();
      it = cards_config_.erase(it);
    } else {
      ++it;
    }
  }
  for (size_t i = 0; i < n; ++i) {
    const int k = static_cast<int>(i) + 1;
    const std::string linha = ed::resumir_fase(k, fases_frames_[i]->coletar());
    // Cards belong to positions, not to panels: after phase 2 is removed, card 2 is kept and
    // simply shows the phase that moved up. Reusing the label avoids rebuilding widgets at every
    // tick.
    if (auto it = cards_config_.find(k); it != cards_config_.end()) {
      it->second->configurar({.texto = linha});
      continue;
    }
    auto& card = kit::criar<kit::Rotulo>(
        *painel_config_,
        kit::OpcoesRotulo{.texto = linha,
                          .fonte = kit::Fonte{.familia = "Courier New", .tamanho = m_.font_ajuda},
                          .ancora = "w",
                          .justificar = "left",
                          .quebra = quebra_config_,
                          .cor = k % 2 ? "gray20" : "gray17",
                          .raio = 4});
    // Keys run without gaps from 1, so a card that is missing comes after those already there and
    // packing it last is the right place.
    card.pack({.preencher = "x", .padx = 2, .pady = {0, 2}, .ipady = 3});
    cards_config_[k] = &card;
  }
}

// The timer is set again even when the refresh is skipped; otherwise one tick during scrolling
// would end the monitor for good.
void TelaEditor::loop_config() {
  if (!scrolling_) atualizar_painel_config();
  after(1000, [this] { loop_config(); });
}

void TelaEditor::on_scroll() {
  scrolling_ = true;
  // Restarts the wait at every wheel turn, so the refresh comes 350 ms after the last one: turns
  // at 0, 100 and 200 ms give a single refresh at 550 ms. Ticks of loop_config in between find
  // scrolling_ set and do no work.
  tk::cancelar(scroll_timer_);
  scroll_timer_ = after(350, [this] {
    scrolling_ = false;
    scroll_timer_ = {};
    atualizar_painel_config();
  });
}

std::vector<std::string> TelaEditor::textos_monitor() const {
  // Gives what the cards show now, which can lag behind the form until the next refresh.
  std::vector<std::string> r;
  for (const auto& [k, card] : cards_config_) r.push_back(card->texto());
  return r;
}

// Valid only after the header has been built, since the label does not exist before; the reference
// lives no longer than the label.
const std::string& TelaEditor::texto_total_config() const { return lbl_config_total_->texto(); }

// --- Saving and pre-test ------------------------------------------------------------

std::vector<ed::PainelColetado> TelaEditor::coletar_paineis() const {
  std::vector<ed::PainelColetado> r;
  for (const FaseFrame* f : fases_frames_) r.push_back({f->indice(), f->coletar()});
  return r;
}

ed::CamposExperimento TelaEditor::campos() const {
  // The order must match the fields of CamposExperimento: the four are strings, so a swapped pair
  // would still compile and store texts under the wrong keys.
  return {entry_nome_->obter(), entry_nome_exibido_->obter(), entry_descricao_->obter(),
          galeria_instrucoes_->get_texto()};
}

// The panels are collected once, and both the check and the record use that same list, so what is
// written is what was checked.
void TelaEditor::salvar() {
  if (!carregado_ || saindo_) return;
  completar_iniciadas();
  const std::vector<ed::PainelColetado> paineis = coletar_paineis();
  const std::string problemas = ed::verificar(entry_nome_->obter(), paineis, ed::Verificacao::salvar);
  if (!problemas.empty()) {
    mostrar_erro(problemas);
    return;
  }
  std::vector<Json> fases;
  for (const auto& p : paineis) fases.push_back(p.fase);
  dados::Gerenciador loja({PASTA_DADOS(), PASTA_FIGURAS()});
  const ed::ResultadoGravacao r = gravacao_.gravar(loja, ed::registro_experimento(campos(), fases));
  // Also clears problems left from an earlier press when erro is empty. Leaving depends on
  // r.registro: without a stored record the screen stays open with its edits.
  mostrar_erro(r.erro);
  if (r.registro) sair_com_overlay(t("editor.salvando"));
}

// Follows the same path as salvar but writes nothing to the store: the trial record goes to the
// session, which the next screen reads.
void TelaEditor::pre_teste() {
  if (!carregado_ || saindo_) return;
  completar_iniciadas();
  const std::vector<ed::PainelColetado> paineis = coletar_paineis();
  const std::string problemas =
      ed::verificar(entry_nome_->obter(), paineis, ed::Verificacao::pre_teste);
  mostrar_erro(problemas);
  if (!problemas.empty()) return;
  std::vector<Json> fases;
  for (const auto& p : paineis) fases.push_back(p.fase);
  EstadoSessao& sessao = app.sessao();
  // The session must be filled before navegar. experimento_ is the record the editor was opened
  // with, so the trial takes its identity from there and its contents from the form.
  sessao.experimento = ed::registro_pre_teste(campos(), fases, experimento_);
  sessao.pre_teste = true;
  sessao.pre_teste_origem = "editor";
  app.navegar("instrucoes");  // destroys this screen: nothing of it is touched after
}

// --- Leaving ------------------------------------------------------------------------

void TelaEditor::confirmar_cancelar() {
  if (saindo_) return;
  const int sh = m_.sh, sw = m_.sw;
  const int font_titulo = std::max(18, sh / 42);
  const int font_botao = std::max(13, sh / 62);
  const int btn_h = std::max(36, sh / 24);
  const int btn_w = std::max(120, sh / 8);
  const int w = std::max(380, sw / 5);
  const int h = std::max(160, sh / 7);

  // Put back as found: a maximised window was never on top.
  const bool no_topo = app.sempre_no_topo();
  app.sempre_no_topo(false);
  auto& dialogo = kit::criar<kit::JanelaDialogo>(app.janela());
  dialogo.titulo("");
  dialogo.redimensionavel(false, false);
  // Centres the dialog. On a 1920 x 1080 screen w = max(380, 384) = 384 and h = max(160, 154) =
  // 160, which puts it at (768, 460).
  dialogo.geometria(w, h, (sw - w) / 2, (sh - h) / 2);
  kit::JanelaDialogo* dlg = &dialogo;
  dialogo.capturar();
  dialogo.sempre_no_topo(true);
  kit::criar<kit::Rotulo>(dialogo, kit::OpcoesRotulo{.texto = t("editor.sair_sem_salvar"),
                                                     .fonte = kit::fonte(font_titulo, kit::Peso::negrito),
                                                     .cor_texto = kit::CORES.texto})
      .pack({.pady = {std::max(24, sh / 30), std::max(20, sh / 35)}});
  auto& botoes = kit::criar<kit::Quadro>(dialogo, kit::OpcoesQuadro{.cor = "transparent"});
  botoes.pack();
  // nao works through the application context instead of this, because the dialog is a child of
  // the main window and can outlast the screen.
  Contexto* raiz = &app;
  auto nao = [dlg, raiz, no_topo] {
    dlg->destroy();
    raiz->sempre_no_topo(no_topo);
  };
  // The dialog belongs to the root window, so its buttons reach the screen
  // only while the screen still lives.
  tk::Vida vida_tela = vida();
  auto sim = [this, dlg, raiz, no_topo, vida_tela] {
    dlg->destroy();
    raiz->sempre_no_topo(no_topo);
    if (vida_tela.viva()) sair_com_overlay(t("editor.saindo"));
  };
  auto& b_nao = kit::criar<kit::Botao>(botoes, kit::OpcoesBotao{.texto = t("comum.cancelar"),
                                                                .fonte = kit::fonte(font_botao),
                                                                .cor = "gray20",
                                                                .cor_hover = "gray30",
                                                                .raio = btn_h / 4,
                                                                .largura = btn_w,
                                                                .altura = btn_h,
                                                                .comando = nao});
  b_nao.pack({.lado = "left", .padx = {0, 12}});
  auto& b_sim = kit::criar<kit::Botao>(botoes, kit::OpcoesBotao{.texto = t("comum.confirmar"),
                                                                .fonte = kit::fonte(font_botao),
                                                                .cor = kit::CORES.perigo_hover,
                                                                .cor_hover = kit::CORES.perigo,
                                                                .raio = btn_h / 4,
                                                                .largura = btn_w,
                                                                .altura = btn_h,
                                                                .comando = sim});
  b_sim.pack({.lado = "left"});
  // Leaving loses the changes: the keys' default is to stay.
  dialogo.botao_padrao(b_nao);
  dialogo.botao_cancelar(b_nao);
  // Closing the dialog from its frame must go through nao as well; destroying it alone would leave
  // the main window without the on-top state it had before.
  dialogo.protocolo("WM_DELETE_WINDOW", nao);
}

// Common way out after a save and after a confirmed cancel. saindo_ is set first, so further
// presses on save, pre-test or cancel return at once while the panels are taken down.
void TelaEditor::sair_com_overlay(const std::string& mensagem) {
  saindo_ = true;
  // Stops a pending building step, so no part gets built on panels that are about to be destroyed.
  tk::cancelar(construcao_);
  auto& overlay = kit::criar<kit::Quadro>(*this, kit::OpcoesQuadro{.cor = kit::CORES.veu});
  overlay.place({.x = 0, .y = 0, .rellargura = 1.0, .relaltura = 1.0});
  overlay.lift();
  auto& cartao =
      kit::criar<kit::Quadro>(overlay, kit::OpcoesQuadro{.cor = kit::CORES.cartao, .raio = 16});
  cartao.place({.relx = 0.5, .rely = 0.5, .ancora = "center"});
  kit::criar<kit::Rotulo>(cartao, kit::OpcoesRotulo{.texto = mensagem,
                                                    .fonte = kit::fonte(std::max(16, m_.sh / 50), kit::Peso::negrito),
                                                    .cor_texto = kit::CORES.texto_claro})
      .pack({.padx = 48, .pady = {28, 14}});
  // A copy, because destruir_proxima shrinks fases_frames_ as it goes; the index and the bar's
  // total need a list that keeps its length.
  std::vector<FaseFrame*> fases = fases_frames_;
  auto& barra = kit::criar<kit::BarraProgresso>(
      cartao, kit::OpcoesBarraProgresso{.largura = std::max(360, m_.sw / 5),
                                        .altura = std::max(22, m_.sh / 42),
                                        .modo = fases.empty() ? kit::ModoProgresso::indeterminado
                                                              : kit::ModoProgresso::determinado});
  barra.pack({.padx = 48, .pady = {0, 28}});
  if (fases.empty()) {
    barra.iniciar();
  } else {
    barra.definir(0);
  }
  kit::BarraProgresso* b = &barra;
  // The pause lets the overlay appear before the first panel's destruction occupies the event
  // loop.
  after(60, [this, fases = std::move(fases), b]() mutable { destruir_proxima(std::move(fases), 0, b); });
}

// Destroys one panel per timer, so the bar can repaint between them, and moves the list along from
// call to call. When idx reaches the end, which for an empty list is the first call, it goes on to
// the experiments screen.
void TelaEditor::destruir_proxima(std::vector<FaseFrame*> fases, size_t idx, kit::BarraProgresso* barra) {
  if (idx < fases.size()) {
    // The panel leaves the list first, so the monitor never meets it freed.
    FaseFrame* fase = fases[idx];
    // erase returns how many entries it removed. A panel no longer in the list was destroyed by
    // whoever took it out, so a count of 0 prevents a second destroy on a dead pointer.
    if (std::erase(fases_frames_, fase)) fase->destroy();
    // Counts the panel just handled: with 4 panels the bar goes 0.25, 0.5, 0.75, 1.0. The size
    // must be read before the list is moved into the next timer's callback.
    barra->definir(static_cast<double>(idx + 1) / static_cast<double>(fases.size()));
    after(5, [this, fases = std::move(fases), idx, barra]() mutable {
      destruir_proxima(std::move(fases), idx + 1, barra);
    });
    return;
  }
  // Comes last because changing screens destroys this one; no member may be used after it.
  app.navegar("experimentos");
}

}  // namespace vorelian::telas
