// The text library panel (see galeria_instrucoes.h). Every change of what
// the list shows ends in atualizar_lista(), which rebuilds the sidebar and
// every row from the disk.
#include "telas/galerias/galeria_instrucoes.h"

#include <algorithm>
#include <ctime>
#include <system_error>

#include "comum/arquivo.h"
#include "comum/python.h"
#include "dados/biblioteca_pastas.h"
#include "dados/textos_biblioteca.h"
#include "plataforma/kit/tema.h"
#include "plataforma/tk/dialogos.h"
#include "plataforma/tk/interpretador.h"
#include "telas/quadro/i18n.h"
#include "telas/quadro/motivos.h"
#include "telas/quadro/recursos_editor.h"

namespace vorelian::telas {

namespace fs = std::filesystem;

// Builds and runs a panel that browses a folder of text files and keeps one text in memory as the
// current text. Two pieces of state steer it: subpasta_atual_ decides which folder is listed and
// receives new files, and texto_atual_ feeds the preview and get_texto(). Import, create, delete
// and restore change the disk first and redraw the list afterwards, while changes to the current
// text only call atualizar_previa(). Both editor dialogs are children of the root window, not of
// the panel, so their buttons test a vida() token before they touch a member.
GeometriaDialogo geometria_editor_texto(int w, int x, int y, int hs) {
  GeometriaDialogo g{};
  g.largura = std::min(700, w - 80);
  g.altura = std::min(500, hs - 200);
  g.x = x + (w - g.largura) / 2;
  // A quarter of the spare height goes above the dialog, so it sits high over the root window.
  // With w = 1000, x = 100, y = 50 and hs = 768 the size is 700 x 500, x is 100 + 300 / 2 = 250
  // and y is 50 + 268 / 4 = 117.
  g.y = y + (hs - g.altura) / 4;
  return g;
}

// The size is capped at 800 x 560 and otherwise leaves 100 pixels free in each direction. A 1366 x
// 768 screen gives 800 x 560 at (283, 104); an 800 x 600 screen gives 700 x 500 at (50, 50).
GeometriaDialogo geometria_editor_arquivo(int ws, int hs) {
  GeometriaDialogo g{};
  g.largura = std::min(800, ws - 100);
  g.altura = std::min(560, hs - 100);
  g.x = (ws - g.largura) / 2;
  g.y = (hs - g.altura) / 2;
  return g;
}

namespace {

// Overwrites the colour and corner radius whatever the host passed and keeps its other frame
// options. It is a free function because it runs for the base class, before any member of the
// panel exists.
kit::OpcoesQuadro opcoes_painel(kit::OpcoesQuadro o) {
  o.cor = kit::CORES.painel;
  o.raio = 8;
  return o;
}

fs::path raiz_de(const fs::path& pasta) {
  return pasta.empty() ? PASTA_INSTRUCOES() : pasta;
}

}  // namespace

// The order of the body matters: the recycle folder, and with it the root, must exist before the
// first listing, and construir() must have made sidebar_ and area_lista_ before atualizar_lista()
// uses them.
GaleriaInstrucoes::GaleriaInstrucoes(kit::Widget& parent, OpcoesGaleriaInstrucoes opcoes)
    : kit::Quadro(parent, opcoes_painel(opcoes.quadro)),
      pasta_raiz_(raiz_de(opcoes.pasta)),
      font_label_(opcoes.font_label),
      font_ajuda_(opcoes.font_ajuda),
      btn_h_(opcoes.btn_h),
      sh_(opcoes.sh) {
  fs::create_directories(pasta_raiz_ / LIXEIRA);
  construir();
  atualizar_lista();
  if (!opcoes.texto_salvo.empty()) {
    // The saved text comes from the host and may be longer than the limit, so it is cut here just
    // as a file is in usar().
    texto_atual_ = dados::cortar_linhas(opcoes.texto_salvo, LIMITE_LINHAS);
    atualizar_previa();
  }
}

std::string GaleriaInstrucoes::get_texto() const {
  // Trims a copy on the way out; texto_atual_ keeps its outer blank space, because usar() stores a
  // file's lines without trimming them.
  return comum::py_strip(texto_atual_);
}

// Creates the fixed widgets once: the bar, the sidebar beside the list, and the preview box below.
// Later refreshes replace the sidebar entries and the rows but keep these containers, so the raw
// pointers stored here stay usable while the panel lives.
void GaleriaInstrucoes::construir() {
  const int sh = sh_;
  auto& barra = barra_galeria(*this, t("editor.instrucoes_disponiveis"), font_ajuda_);
  // The floors keep controls usable on low screens: with sh = 768, sh / 40 is 19 and the height
  // becomes 24, while sh = 1080 gives 27.
  const int h = std::max(24, sh / 40);
  auto botao = [&](const char* chave, int largura, const char* cor, const char* hover,
                   std::function<void()> comando, kit::Margem padx) -> kit::Botao* {
    auto& b = botao_galeria(barra, t(chave), {largura, h, font_ajuda_, cor, hover},
                            std::move(comando));
    // Packing to the right places each new button to the left of the one before, so the calls
    // below run from the rightmost button, import, to the leftmost, new subfolder.
    b.pack({.lado = "right", .padx = padx, .pady = 6});
    return &b;
  };
  btn_importar_ = botao("editor.importar_instrucao", std::max(80, sh / 12), kit::CORES.acao,
                        kit::CORES.acao_hover, [this] { importar(); }, 8);
  btn_nova_ = botao("editor.nova_instrucao", std::max(110, sh / 9), kit::CORES.ferramenta_clara,
                    kit::CORES.ferramenta_clara_hover, [this] { nova_instrucao(); }, {0, 4});
  // The recycle folder is opened like any subfolder; atualizar_lista() recognises it by its name
  // and gives its rows other buttons.
  btn_lixeira_ =
      botao("editor.lixeira_fig", std::max(70, sh / 14), kit::CORES.neutro, kit::CORES.perigo,
            [this] { selecionar_subpasta(std::string(LIXEIRA)); }, {0, 4});
  btn_subpasta_ = botao("editor.nova_subpasta", std::max(90, sh / 10), kit::CORES.ferramenta,
                        kit::CORES.ferramenta_hover, [this] { nova_subpasta(); }, {0, 4});

  auto& corpo = kit::criar<kit::Quadro>(*this, kit::OpcoesQuadro{.cor = kit::TRANSPARENTE});
  corpo.pack({.preencher = "both", .expandir = true, .padx = 6, .pady = 6});
  const int barra_w = std::max(20, sh / 45);
  auto& sidebar = kit::criar<ScrollRapido>(corpo, kit::OpcoesQuadroRolavel{
                                                      .cor = kit::CORES.barra,
                                                      .raio = 6,
                                                      .largura = std::max(90, sh / 10),
                                                      .largura_barra = barra_w});
  sidebar.pack({.lado = "left", .preencher = "y", .padx = {0, 6}});
  sidebar_ = std::make_unique<SidebarPastas>(sidebar, font_ajuda_, std::string(LIXEIRA),
                                             [this](const std::string& p) { selecionar_subpasta(p); });
  // Parent of every row and of the empty-folder notice. It is packed after the sidebar and
  // expands, so it takes the width the sidebar leaves.
  area_lista_ = &kit::criar<ScrollRapido>(corpo, kit::OpcoesQuadroRolavel{
                                                     .cor = kit::CORES.area,
                                                     .raio = 6,
                                                     .altura = std::max(120, sh / 6),
                                                     .largura_barra = barra_w});
  area_lista_->pack({.lado = "left", .preencher = "both", .expandir = true});

  kit::criar<kit::Quadro>(*this, kit::OpcoesQuadro{.cor = kit::CORES.regra, .altura = 1})
      .pack({.preencher = "x", .padx = 6, .pady = {4, 0}});
  auto& caixa =
      kit::criar<kit::Quadro>(*this, kit::OpcoesQuadro{.cor = kit::CORES.linha, .raio = 6});
  caixa.pack({.preencher = "x", .padx = 6, .pady = 6});
  auto& cabecalho = kit::criar<kit::Quadro>(caixa, kit::OpcoesQuadro{.cor = kit::TRANSPARENTE});
  cabecalho.pack({.preencher = "x", .padx = 8, .pady = {6, 4}});
  kit::criar<kit::Rotulo>(cabecalho,
                          kit::OpcoesRotulo{.texto = t("editor.visualizacao_instrucao"),
                                            .fonte = kit::fonte(font_ajuda_, kit::Peso::negrito),
                                            .cor_texto = kit::CORES.texto_secundario})
      .pack({.lado = "left"});
  btn_editar_ = &kit::criar<kit::Botao>(
      cabecalho, kit::OpcoesBotao{.texto = t("editor.editar_texto_instrucao"),
                                  .fonte = kit::fonte(font_ajuda_),
                                  .cor = kit::CORES.acao,
                                  .cor_hover = kit::CORES.acao_hover,
                                  .raio = h / 4,
                                  .largura = std::max(100, sh / 10),
                                  .altura = h,
                                  .comando = [this] { abrir_editor_texto(); }});
  btn_editar_->pack({.lado = "right"});
  // Starts blank and is filled by atualizar_previa(), which is why the pointer is kept.
  lbl_previa_ = &kit::criar<kit::Rotulo>(caixa, kit::OpcoesRotulo{.texto = "",
                                                                  .fonte = kit::fonte(font_label_),
                                                                  .ancora = "nw",
                                                                  .justificar = "left",
                                                                  .quebra = 600,
                                                                  .cor_texto = "gray75"});
  lbl_previa_->pack({.padx = 10, .pady = {0, 8}, .ancora = "w"});
}

// Has to follow every assignment to texto_atual_, since nothing else updates the label. When
// previa_texto() yields no value, the "no instruction" text is shown instead.
void GaleriaInstrucoes::atualizar_previa() {
  lbl_previa_->configurar(
      {.texto = dados::previa_texto(texto_atual_).value_or(t("editor.sem_instrucao"))});
}

// ---------------------------------------------------------------- folders

fs::path GaleriaInstrucoes::pasta_atual() const {
  // The empty name stands for the root itself. It is tested apart because joining a path with an
  // empty name would add a trailing separator.
  return subpasta_atual_.empty() ? pasta_raiz_ : pasta_raiz_ / subpasta_atual_;
}

fs::path GaleriaInstrucoes::caminho_completo(const std::string& arquivo) const {
  return pasta_atual() / arquivo;
}

// Shared by the sidebar, the recycle button and nova_subpasta(). The name must be set before the
// refresh, which reads it both to mark the sidebar entry and to find the folder to list.
void GaleriaInstrucoes::selecionar_subpasta(const std::string& sub) {
  subpasta_atual_ = sub;
  atualizar_lista();
}

void GaleriaInstrucoes::nova_subpasta() {
  // Without a name from criar_subpasta() the selection and the list stay as they are; with one,
  // the panel moves straight into the new folder.
  if (std::optional<std::string> nome = criar_subpasta(*this, pasta_raiz_)) {
    selecionar_subpasta(*nome);
  }
}

// ---------------------------------------------------------------- list

void GaleriaInstrucoes::atualizar_lista() {
  sidebar_->atualizar(dados::listar_subpastas(pasta_raiz_, LIXEIRA), subpasta_atual_);
  // Destroying a row's frame takes its labels and buttons with it, so the pointers held in linhas_
  // go stale at this point and both vectors are emptied together.
  for (kit::Quadro* q : quadros_linhas_) q->destroy();
  quadros_linhas_.clear();
  linhas_.clear();
  if (aviso_) aviso_->destroy();
  // Reset even when rows follow: aviso() must then return nullptr, and the next refresh must not
  // destroy the same label twice.
  aviso_ = nullptr;

  const bool lixeira = subpasta_atual_ == LIXEIRA;
  // A listing that yields no value is treated like an empty folder, so the user gets the notice
  // and not an error.
  const std::vector<std::string> arquivos =
      dados::listar_arquivos(pasta_atual(), EXTS_TXT).value_or(std::vector<std::string>{});
  if (arquivos.empty()) {
    aviso_ = &kit::criar<kit::Rotulo>(
        *area_lista_,
        kit::OpcoesRotulo{.texto = t(lixeira ? "editor.lixeira_instrucao_vazia"
                                             : "editor.sem_instrucoes_pasta"),
                          .fonte = kit::fonte(font_ajuda_),
                          .justificar = "center",
                          .cor_texto = kit::CORES.texto_dica});
    aviso_->pack({.padx = 20, .pady = 20});
    // Leaves linhas_ empty, so a notice and rows never exist side by side.
    return;
  }
  for (const std::string& arquivo : arquivos) adicionar_linha(arquivo, lixeira);
}

// Appends one row to the list. The file's full path is worked out now and copied into the button
// commands, so each button acts on the file it was drawn for without consulting the selected
// folder again.
void GaleriaInstrucoes::adicionar_linha(const std::string& arquivo, bool lixeira) {
  const int btn_w = std::max(70, sh_ / 13);
  const int btn_h = std::max(28, sh_ / 35);
  // The extra width is for the "delete for good" button alone. With sh = 768 the three sizes fall
  // back to their floors of 70, 28 and 150; with sh = 1080 they are 83, 30 and 180.
  const int btn_xl = std::max(150, sh_ / 6);
  const fs::path caminho = caminho_completo(arquivo);
  // The file is read again for each row on every refresh, so a preview line follows the disk, and
  // a refresh costs more as the folder fills up.
  const std::string previa = dados::linha_previa(dados::ler_arquivo(caminho));

  auto& linha = kit::criar<kit::Quadro>(*area_lista_, kit::OpcoesQuadro{.cor = kit::CORES.linha, .raio = 6});
  linha.pack({.preencher = "x", .padx = 4, .pady = 3});
  // Registered so that the next atualizar_lista() can destroy it; a row left out would stay on
  // screen beside the new ones.
  quadros_linhas_.push_back(&linha);
  auto& info = kit::criar<kit::Quadro>(linha, kit::OpcoesQuadro{.cor = kit::TRANSPARENTE});
  info.pack({.lado = "left", .preencher = "x", .expandir = true, .padx = 8, .pady = 6});
  kit::criar<kit::Rotulo>(info, kit::OpcoesRotulo{.texto = arquivo,
                                                  .fonte = kit::fonte(font_ajuda_, kit::Peso::negrito),
                                                  .ancora = "w",
                                                  .cor_texto = kit::CORES.texto})
      .pack({.ancora = "w"});
  // Stays null when the file gives no preview line, and readers of Linha::previa have to allow for
  // that.
  kit::Rotulo* lbl = nullptr;
  if (!previa.empty()) {
    // Two points smaller than the file name but never below 9: the default 11 gives 9, and 10 also
    // gives 9.
    lbl = &kit::criar<kit::Rotulo>(info, kit::OpcoesRotulo{.texto = previa,
                                                           .fonte = kit::fonte(std::max(9, font_ajuda_ - 2)),
                                                           .ancora = "w",
                                                           .cor_texto = kit::CORES.texto_apagado});
    lbl->pack({.ancora = "w"});
  }
  auto& botoes = kit::criar<kit::Quadro>(linha, kit::OpcoesQuadro{.cor = kit::TRANSPARENTE});
  botoes.pack({.lado = "right", .padx = 8, .pady = 6});
  auto botao = [&](const char* chave, EstiloBotao estilo, std::function<void()> comando,
                   kit::Margem padx) -> kit::Botao* {
    auto& b = botao_galeria(botoes, t(chave), estilo, std::move(comando));
    b.pack({.lado = "left", .padx = padx});
    return &b;
  };
  Linha l{arquivo, lbl, nullptr, nullptr};
  if (lixeira) {
    // Every command captures caminho by value, because the local is gone by the time a button is
    // pressed.
    l.primeiro = botao("editor.restaurar_fig",
                       {btn_w, btn_h, font_ajuda_, kit::CORES.neutro, kit::CORES.acao},
                       [this, caminho] { restaurar(caminho); }, {0, 6});
    l.segundo = botao(
        "editor.excluir_perm_fig",
        {btn_xl, btn_h, font_ajuda_, kit::CORES.discreto, kit::CORES.perigo,
         kit::CORES.texto_apagado},
        [this, caminho] { excluir_permanente(caminho); }, 0);
  } else {
    l.primeiro = botao("editor.usar_instrucao",
                       {btn_w, btn_h, font_ajuda_, kit::CORES.sucesso, kit::CORES.sucesso_hover},
                       [this, caminho] { usar(caminho); }, {0, 6});
    l.segundo = botao(
        "editor.excluir_instrucao",
        {btn_w, btn_h, font_ajuda_, kit::CORES.discreto, kit::CORES.perigo,
         kit::CORES.texto_apagado},
        [this, caminho] { excluir(caminho); }, 0);
  }
  // Stored last, since the vector keeps a copy: button pointers set on l after this would not
  // reach it.
  linhas_.push_back(l);
}

// ---------------------------------------------------------------- files

void GaleriaInstrucoes::avisar_ilegivel(const fs::path& caminho, const std::string& motivo) {
  const std::string mensagem = t("editor.texto_ilegivel", {{"nome", caminho.filename().string()},
                                                           {"motivo", motivo}});
  // A named local, so that it lasts until the message box has closed.
  JanelaSolta solta(*this);
  // The box's parent is the window that contains the panel, looked up through Tk. The this-> is
  // needed because the parameter caminho hides the widget's method of the same name.
  tk::dialogos().mensagem({.titulo = "Vorelian",
                           .mensagem = mensagem,
                           .icone = tk::Icone::erro,
                           .pai = tk::Widget(tk::chamar("winfo", "toplevel", this->caminho()).texto())});
}

// Only the text in memory changes, not the folder, so the preview is redrawn and the list is not.
void GaleriaInstrucoes::usar(const fs::path& caminho) {
  const dados::LeituraTexto lido = dados::ler_texto(caminho);
  if (!lido.ok()) {
    // The current text stays: an unreadable file must not wipe it.
    avisar_ilegivel(caminho, lido.erro);
    return;
  }
  texto_atual_ = dados::cortar_linhas(lido.texto, LIMITE_LINHAS);
  atualizar_previa();
}

void GaleriaInstrucoes::importar() {
  const tk::Vida viva = vida();  // the chooser runs the event loop
  // Declared outside the block so the chosen paths outlive solta, which should cover the chooser
  // only.
  std::vector<std::string> escolhidos;
  {
    JanelaSolta solta(*this);
    escolhidos = tk::dialogos().abrir_arquivos(
        {.titulo = "Selecionar arquivos de instrução",
         .tipos = {{"Texto", {"*.txt", "*.md", "*.rtf", "*.docx"}}, {"Todos", {"*.*"}}}});
  }
  // The token is tested first because everything below uses members. An empty choice ends here
  // too, without a refresh.
  if (!viva.viva() || escolhidos.empty()) return;
  // Each file is taken or reported on its own: one that fails stops nothing.
  std::vector<std::string> problemas;
  // Read once, after the chooser has closed, so all files of one import go to the same folder.
  const fs::path destino = pasta_atual();
  for (const std::string& origem : escolhidos) {
    const std::string nome = comum::nome_base(origem);
    // Creating the folder is inside the try as well, so its failure is reported per file like a
    // failed copy. If a.txt is copied, b.txt throws and the name c.txt is taken, problemas gets a
    // line for b.txt only, plus one for a.txt if it cannot be read as text.
    try {
      fs::create_directories(destino);
      // A taken name is skipped: the file already there keeps its content.
      if (!dados::copiar_sem_substituir(origem, destino / nome)) continue;
    } catch (const std::exception& erro) {
      problemas.push_back(
          t("editor.importar_texto_recusado", {{"nome", nome}, {"motivo", motivo_do_erro(erro)}}));
      continue;
    }
    // Taken, but the panel would show it empty: say so now.
    if (const dados::LeituraTexto lido = dados::ler_texto(destino / nome); !lido.ok())
      problemas.push_back(
          t("editor.importar_texto_ilegivel", {{"nome", nome}, {"motivo", lido.erro}}));
  }
  // Runs before the report, so the files that were taken are already listed while the user reads
  // about the others.
  atualizar_lista();
  if (problemas.empty()) return;
  std::string lista;
  // The line break goes before every entry but the first, so two problems give "• a\n• b" with no
  // blank line at either end.
  for (const std::string& p : problemas) lista += (lista.empty() ? "• " : "\n• ") + p;
  avisar_erro(*this, lista);
}

// Two checks come before anything is written: the user may give no answer, and nome_novo_texto()
// may yield no file name for the answer given.
void GaleriaInstrucoes::nova_instrucao() {
  const std::optional<std::string> resposta =
      pedir_nome(*this, t("editor.nova_instrucao"), t("editor.nova_instrucao_msg"));
  if (!resposta) return;
  const std::optional<std::string> nome = dados::nome_novo_texto(*resposta);
  if (!nome) return;
  const fs::path caminho = pasta_atual() / *nome;
  (void)comum::criar_novo(caminho, "");  // an existing file opens unchanged
  // editar() builds the dialog and returns without waiting for it to close, so the refresh below
  // lists the new file at once. Save refreshes again, which brings its preview line up to date.
  editar(caminho);
  atualizar_lista();
}

// Edits a file on disk and leaves texto_atual_ alone: a text already in use does not change when
// its file is saved.
void GaleriaInstrucoes::editar(const fs::path& caminho) {
  const dados::LeituraTexto lido = dados::ler_texto(caminho);
  if (!lido.ok()) {
    // Opening it would show an empty box and Save would overwrite the file.
    avisar_ilegivel(caminho, lido.erro);
    return;
  }
  kit::JanelaBase* raiz = janela_de(*this);
  if (!raiz) return;
  // The root gives up its always-on-top state while the dialog is open, and fechar gives it back.
  // The close box, Cancel and Save all go through fechar for that reason.
  raiz->sempre_no_topo(false);
  auto& dlg = kit::criar<kit::JanelaDialogo>(*raiz);
  dlg.sempre_no_topo(true);
  const std::string nome = caminho.filename().string();
  dlg.titulo("Editar — " + nome);
  const GeometriaDialogo g = geometria_editor_arquivo(dlg.largura_tela(), dlg.altura_tela());
  dlg.geometria(g.largura, g.altura, g.x, g.y);
  kit::JanelaDialogo* d = &dlg;
  dlg.capturar();
  dlg.levantar();
  // Captures the two windows and not the panel, so the dialog can still be closed after the panel
  // is gone.
  auto fechar = [d, raiz] {
    raiz->sempre_no_topo(true);
    d->destroy();
  };
  dlg.protocolo("WM_DELETE_WINDOW", fechar);

  kit::criar<kit::Rotulo>(dlg, kit::OpcoesRotulo{.texto = nome,
                                                  .fonte = kit::fonte(std::max(14, font_label_ + 2),
                                                                      kit::Peso::negrito),
                                                  .cor_texto = kit::CORES.texto})
      .pack({.padx = 20, .pady = {16, 4}});
  auto& linha = kit::criar<kit::Quadro>(dlg, kit::OpcoesQuadro{.cor = kit::TRANSPARENTE});
  // The button row is packed before the text box: Tk hands out space in packing order, so in a
  // small window the expanding box shrinks before the buttons do.
  linha.pack({.lado = "bottom", .padx = 20, .pady = {0, 16}});
  auto& caixa = kit::criar<kit::CaixaTexto>(
      dlg, kit::OpcoesCaixaTexto{.cor = kit::CORES.campo, .fonte = kit::fonte(font_label_)});
  caixa.pack({.preencher = "both", .expandir = true, .padx = 20, .pady = {0, 8}});
  caixa.inserir("1.0", lido.texto);
  caixa.focar();
  kit::CaixaTexto* c = &caixa;
  // The dialog belongs to the root window and may still be open when the panel is destroyed; this
  // token lets Save find out.
  const tk::Vida viva = vida();
  const int w = std::max(100, sh_ / 8);
  auto& cancelar =
      botao_galeria(linha, t("comum.cancelar"),
                    {w, btn_h_, 13, kit::CORES.neutro, kit::CORES.neutro_hover}, fechar);
  cancelar.pack({.lado = "left", .padx = {0, 12}});
  auto& salvar = botao_galeria(
      linha, t("comum.salvar"), {w, btn_h_, 13, kit::CORES.primario, kit::CORES.primario_hover},
      [this, c, caminho, fechar, viva] {
        // The text is read and written before fechar() destroys the box that c points to. The
        // write does not need the panel, so it happens even if the panel is gone; only the refresh
        // depends on the token.
        dados::gravar_texto(caminho, c->obter("1.0", "end"));
        if (viva.viva()) atualizar_lista();
        fechar();
      });
  salvar.pack({.lado = "left"});
  dlg.botao_padrao(salvar);
  dlg.botao_cancelar(cancelar);
  // Replaces the record of any earlier dialog. It is not cleared on closing, so the pointers must
  // not be followed after that.
  editor_aberto_ = Editor{d, c, &cancelar, &salvar};
}

// Edits the copy in memory; no file is read or written. Confirm stores the text in texto_atual_,
// while Cancel and the close box drop the changes.
void GaleriaInstrucoes::abrir_editor_texto() {
  kit::JanelaBase* raiz = janela_de(*this);
  if (!raiz) return;
  raiz->sempre_no_topo(false);
  auto& dlg = kit::criar<kit::JanelaDialogo>(*raiz);
  dlg.titulo(t("editor.editar_texto_instrucao"));
  dlg.redimensionavel(false, false);
  // Width and position follow the root window, but the height is limited by the screen, hence the
  // mix of values from raiz and dlg.
  const GeometriaDialogo g = geometria_editor_texto(
      raiz->largura_atual(), raiz->x_raiz(), raiz->y_raiz(), dlg.altura_tela());
  dlg.geometria(g.largura, g.altura, g.x, g.y);
  kit::JanelaDialogo* d = &dlg;
  dlg.capturar();
  auto cancelar = [d, raiz] {
    d->destroy();
    raiz->sempre_no_topo(true);
  };
  dlg.protocolo("WM_DELETE_WINDOW", cancelar);

  kit::criar<kit::Rotulo>(dlg, kit::OpcoesRotulo{.texto = t("editor.editar_texto_instrucao"),
                                                  .fonte = kit::fonte(font_label_, kit::Peso::negrito)})
      .pack({.padx = 16, .pady = {14, 4}, .ancora = "w"});
  kit::criar<kit::Rotulo>(dlg, kit::OpcoesRotulo{.texto = t("editor.limite_linhas",
                                                             {{"n", static_cast<int>(LIMITE_LINHAS)}}),
                                                  .fonte = kit::fonte(font_ajuda_),
                                                  .cor_texto = kit::CORES.texto_secundario})
      .pack({.padx = 16, .ancora = "w"});
  auto& linha = kit::criar<kit::Quadro>(dlg, kit::OpcoesQuadro{.cor = kit::TRANSPARENTE});
  // Packed ahead of the text box for the same reason as in editar(): the buttons keep their space.
  linha.pack({.lado = "bottom", .preencher = "x", .padx = 16, .pady = {0, 14}});
  auto& caixa = kit::criar<kit::CaixaTexto>(
      dlg, kit::OpcoesCaixaTexto{.cor = kit::CORES.campo, .fonte = kit::fonte(font_label_), .quebra = "word"});
  caixa.pack({.preencher = "both", .expandir = true, .padx = 16, .pady = 10});
  caixa.inserir("1.0", texto_atual_);
  kit::CaixaTexto* c = &caixa;

  // The line limit holds for typing and for both kinds of paste (the
  // clipboard and the middle-click selection).
  const tk::Widget& texto = caixa.texto();
  // Blocks the key before a line is added: with 24 lines Enter goes through and makes 25, and with
  // 25 it is stopped. Reading up to "end-1c" leaves out the newline Tk keeps at the end of a text
  // widget, which is not part of what the user typed.
  tk::bind(texto, "<Return>", [c](const tk::Evento&) {
    return dados::contar_linhas(c->obter("1.0", "end-1c")) >= LIMITE_LINHAS ? tk::Fluxo::interromper
                                                                          : tk::Fluxo::seguir;
  }, caixa.vida());
  // These handlers run before Tk inserts the pasted text, so the check is put off by 10 ms to see
  // the result. If a paste brings the box to 32 lines, the first 25 stay.
  auto truncar = [c, d](const tk::Evento&) {
    d->after(10, [c] {
      const std::string atual = c->obter("1.0", "end-1c");
      // A text within the limit is left untouched; rewriting it would move the cursor to the end
      // after every paste.
      if (dados::contar_linhas(atual) <= LIMITE_LINHAS) return;
      c->apagar("1.0", "end");
      c->inserir("1.0", dados::cortar_linhas(atual, LIMITE_LINHAS));
    });
  };
  tk::bind(texto, "<<Paste>>", truncar, caixa.vida());
  tk::bind(texto, "<<PasteSelection>>", truncar, caixa.vida());

  const tk::Vida viva = vida();
  auto& botao_cancelar = kit::criar<kit::Botao>(linha, kit::OpcoesBotao{.texto = t("comum.cancelar"),
                                                 .cor = "gray35",
                                                 .cor_hover = "gray25",
                                                 .raio = 8,
                                                 .comando = cancelar});
  botao_cancelar.pack({.lado = "left"});
  auto& confirmar = kit::criar<kit::Botao>(linha, kit::OpcoesBotao{.texto = t("comum.confirmar"),
                                                 .cor = kit::CORES.primario,
                                                 .cor_hover = kit::CORES.primario_hover,
                                                 .raio = 8,
                                                 .comando = [this, c, d, raiz, viva] {
                                                   // The trim also removes the newline Tk adds at
                                                   // "end". The box has to be read before d->destroy()
                                                   // below.
                                                   const std::string novo =
                                                       comum::py_strip(c->obter("1.0", "end"));
                                                   // Without the panel there is nowhere to store the
                                                   // text, so it is dropped, but the dialog still
                                                   // closes and the root gets its state back.
                                                   if (viva.viva()) {
                                                     texto_atual_ = novo;
                                                     atualizar_previa();
                                                   }
                                                   d->destroy();
                                                   raiz->sempre_no_topo(true);
                                                 }});
  confirmar.pack({.lado = "right"});
  dlg.botao_padrao(confirmar);
  dlg.botao_cancelar(botao_cancelar);
  editor_aberto_ = Editor{d, c, &botao_cancelar, &confirmar};
}

// ---------------------------------------------------------------- recycle folder

void GaleriaInstrucoes::excluir(const fs::path& caminho) {
  const tk::Vida viva = vida();  // the question runs the event loop
  const bool sim = perguntar(*this, t("editor.excluir_instrucao_titulo"),
                             t("editor.excluir_fig_msg", {{"nome", caminho.filename().string()}}));
  if (!viva.viva() || !sim) return;
  // A false result ends the action without a redraw.
  if (!mover_ou_avisar(*this, caminho, [&] {
        dados::mover_para_lixeira(pasta_raiz_, LIXEIRA, caminho, std::time(nullptr));
      }))
    return;
  atualizar_lista();
}

// Asks nothing, as the file is only moved. The root is passed and not the selected folder, which
// at this point is the recycle folder itself.
void GaleriaInstrucoes::restaurar(const fs::path& caminho) {
  if (!mover_ou_avisar(*this, caminho, [&] {
        dados::restaurar_da_lixeira(pasta_raiz_, caminho, std::time(nullptr));
      }))
    return;
  atualizar_lista();
}

void GaleriaInstrucoes::excluir_permanente(const fs::path& caminho) {
  const tk::Vida viva = vida();
  const bool sim = confirmar_exclusao_definitiva(*this, caminho.filename().string());
  // The order of the tests is essential: apagar_ou_avisar() does the deleting, and
  // short-circuiting keeps it from running unless the panel is alive and the user said yes. If the
  // deletion fails, the row stays.
  if (!viva.viva() || !sim || !apagar_ou_avisar(*this, caminho)) return;
  atualizar_lista();
}

}  // namespace vorelian::telas
