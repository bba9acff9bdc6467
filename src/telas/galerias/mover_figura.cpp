// The chooser of a picture's new folder (see mover_figura.h).
#include "telas/galerias/mover_figura.h"

#include <algorithm>

#include "plataforma/kit/botao.h"
#include "plataforma/kit/rotulo.h"
#include "plataforma/kit/tema.h"
#include "telas/galerias/galeria_comum.h"
#include "telas/quadro/i18n.h"
#include "telas/quadro/utils.h"

namespace vorelian::telas {

namespace {

// A destination's row: its button and the space around it.
constexpr int ALTURA_LINHA = 40;
// The title, the Cancel button and the margins around the list.
constexpr int ALTURA_FIXA = 110;
// Reached at eight destinations: seven need 40 * 7 + 110 = 390, while eight would need 430 and are
// held at 420.
constexpr int ALTURA_MAXIMA = 420;

}  // namespace

// Used twice by escolher_destino, for the dialog itself and, less ALTURA_FIXA, for the list inside
// it, so the two heights stay in step.
int altura_escolha_destino(int n) {
  return std::min(ALTURA_MAXIMA, ALTURA_LINHA * n + ALTURA_FIXA);
}

namespace {

// The shell shared by the notice and the chooser. Grabbing the input and staying on top are left
// to the callers.
kit::JanelaDialogo& dialogo(kit::JanelaBase& dona, const std::string& titulo, int altura) {
  auto& dlg = kit::criar<kit::JanelaDialogo>(dona);
  dlg.titulo(titulo);
  dlg.geometria(320, altura);
  dlg.redimensionavel(false, false);
  return dlg;
}

void avisar_sem_destino(kit::JanelaBase& dona) {
  auto& dlg = dialogo(dona, "", 120);
  kit::criar<kit::Rotulo>(dlg, kit::OpcoesRotulo{.texto = t("editor.mover_sem_destino"),
                                                 .fonte = kit::fonte(13),
                                                 .quebra = 280})
      .pack({.expandir = true, .pady = 20});
  kit::JanelaDialogo* d = &dlg;
  auto& ok = kit::criar<kit::Botao>(dlg, kit::OpcoesBotao{.texto = "OK",
                                                         .largura = 100,
                                                         .comando = [d] { d->destroy(); }});
  ok.pack({.pady = {0, 16}});
  // One button serves as both default and cancel, since closing is all that the notice offers.
  dlg.botao_padrao(ok);
  dlg.botao_cancelar(ok);
  dlg.capturar();
  dlg.sempre_no_topo(true);
}

}  // namespace

kit::JanelaDialogo* escolher_destino(kit::Widget& painel, const std::vector<std::string>& destinos,
                                     std::function<void(const std::string&)> mover) {
  kit::JanelaBase* dona = janela_de(painel);
  if (!dona) return nullptr;
  if (destinos.empty()) {
    avisar_sem_destino(*dona);
    // The notice is on screen at this point and closes through its own button; the caller gets no
    // dialog to hold, just as when there is no window.
    return nullptr;
  }
  auto& dlg = dialogo(*dona, t("editor.mover_titulo"),
                      altura_escolha_destino(static_cast<int>(destinos.size())));
  kit::JanelaDialogo* d = &dlg;
  dlg.capturar();
  dlg.sempre_no_topo(true);
  kit::criar<kit::Rotulo>(dlg, kit::OpcoesRotulo{.texto = t("editor.mover_escolher"),
                                                 .fonte = kit::fonte(13, kit::Peso::negrito)})
      .pack({.pady = {16, 8}});
  // Cancel keeps the bottom edge while the list takes the rest and scrolls.
  auto& cancelar =
      kit::criar<kit::Botao>(dlg, kit::OpcoesBotao{.texto = t("comum.cancelar"),
                                                   .cor = kit::CORES.neutro,
                                                   .cor_hover = kit::CORES.neutro_hover,
                                                   .largura = 100,
                                                   .comando = [d] { d->destroy(); }});
  // Packed before the list although it stands below it: the packer gives out space in call order,
  // so a list packed first with expand could leave the button too little room.
  cancelar.pack({.lado = "bottom", .pady = {0, 12}});
  dlg.botao_cancelar(cancelar);
  // The list asks for its rows' height, up to what the dialog leaves it (it
  // scrolls beyond): a scroll area's default height would size the dialog
  // instead of its destinations.
  const int linhas = static_cast<int>(destinos.size());
  // For 3 destinations the dialog is 230 high and the list asks for 120. From eight on the list
  // asks for 420 - 110 = 310 and the remaining rows are reached by scrolling.
  auto& lista = kit::criar<ScrollRapido>(
      dlg, kit::OpcoesQuadroRolavel{.cor = kit::TRANSPARENTE,
                                    .altura = altura_escolha_destino(linhas) - ALTURA_FIXA});
  lista.pack({.preencher = "both", .expandir = true, .padx = 16, .pady = {0, 8}});
  // Taken once and copied into each command, because a click comes after this function has
  // returned and the panel may have died by then.
  const tk::Vida viva = painel.vida();
  for (const std::string& destino : destinos) {
    // Only the label is replaced for the root folder: mover still receives the empty name, so it
    // must accept that as the root.
    kit::criar<kit::Botao>(lista, kit::OpcoesBotao{.texto = destino.empty() ? "Geral" : destino,
                                                   .fonte = kit::fonte(12),
                                                   .ancora = "w",
                                                   .cor = kit::CORES.opcao,
                                                   .cor_hover = kit::CORES.acao,
                                                   .raio = 8,
                                                   .altura = 34,
                                                   .comando =
                                                       [d, viva, mover, destino] {
                                                         if (!viva.viva()) return;
                                                         mover(destino);
                                                         // Last on purpose: it takes down the button whose
                                                         // command is running, and nothing captured is used
                                                         // after it.
                                                         d->destroy();
                                                       }})
        .pack({.preencher = "x", .pady = 3});
  }
  return &dlg;
}

}  // namespace vorelian::telas
