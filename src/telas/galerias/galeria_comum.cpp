// Shared pieces of the gallery panels (see galeria_comum.h).
#include "telas/galerias/galeria_comum.h"

#include <memory>

#include "comum/python.h"
#include "dados/biblioteca_pastas.h"
#include "plataforma/kit/entrada.h"
#include "plataforma/kit/rotulo.h"
#include "plataforma/kit/tema.h"
#include "plataforma/tk/interpretador.h"
#include "telas/quadro/i18n.h"
#include "telas/quadro/motivos.h"

namespace vorelian::telas {

// The caller must pack the returned button. The radius is a whole-number quarter, so a height of
// 27 gives 6 and 18 gives 4. `comando` may be left empty and set later through configurar(), as
// the gallery cells do when they are filled.
kit::Botao& botao_galeria(kit::Widget& pai, const std::string& texto, const EstiloBotao& estilo,
                          std::function<void()> comando) {
  return kit::criar<kit::Botao>(pai, kit::OpcoesBotao{.texto = texto,
                                                      .fonte = kit::fonte(estilo.fonte),
                                                      .cor = estilo.cor,
                                                      .cor_hover = estilo.cor_hover,
                                                      .cor_texto = estilo.cor_texto,
                                                      .raio = estilo.altura / 4,
                                                      .largura = estilo.largura,
                                                      .altura = estilo.altura,
                                                      .comando = std::move(comando)});
}

kit::Quadro& barra_galeria(kit::Widget& painel, const std::string& legenda, int fonte) {
  auto& barra =
      kit::criar<kit::Quadro>(painel, kit::OpcoesQuadro{.cor = kit::CORES.barra, .raio = 0});
  // The bar packs itself, so the order of calls on `painel` decides its place: it must come before
  // whatever is to stand below it.
  barra.pack({.preencher = "x"});
  kit::criar<kit::Rotulo>(barra, kit::OpcoesRotulo{.texto = legenda,
                                                   .fonte = kit::fonte(fonte),
                                                   .cor_texto = kit::CORES.texto_secundario})
      .pack({.lado = "left", .padx = 10, .pady = 6});
  return barra;
}

kit::JanelaBase* janela_de(kit::Widget& w) {
  // The walk starts at `w` itself, so a window passed in is its own answer, and with nested
  // windows the innermost one wins.
  for (kit::Widget* p = &w; p; p = p->pai()) {
    if (auto* janela = dynamic_cast<kit::JanelaBase*>(p)) return janela;
  }
  return nullptr;
}

// The life token is taken here, while the panel is known to exist, because the destructor may run
// after a dialog's event loop has destroyed it.
JanelaSolta::JanelaSolta(kit::Widget& painel) : painel_(painel), viva_(painel.vida()) {
  kit::JanelaBase* janela = janela_de(painel_);
  if (!janela) return;
  janela->sempre_no_topo(false);
  try {
    // A failure to release the grab is swallowed: the dialog is then still opened, and the
    // destructor still runs its half.
    janela->soltar();
  } catch (const std::exception&) {
  }
}

JanelaSolta::~JanelaSolta() {
  // This test must come first: `painel_` is a plain reference, and janela_de() would walk through
  // a dead widget.
  if (!viva_.viva()) return;
  // The window is looked up again rather than remembered, so no window pointer is held while the
  // dialog is open.
  kit::JanelaBase* janela = janela_de(painel_);
  if (!janela) return;
  janela->sempre_no_topo(true);
  try {
    // An exception leaving a destructor would end the program, so a grab that cannot be taken back
    // is given up.
    janela->capturar();
  } catch (const std::exception&) {
  }
}

tk::Widget janela_tk(const kit::Widget& painel) {
  return tk::Widget(tk::chamar("winfo", "toplevel", painel.caminho()).texto());
}

void avisar_erro(kit::Widget& painel, const std::string& mensagem) {
  const tk::Widget pai = janela_tk(painel);
  // The guard is a named local on purpose: it lives until the function ends, after the box has
  // closed. An unnamed temporary would put the window back on top before the box opened.
  JanelaSolta solta(painel);
  tk::dialogos().mensagem(
      {.titulo = "Vorelian", .mensagem = mensagem, .icone = tk::Icone::erro, .pai = pai});
}

bool mover_ou_avisar(kit::Widget& painel, const std::filesystem::path& caminho,
                     const std::function<void()>& mover) {
  // `mover` runs right here, before the function returns, so callers may capture locals by
  // reference. The error box runs the event loop, so after a false result callers return at once
  // and leave the panel alone.
  try {
    mover();
    return true;
  } catch (const std::exception& erro) {
    avisar_erro(painel, t("editor.erro_mover", {{"nome", caminho.filename().string()},
                                                {"motivo", motivo_do_erro(erro)}}));
    return false;
  }
}

bool apagar_ou_avisar(kit::Widget& painel, const std::filesystem::path& caminho) {
  try {
    dados::apagar_definitivamente(caminho);
    return true;
  } catch (const std::exception& erro) {
    avisar_erro(painel, t("editor.erro_apagar", {{"nome", caminho.filename().string()},
                                                 {"motivo", motivo_do_erro(erro)}}));
    return false;
  }
}

bool perguntar(kit::Widget& painel, const std::string& titulo, const std::string& mensagem) {
  const tk::Widget pai = janela_tk(painel);
  JanelaSolta solta(painel);
  // The answer is compared before `solta` is destroyed, so the window takes its grab back only
  // once the result is settled. Closing the box with any answer but yes counts as no.
  return tk::dialogos().mensagem({.titulo = titulo,
                                  .mensagem = mensagem,
                                  .icone = tk::Icone::aviso,
                                  .botoes = tk::Botoes::sim_nao,
                                  .pai = pai}) == tk::Resposta::sim;
}

bool confirmar_exclusao_definitiva(kit::Widget& painel, const std::string& nome) {
  return perguntar(painel, "Excluir definitivamente",
                   "Apagar permanentemente '" + nome + "'?\n\nEsta ação não pode ser desfeita.");
}

std::optional<std::string> pedir_nome(kit::Widget& painel, const std::string& titulo,
                                      const std::string& mensagem) {
  kit::JanelaBase* dona = janela_de(painel);
  // The dialog is created as a child of a kit window, so a panel standing in none gets the same
  // answer as a cancelled dialog.
  if (!dona) return std::nullopt;
  auto& dlg = kit::criar<kit::JanelaDialogo>(*dona);
  dlg.titulo(titulo);
  dlg.geometria(340, 140);
  dlg.redimensionavel(false, false);
  dlg.sempre_no_topo(true);
  kit::criar<kit::Rotulo>(dlg, kit::OpcoesRotulo{.texto = mensagem, .fonte = kit::fonte(13)})
      .pack({.padx = 16, .pady = {16, 6}});
  auto& entrada =
      kit::criar<kit::Entrada>(dlg, kit::OpcoesEntrada{.fonte = kit::fonte(13), .largura = 280});
  entrada.pack({.padx = 16});
  auto& linha = kit::criar<kit::Quadro>(dlg, kit::OpcoesQuadro{.cor = kit::TRANSPARENTE});
  linha.pack({.pady = 12});

  // The answer outlives the dialog; the dialog's widgets only write it.
  auto resposta = std::make_shared<std::optional<std::string>>();
  kit::JanelaDialogo* d = &dlg;
  kit::Entrada* e = &entrada;
  // The text is read before destroy(), since the entry goes away with the dialog. This is the one
  // place that writes the answer, so Cancel and closing the window leave it at nullopt, while OK
  // on an empty entry gives an empty string.
  auto confirmar = [d, e, resposta] {
    *resposta = e->obter();
    d->destroy();
  };
  auto& cancelar = kit::criar<kit::Botao>(linha, kit::OpcoesBotao{.texto = t("comum.cancelar"),
                                                                  .fonte = kit::fonte(13),
                                                                  .cor = kit::CORES.neutro,
                                                                  .cor_hover = kit::CORES.neutro_hover,
                                                                  .largura = 100,
                                                                  .comando = [d] { d->destroy(); }});
  cancelar.pack({.lado = "left", .padx = 6});
  auto& ok = kit::criar<kit::Botao>(linha, kit::OpcoesBotao{.texto = "OK",
                                                            .fonte = kit::fonte(13),
                                                            .largura = 100,
                                                            .comando = confirmar});
  ok.pack({.lado = "left", .padx = 6});
  dlg.botao_padrao(ok);
  dlg.botao_cancelar(cancelar);
  entrada.bind("<Return>", [confirmar](const tk::Evento&) { confirmar(); });
  entrada.focar();
  dlg.capturar();

  const tk::Vida viva = painel.vida();
  // tkwait handles events until the dialog is gone, so neither `dlg` nor `entrada` may be used
  // after it. The panel's life token is taken beforehand because the panel can die during the same
  // wait.
  tk::chamar("tkwait", "window", dlg.caminho());
  if (!viva.viva()) return std::nullopt;
  return *resposta;
}

std::optional<std::string> criar_subpasta(kit::Widget& painel, const std::filesystem::path& raiz) {
  const std::optional<std::string> resposta =
      pedir_nome(painel, t("editor.nova_subpasta"), t("editor.nova_subpasta_msg"));
  if (!resposta) return std::nullopt;
  std::string nome = comum::py_strip(*resposta);
  // The check runs on the trimmed name, the one that is created and returned. A refused name ends
  // like a cancelled dialog, with no message.
  if (!dados::nome_de_pasta_valido(nome)) return std::nullopt;
  // create_directory makes one level only, so `raiz` must exist. For a folder already there it
  // returns false without throwing, which is why its result is not looked at.
  std::filesystem::create_directory(raiz / nome);
  return nome;
}

void SidebarPastas::atualizar(const std::vector<std::string>& pastas, const std::string& atual) {
  // The old entries go before the new ones are packed, or the list would stand twice. A click on
  // an entry leads back here through `selecionar_`, so that callback must take its copy of the
  // folder name before it asks for the rebuild.
  for (kit::Botao* b : entradas_) b->destroy();
  entradas_.clear();
  if (separador_) separador_->destroy();

  auto entrada = [&](const std::string& texto, bool ativa, const char* cor, const char* hover,
                     const std::string& pasta) {
    // The width of 1 asks for next to nothing; the fill in pack() stretches the button to the
    // sidebar. The command holds its own copies of the callback and the folder, since `pasta` is
    // only a reference into the caller's list.
    auto& b = kit::criar<kit::Botao>(
        area_, kit::OpcoesBotao{.texto = texto,
                                .fonte = kit::fonte(fonte_, ativa ? kit::Peso::negrito
                                                                  : kit::Peso::normal),
                                .ancora = "w",
                                .cor = cor,
                                .cor_hover = hover,
                                .raio = 7,
                                .largura = 1,
                                .reticencias = true,
                                .altura = 28,
                                .comando = [sel = selecionar_, pasta] { sel(pasta); }});
    b.pack({.preencher = "x", .pady = 2});
    entradas_.push_back(&b);
  };
  for (const std::string& pasta : pastas) {
    const bool ativa = pasta == atual;
    // Only the label changes for the root; the command still passes "". With folders "" and
    // "Animais" and "Animais" current, "Geral" is plain and "Animais" is bold in the action
    // colour.
    entrada(pasta.empty() ? "Geral" : pasta, ativa, ativa ? kit::CORES.acao : kit::CORES.ferramenta,
            ativa ? kit::CORES.acao_hover : kit::CORES.ferramenta_hover, pasta);
  }
  separador_ =
      &kit::criar<kit::Quadro>(area_, kit::OpcoesQuadro{.cor = kit::CORES.borda, .altura = 1});
  separador_->pack({.preencher = "x", .pady = {6, 2}});
  // The recycle folder is matched against the name given to the constructor, and its entry is
  // added last, which is the order entradas() promises.
  const bool lixeira = atual == lixeira_;
  entrada(t("editor.lixeira_fig"), lixeira, lixeira ? kit::CORES.perigo : "gray28",
          kit::CORES.perigo_hover, lixeira_);
}

}  // namespace vorelian::telas
