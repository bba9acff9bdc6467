// The experiments browser's picture import (see importacao_experimentos.h).
#include "telas/experimentos/importacao_experimentos.h"

#include <algorithm>
#include <utility>

#include "fundacao/base.h"
#include "plataforma/kit/rotulo.h"
#include "plataforma/kit/tema.h"
#include "telas/experimentos/tela_experimentos.h"
#include "telas/galerias/importacao_figuras_tela.h"
#include "telas/quadro/dialogo_modal.h"

namespace vorelian::telas {

namespace fs = std::filesystem;

// Carries a picture import from the source dialog to its closing message. abrir passes the chosen
// paths to importar, importar starts the shared conversion, and its result reaches terminou, which
// either lets the failures be reported or shows the success dialog. The steps are joined by
// callbacks, so each needs this object to be alive when its turn comes. The sizes below follow the
// screen down to a floor: at 1920 by 1080 the window is 480 wide and 160 high, because 1080 / 7
// gives only 154, and the button is 45 high with a radius of 45 / 4 = 11.
MedidasResultadoImportacao medidas_resultado_importacao(int sw, int sh) {
  const int w = std::max(400, sw / 4);
  const int h = std::max(160, sh / 7);
  const int btn_h = std::max(34, sh / 24);
  return {.largura = w,
          .altura = h,
          .fonte_titulo = std::max(15, sh / 50),
          .fonte_texto = std::max(12, sh / 70),
          .largura_ok = std::max(100, sh / 8),
          .altura_ok = btn_h,
          .raio = btn_h / 4,
          .espaco_titulo = std::max(16, sh / 42),
          .espaco_ok = std::max(14, sh / 45)};
}

void ImportacaoExperimentos::abrir() {
  // The callback owns the list of paths and moves it on, so a long selection is not copied on its
  // way to importar.
  abrir_importacao_figuras(tela_, "As imagens serão convertidas para 245×165 px, JPG, 72 DPI.",
                           [this](std::vector<fs::path> arquivos) { importar(std::move(arquivos)); });
}

void ImportacaoExperimentos::importar(std::vector<fs::path> arquivos) {
  // importar_figuras answers only while the screen, and so this object, lives.
  importar_figuras(tela_, std::move(arquivos), PASTA_FIGURAS(),
                   [this](const ResultadoImportacao& resultado) { terminou(resultado); });
}

// The success dialog only when nothing failed: a batch with failures is
// told as such instead.
void ImportacaoExperimentos::terminou(const ResultadoImportacao& resultado) {
  // The test does work of its own: it reports the failures and answers whether there were any, so
  // the user gets one message or the other.
  if (!avisar_falhas_importacao(tela_, resultado)) mostrar_resultado();
}

ImportacaoExperimentos::DialogoResultado ImportacaoExperimentos::mostrar_resultado() {
  Contexto& app = tela_.app;
  const MedidasResultadoImportacao m = medidas_resultado_importacao(app.sw(), app.sh());
  // The window has no title text; the heading label carries the message.
  const DialogoModal modal = criar_dialogo_modal(app, "", m.largura, m.altura, app.sw(), app.sh());
  kit::JanelaDialogo& dlg = modal.janela;

  kit::criar<kit::Rotulo>(dlg, kit::OpcoesRotulo{.texto = "Imagens importadas com sucesso",
                                                 .fonte = kit::fonte(m.fonte_titulo, kit::Peso::negrito),
                                                 .cor_texto = kit::CORES.feito})
      .pack({.pady = {m.espaco_titulo, 4}});
  kit::criar<kit::Rotulo>(
      dlg, kit::OpcoesRotulo{.texto = "Disponíveis na galeria ao criar ou editar um experimento.",
                             .fonte = kit::fonte(m.fonte_texto),
                             .cor_texto = kit::CORES.texto_secundario})
      .pack();
  auto& botao = kit::criar<kit::Botao>(dlg, kit::OpcoesBotao{.texto = "OK",
                                                             .fonte = kit::fonte(m.fonte_texto),
                                                             .cor = kit::CORES.neutro,
                                                             .cor_hover = kit::CORES.neutro_hover,
                                                             .raio = m.raio,
                                                             .largura = m.largura_ok,
                                                             .altura = m.altura_ok,
                                                             .comando = modal.fechar});
  botao.pack({.pady = m.espaco_ok});
  // One button is both the default and the cancel choice, since there is nothing to decide here.
  dlg.botao_padrao(botao);
  dlg.botao_cancelar(botao);
  dlg.protocolo("WM_DELETE_WINDOW", modal.fechar);
  // These references dangle once the dialog is destroyed, so a caller must not keep them; terminou
  // ignores them.
  return {dlg, botao};
}

}  // namespace vorelian::telas
