// The experiments screen's duplication: the dialog that asks the copy's
// environment, then the store's copy and a toast (tela_experimentos.h).
//
// Runs on the user-interface thread. A dialog's buttons capture the screen's
// liveness token, not the screen, since a dialog of the root window may
// outlive it.
#include <exception>

#include "plataforma/kit/marcacao.h"
#include "plataforma/kit/tema.h"
#include "plataforma/tk/dialogos.h"
#include "plataforma/tk/interpretador.h"
#include "telas/experimentos/acoes_experimentos.h"
#include "telas/experimentos/caixas_experimentos.h"
#include "telas/experimentos/tela_experimentos.h"
#include "telas/quadro/i18n.h"

namespace vorelian::telas {

using Json = nlohmann::ordered_json;

// The dialog is modal in effect: this method builds it, then blocks in tkwait while Tk keeps
// handling events, and copies only once the window is gone. The two radio buttons write one shared
// Tcl variable, and the "Duplicar" button moves its value into escolha before closing. Closing in
// any other way leaves escolha empty, so nothing is copied. Since `exp` is a reference used again
// after the wait, it must stay valid for as long as the dialog is open.
void TelaExperimentos::duplicar(const Json& exp) {
  const TextosDuplicacao textos = textos_duplicacao(ambiente_);
  auto& dlg = kit::criar<kit::JanelaDialogo>(app.janela());
  dlg.transitoria_de(app.janela());
  dlg.titulo("Duplicar experimento");
  dlg.geometria(340, 180);
  dlg.redimensionavel(false, false);
  dlg.sempre_no_topo(true);
  kit::JanelaDialogo* d = &dlg;
  dlg.capturar();
  dlg.levantar();

  // A long name wraps inside the dialog's width instead of stretching it.
  kit::criar<kit::Rotulo>(dlg, kit::OpcoesRotulo{.texto = titulo_duplicacao(exp),
                                                 .fonte = kit::fonte(13, kit::Peso::negrito),
                                                 .justificar = "center",
                                                 .quebra = 300,
                                                 .cor_texto = kit::CORES.texto_forte})
      .pack({.padx = 20, .pady = {18, 10}});
  auto& este = kit::criar<kit::BotaoRadio>(
      dlg,
      kit::OpcoesMarcacao{.texto = textos.radio_este, .fonte = kit::fonte(12), .valor = ambiente_});
  este.pack({.padx = 30, .pady = 2, .ancora = "w"});
  // Taking the first button's variable makes the two one group; its value, textos.outro, is the
  // environment identifier passed to the store, not the label shown.
  kit::criar<kit::BotaoRadio>(dlg, kit::OpcoesMarcacao{.texto = textos.radio_outro,
                                                       .fonte = kit::fonte(12),
                                                       .variavel = este.variavel(),
                                                       .valor = textos.outro})
      .pack({.padx = 30, .pady = 2, .ancora = "w"});
  // The current environment is chosen beforehand, so pressing "Duplicar" at once copies in place.
  este.selecionar();

  // The choice outlives the dialog; "" until "Duplicar" is pressed.
  auto escolha = std::make_shared<std::string>();
  const std::string variavel = este.variavel();
  auto& linha = kit::criar<kit::Quadro>(dlg, kit::OpcoesQuadro{.cor = kit::TRANSPARENTE});
  linha.pack({.pady = {12, 0}});
  auto& cancelar = kit::criar<kit::Botao>(linha, kit::OpcoesBotao{.texto = t("comum.cancelar"),
                                                                  .cor = kit::CORES.neutro,
                                                                  .cor_hover = kit::CORES.neutro_hover,
                                                                  .largura = 100,
                                                                  .comando = [d] { d->destroy(); }});
  cancelar.pack({.lado = "left", .padx = 6});
  auto& duplicar = kit::criar<kit::Botao>(linha, kit::OpcoesBotao{.texto = "Duplicar",
                                                 .cor = kit::CORES.duplicar,
                                                 .cor_hover = kit::CORES.duplicar_hover,
                                                 .largura = 100,
                                                 .comando =
                                                     [d, escolha, variavel] {
                                                       *escolha =
                                                           tk::chamar("set", variavel).texto();
                                                       // The choice is stored first, because destroying the
                                                       // window is what ends the wait below.
                                                       d->destroy();
                                                     }});
  duplicar.pack({.lado = "left", .padx = 6});
  dlg.botao_padrao(duplicar);
  dlg.botao_cancelar(cancelar);

  // Taken before the wait, while the screen certainly exists; afterwards `this` may be gone.
  const tk::Vida viva = vida();
  tk::chamar("tkwait", "window", dlg.caminho());
  // Both operands are locals, so this test is valid even without the screen. Nothing of the screen
  // may be touched above it once the wait has returned.
  if (escolha->empty() || !viva.viva()) return;

  try {
    loja().duplicar(exp, *escolha);
  } catch (const std::exception& e) {
    caixa(tk::Icone::erro, e.what());
    return;
  }
  // The list shows this environment only, so it is redrawn just for a copy made here. From "aula",
  // choosing "pesquisa" leaves the list alone and the toast says where the copy went.
  if (*escolha == ambiente_) {
    renderizar_lista();
  } else {
    mostrar_toast(textos.toast);
  }
}

}  // namespace vorelian::telas
