// The card dialogs' shared frame, fields, message line, buttons and sizes.
#include "telas/quadro/dialogo_modal.h"

#include <algorithm>
#include <cmath>

#include "plataforma/kit/escala.h"
#include "plataforma/kit/tema.h"
#include "plataforma/tk/interpretador.h"
#include "plataforma/tk/janela.h"
#include "telas/quadro/i18n.h"

namespace vorelian::telas {

// Supplies the pieces a modal form is put together from: the window with its closing function,
// captioned entries, a message line, a pair of buttons and a height correction. Content is packed
// as it is made, so the order of calls is the order on screen, and the correction comes last
// because it measures what is already there. It must get the same width and screen size as the
// frame did, or the window changes width or leaves the centre. `fechar` outlives the call that
// made it and so carries its own pointers and a token telling whether the dialog still lives.
DialogoModal criar_dialogo_modal(Contexto& app, const std::string& titulo, int largura,
                                 int altura, int sw, int sh) {
  app.sempre_no_topo(false);
  auto& dlg = kit::criar<kit::JanelaDialogo>(app.janela());
  dlg.titulo(titulo);
  dlg.redimensionavel(false, false);
  dlg.sempre_no_topo(true);
  dlg.geometria(largura, altura, (sw - largura) / 2, (sh - altura) / 2);
  kit::JanelaDialogo* d = &dlg;
  dlg.capturar();
  Contexto* raiz = &app;
  // The dialog beneath takes the grab back as the window closes (the kit's).
  auto fechar = [raiz, d, vida = dlg.vida()] {
    // A second call, or one made after the dialog was destroyed by other means, stops here. The
    // token is captured by value beside `d` because asking `d` itself would touch a destroyed
    // object.
    if (!vida.viva()) return;
    // While the root window is being destroyed (the program's end) its
    // object may be gone already, and its flag no longer matters.
    if (tk::chamar("winfo", "exists", ".").booleano()) raiz->sempre_no_topo(true);
    // Comes last: a button that holds this closure as its command goes with the dialog, so nothing
    // captured is used afterwards.
    d->destroy();
  };
  return {dlg, std::move(fechar)};
}

void ajustar_altura_modal(kit::JanelaDialogo& janela, int largura, int altura, int sw, int sh) {
  // Tk works out requested sizes when idle; without this the height read next could date from
  // before the content was packed.
  tk::update_idletasks();
  // Divides out the kit's scale so that the request compares with `altura`: 751 at a factor of 1.5
  // gives about 500.67.
  const double pedida = static_cast<double>(janela.altura_requerida()) / kit::fator_escala();
  // Rounded up so that no fraction is cut off: 500.67 becomes 501, which replaces an `altura` of
  // 480 but not one of 520. The screen limit is applied last and so wins over both.
  const int nova = std::min(sh, std::max(altura, static_cast<int>(std::ceil(pedida))));
  // The position is worked out again from the new height: 501 on a screen 1080 high gives y = 289.
  janela.geometria(largura, nova, (sw - largura) / 2, (sh - nova) / 2);
}

kit::Entrada& criar_campo_modal(kit::Widget& pai, const std::string& rotulo, int fonte, int largura,
                                int altura, int abaixo, const std::string& mostrar) {
  kit::criar<kit::Rotulo>(pai, kit::OpcoesRotulo{.texto = rotulo,
                                                 .fonte = kit::fonte(fonte),
                                                 .cor_texto = kit::CORES.texto_suave})
      .pack();
  auto& entrada = kit::criar<kit::Entrada>(pai, kit::OpcoesEntrada{.placeholder = "",
                                                                   .mostrar = mostrar,
                                                                   .fonte = kit::fonte(fonte),
                                                                   .largura = largura,
                                                                   .altura = altura});
  // The pair is the space above and below: a fixed 4 keeps the entry close to its own caption, and
  // `abaixo` parts it from the next field.
  entrada.pack({.pady = {4, abaixo}});
  return entrada;
}

kit::Rotulo& criar_mensagem_modal(kit::Widget& pai, int fonte, int quebra, int abaixo) {
  auto& mensagem = kit::criar<kit::Rotulo>(pai, kit::OpcoesRotulo{.texto = "",
                                                                  .fonte = kit::fonte(fonte),
                                                                  .justificar = "center",
                                                                  .quebra = quebra,
                                                                  .cor_texto = kit::CORES.erro});
  // Packed while still empty, so the line already has its place among the widgets and a text set
  // later through the returned reference appears there.
  mensagem.pack({.pady = {0, abaixo}});
  return mensagem;
}

MedidasDialogoCampos medidas_dialogo_campos(int sh, int dlg_h) {
  // The widths follow the height too, so a very wide screen does not stretch the form. At `sh` =
  // 1080 the fonts are 18 and 16, the buttons 135 by 45, and the entry and dialog stay at their
  // floors of 280 and 420, as 270 and 360 fall short. The entry is narrower than the dialog at
  // every height.
  return {.font_label = std::max(14, sh / 60),
          .font_botao = std::max(13, sh / 65),
          .entry_w = std::max(280, sh / 4),
          .btn_h = std::max(40, sh / 24),
          .btn_w = std::max(130, sh / 8),
          .dlg_w = std::max(420, sh / 3),
          .dlg_h = dlg_h};
}

BotoesModal criar_botoes_modal(kit::Widget& linha, MedidasBotoesModal m,
                               std::function<void()> cancelar, std::function<void()> salvar,
                               const TextosBotoesModal& textos) {
  const std::string texto_cancelar = textos.cancelar.empty() ? t("comum.cancelar") : textos.cancelar;
  const std::string texto_salvar = textos.salvar.empty() ? t("comum.salvar") : textos.salvar;
  auto& b_cancelar =
      kit::criar<kit::Botao>(linha, kit::OpcoesBotao{.texto = texto_cancelar,
                                                     .fonte = kit::fonte(m.fonte),
                                                     .cor = kit::CORES.neutro,
                                                     .cor_hover = kit::CORES.neutro_hover,
                                                     .raio = m.altura / 4,
                                                     .largura = m.largura,
                                                     .altura = m.altura,
                                                     .comando = std::move(cancelar)});
  // The gap belongs to the left button alone, so the row gains no outer margin.
  b_cancelar.pack({.lado = "left", .padx = {0, m.vao}});
  auto& b_salvar = kit::criar<kit::Botao>(
      linha, kit::OpcoesBotao{.texto = texto_salvar,
                              .fonte = kit::fonte(m.fonte, kit::Peso::negrito),
                              .cor = kit::CORES.primario,
                              .cor_hover = kit::CORES.primario_hover,
                              .raio = m.altura / 4,
                              .largura = m.largura,
                              .altura = m.altura,
                              .comando = std::move(salvar)});
  b_salvar.pack({.lado = "left"});
  // Null when no dialog is found for `linha`; the buttons then keep their commands and only the
  // default and cancel roles are skipped.
  if (kit::JanelaDialogo* dlg = kit::dialogo_de(linha)) {
    dlg->botao_padrao(b_salvar);
    dlg->botao_cancelar(b_cancelar);
  }
  return {b_cancelar, b_salvar};
}

}  // namespace vorelian::telas
