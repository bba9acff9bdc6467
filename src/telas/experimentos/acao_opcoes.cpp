// The experiments screen's options menu: a borderless menu at its button
// whose entry runs once the menu has closed (tela_experimentos.h).
//
// Runs on the user-interface thread. A dialog's buttons capture the screen's
// liveness token, not the screen, since a dialog of the root window may
// outlive it.
#include <functional>
#include <utility>

#include "plataforma/kit/tema.h"
#include "plataforma/tk/interpretador.h"
#include "telas/experimentos/acoes_experimentos.h"
#include "telas/experimentos/tela_experimentos.h"

namespace vorelian::telas {
namespace {

constexpr int ESPERA_MENU_MS = 50;

}  // namespace

TelaExperimentos::MenuOpcoes TelaExperimentos::abrir_opcoes() {
  tk::update_idletasks();
  const int bx = btn_opcoes_->x_raiz(), by = btn_opcoes_->y_raiz();
  const int bw = btn_opcoes_->largura_atual();

  auto& popup = kit::criar<kit::JanelaPopup>(app.janela());
  const std::vector<AcaoOpcoes> entradas = entradas_opcoes(perfil_);
  const GeometriaMenu g = geometria_menu(sh_, entradas.size(), bx, by, bw);
  popup.geometria(g.largura, g.altura, g.x, g.y);
  auto& outer =
      kit::criar<kit::Quadro>(popup, kit::OpcoesQuadro{.cor = kit::tema().menu_opcoes.cor_lista,
                                                       .cor_borda = kit::CORES.borda,
                                                       .raio = 8,
                                                       .largura_borda = 1});
  outer.pack({.preencher = "both", .expandir = true});

  Contexto* raiz = &app;
  const auto acao_de = [this, raiz](AcaoOpcoes acao) -> std::function<void()> {
    switch (acao) {
      case AcaoOpcoes::importar:
        return [this] { importar(); };
      case AcaoOpcoes::importar_imagens:
        return [this] { partes_->importar_imagens(); };
      case AcaoOpcoes::galeria:
        return [this] { abrir_galeria(); };
      case AcaoOpcoes::exportar_todos:
        return [this] { exportar_todos(); };
      case AcaoOpcoes::historico:
        return [raiz] { raiz->navegar("historico"); };
      case AcaoOpcoes::manual:
        return [this] { abrir_manual(); };
    }
    return {};
  };
  kit::JanelaPopup* p = &popup;
  MenuOpcoes menu{popup, {}};
  for (AcaoOpcoes acao : entradas) {
    // The action runs from the root window's timer once the menu is gone;
    // the screen may be gone by then too.
    auto escolher = [p, raiz, viva = vida(), fn = acao_de(acao)] {
      p->destroy();
      raiz->janela().after(ESPERA_MENU_MS, [viva, fn] {
        if (viva.viva()) fn();
      });
    };
    auto& b = kit::criar<kit::Botao>(
        outer, kit::OpcoesBotao{.texto = rotulo_opcao(acao),
                                .fonte = kit::fonte(g.fonte),
                                .ancora = "w",
                                .cor = kit::TRANSPARENTE,
                                .cor_hover = kit::tema().menu_opcoes.cor_lista_hover,
                                .raio = 6,
                                .altura = g.altura_item,
                                .comando = std::move(escolher)});
    b.pack({.preencher = "x", .padx = g.pad, .pady = {g.pad, 0}});
    menu.entradas.push_back(&b);
  }
  // The popup closes when the focus leaves it (kit::JanelaPopup). A click in
  // the main window gives it the focus, as a window manager would; a
  // borderless full-screen window gets no such help.
  tk::bind(
      app.janela().tk(), "<ButtonPress>",
      [raiz](const tk::Evento&) { raiz->janela().forcar_foco(); }, popup.vida());
  popup.forcar_foco();
  return menu;
}

}  // namespace vorelian::telas
