// The manual window and the missing-manual notice; see janela_manual.h.
#include "telas/manual/janela_manual.h"

#include <algorithm>

#include "fundacao/base.h"
#include "plataforma/kit/rotulo.h"
#include "plataforma/kit/tema.h"
#include "plataforma/tk/interpretador.h"
#include "telas/quadro/i18n.h"

namespace vorelian::telas {
namespace {

JanelaManual mostrar_aviso_ausente(Contexto& app) {
  auto& aviso = kit::criar<kit::JanelaDialogo>(app.janela());
  aviso.titulo("");
  aviso.geometria(360, 130);
  aviso.redimensionavel(false, false);
  // Lets Tk finish its pending idle work, the new geometry included, before the window takes the
  // grab.
  tk::update_idletasks();
  aviso.capturar();
  aviso.sempre_no_topo(true);
  kit::criar<kit::Rotulo>(aviso, kit::OpcoesRotulo{.texto = t("experimentos.manual_nao_encontrado"),
                                                   .fonte = kit::fonte(13),
                                                   .quebra = 320})
      .pack({.expandir = true, .pady = 20});
  kit::JanelaDialogo* a = &aviso;
  auto& ok = kit::criar<kit::Botao>(
      aviso, kit::OpcoesBotao{.texto = "OK", .largura = 100, .comando = [a] { a->destroy(); }});
  ok.pack({.pady = {0, 16}});
  // One button serves as both default and cancel, so Return and Escape both dismiss the notice.
  aviso.botao_padrao(ok);
  aviso.botao_cancelar(ok);
  return {aviso, nullptr, ok};
}

}  // namespace

std::filesystem::path caminho_manual() {
  return PASTA_BASE() / "manual" / "Manual_Vorelian.pdf";
}

GeometriaManual geometria_manual(int sw, int sh) {
  // On a 1920 x 1080 screen the shares are 1536 and 972, so both limits apply: 1000 x 860 at (460,
  // 110). On 1024 x 768 the shares are smaller and are cut to whole pixels: 819 x 691 at (102,
  // 38).
  const int w = std::min(static_cast<int>(0.8 * sw), 1000);
  const int h = std::min(static_cast<int>(0.9 * sh), 860);
  return {w, h, (sw - w) / 2, (sh - h) / 2};
}

JanelaManual abrir_manual(Contexto& app) {
  const std::filesystem::path caminho = caminho_manual();
  // With an error_code the check reports a failure as false instead of throwing, so a path that
  // cannot be examined also leads to the notice.
  std::error_code erro;
  if (!std::filesystem::is_regular_file(caminho, erro)) {
    return mostrar_aviso_ausente(app);
  }
  const GeometriaManual g = geometria_manual(app.sw(), app.sh());
  auto& dlg = kit::criar<kit::JanelaDialogo>(app.janela());
  dlg.titulo(t("experimentos.manual_btn"));
  dlg.geometria(g.largura, g.altura, g.x, g.y);
  dlg.tamanho_minimo(600, 400);
  dlg.redimensionavel(true, true);
  kit::JanelaDialogo* d = &dlg;
  dlg.capturar();
  dlg.sempre_no_topo(true);
  dlg.levantar();
  dlg.forcar_foco();

  auto& visor = kit::criar<VisorPDF>(dlg, caminho);
  visor.pack({.preencher = "both", .expandir = true});
  // The page keys act while the viewer has the focus.
  dlg.foco_ao_abrir(visor);

  VisorPDF* v = &visor;
  // The document is closed first because destroying the window destroys the viewer with it, and
  // `v` would then dangle. The lambda holds plain pointers by value, so the button and the title
  // bar can each keep a copy after this function returns.
  const auto fechar = [d, v] {
    v->fechar_doc();
    d->destroy();
  };
  // Packed at the bottom ahead of the viewer, so that a small window
  // shrinks the page area and never the button.
  auto& botao = kit::criar<kit::Botao>(dlg, kit::OpcoesBotao{.texto = t("comum.fechar"),
                                                             .cor = kit::CORES.neutro,
                                                             .cor_hover = kit::CORES.perigo,
                                                             .largura = 100,
                                                             .altura = 32,
                                                             .comando = fechar});
  botao.pack({.lado = "bottom", .pady = {4, 8}, .antes = &visor});
  // Return stays the viewer's to ignore; Escape closes.
  dlg.botao_cancelar(botao);
  // Without this handler, Tk's default for the title bar would destroy the window without calling
  // fechar_doc().
  dlg.protocolo("WM_DELETE_WINDOW", fechar);
  return {dlg, &visor, botao};
}

}  // namespace vorelian::telas
