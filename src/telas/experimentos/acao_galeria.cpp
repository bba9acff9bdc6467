// The experiments screen's gallery window: the picture gallery in a modal
// window of its own (tela_experimentos.h).
//
// Runs on the user-interface thread. A dialog's buttons capture the screen's
// liveness token, not the screen, since a dialog of the root window may
// outlive it.
#include <exception>

#include "plataforma/kit/tema.h"
#include "telas/experimentos/acoes_experimentos.h"
#include "telas/experimentos/tela_experimentos.h"
#include "telas/quadro/i18n.h"

namespace vorelian::telas {

TelaExperimentos::JanelaGaleria TelaExperimentos::abrir_galeria() {
  const int sh = app.sh();
  const MedidasJanelaGaleria m = medidas_janela_galeria(app.sw(), sh);
  auto& dlg = kit::criar<kit::JanelaDialogo>(app.janela());
  dlg.transitoria_de(app.janela());
  dlg.titulo(t("editor.galeria_titulo"));
  dlg.geometria(m.largura, m.altura);
  dlg.redimensionavel(true, true);
  kit::JanelaDialogo* d = &dlg;
  dlg.capturar();
  dlg.sempre_no_topo(true);
  GaleriaEstimulos* galeria = nullptr;
  try {
    galeria = &kit::criar<GaleriaEstimulos>(dlg, OpcoesGaleriaEstimulos{.estimulos_salvos = {},
                                                                        .font_label = m.font_label,
                                                                        .font_ajuda = m.font_ajuda,
                                                                        .btn_h = m.btn_h,
                                                                        .sh = sh,
                                                                        .sw = m.largura});
  } catch (const std::exception&) {
    // The picture folder could not be made: no empty window stays behind.
    dlg.destroy();
    throw;
  }
  galeria->pack({.preencher = "both", .expandir = true, .padx = 10, .pady = 10});
  auto& fechar = kit::criar<kit::Botao>(dlg, kit::OpcoesBotao{.texto = t("comum.fechar"),
                                                              .cor = kit::CORES.neutro,
                                                              .cor_hover = kit::CORES.neutro_hover,
                                                              .raio = m.raio,
                                                              .largura = 120,
                                                              .altura = m.btn_h,
                                                              .comando = [d] { d->destroy(); }});
  fechar.pack({.pady = {0, 10}});
  dlg.botao_padrao(fechar);
  dlg.botao_cancelar(fechar);
  return {dlg, *galeria, fechar};
}

}  // namespace vorelian::telas
