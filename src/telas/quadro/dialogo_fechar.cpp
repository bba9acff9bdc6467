// The closing question of the root window; see dialogo_fechar.h.
#include "telas/quadro/dialogo_fechar.h"

#include <algorithm>
#include <functional>

#include "plataforma/kit/botao.h"
#include "plataforma/kit/quadro.h"
#include "plataforma/kit/rotulo.h"
#include "plataforma/kit/tema.h"
#include "telas/quadro/dialogo_oculto.h"

namespace vorelian::telas {

// Works out the closing question's geometry from the screen size alone, then builds the window
// hidden and hands back references to it before anything is on screen. The root window gives up
// its topmost flag first; a timer later shows, raises and grabs the dialog. From then on the two
// button callbacks decide: both destroy the dialog, and one also destroys the root window while
// the other may give it the flag back.
MedidasDialogoFechar medidas_dialogo_fechar(int sw, int sh) {
  MedidasDialogoFechar m{};
  // The floors hold on small screens. At 1920 by 1080 the width is 1920 / 5 = 384, above 340, but
  // 1080 / 7 = 154 rises to 160, which puts the window at x = 768, y = 460.
  m.dlg_w = std::max(340, sw / 5);
  m.dlg_h = std::max(160, sh / 7);
  m.x = (sw - m.dlg_w) / 2;
  m.y = (sh - m.dlg_h) / 2;
  m.fonte_pergunta = std::max(13, sh / 60);
  m.fonte_botoes = std::max(12, sh / 68);
  // Follows the dialog's width, not the screen's: 384 / 4 = 96 rises to 100.
  m.botao_w = std::max(100, m.dlg_w / 4);
  m.botao_h = std::max(32, sh / 26);
  return m;
}

DialogoFechar abrir_dialogo_fechar(Contexto& app) {
  const MedidasDialogoFechar m = medidas_dialogo_fechar(app.sw(), app.sh());
  app.sempre_no_topo(false);
  auto& dlg = criar_dialogo_oculto(app, "", m.dlg_w, m.dlg_h, m.x, m.y);

  kit::criar<kit::Rotulo>(dlg, kit::OpcoesRotulo{.texto = "Deseja fechar o Vorelian?",
                                                 .fonte = kit::fonte(m.fonte_pergunta),
                                                 .justificar = "center",
                                                 .cor_texto = kit::CORES.texto})
      .pack({.expandir = true, .padx = 24});
  auto& frame_b = kit::criar<kit::Quadro>(dlg, kit::OpcoesQuadro{.cor = kit::TRANSPARENTE});
  frame_b.pack({.pady = {0, 18}});

  // Capturing by reference is enough here, as the helper is called only while this function runs;
  // the commands it passes on must hold copies.
  auto botao = [&](const char* texto, const char* cor, const char* hover,
                   std::function<void()> comando) -> kit::Botao& {
    return kit::criar<kit::Botao>(frame_b, kit::OpcoesBotao{.texto = texto,
                                                            .fonte = kit::fonte(m.fonte_botoes),
                                                            .cor = cor,
                                                            .cor_hover = hover,
                                                            .raio = 8,
                                                            .largura = m.botao_w,
                                                            .altura = m.botao_h,
                                                            .comando = std::move(comando)});
  };
  // The buttons live inside the dialog, so it exists whenever they run.
  kit::JanelaDialogo* d = &dlg;
  Contexto* raiz = &app;
  kit::Botao& sim = botao("Sim", kit::CORES.acao, kit::CORES.acao_hover, [d, raiz] {
    d->destroy();
    raiz->destroy();
  });
  sim.pack({.lado = "left", .padx = {0, 10}});
  kit::Botao& nao = botao("Não", kit::CORES.neutro, kit::CORES.neutro_hover, [d, raiz] {
    d->destroy();
    // The mode is read at the click, not when the question opened.
    if (raiz->modo_atual() == "tela_cheia") raiz->sempre_no_topo(true);
  });
  nao.pack({.lado = "left"});

  // Timers owned by the dialog: a button pressed before they fire cancels them.
  dlg.after(150, [d] {
    // Shown before the grab is asked for, since Tk refuses a grab on a window that is not
    // viewable.
    d->mostrar();
    d->sempre_no_topo(true);
    d->levantar();
    d->capturar();
  });
  return {dlg, sim, nao};
}

}  // namespace vorelian::telas
